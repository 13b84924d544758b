/*
 * Gives a range of the document its text, formatting, styles and movement. A range is a pair of
 * positions registered with the story, and the small font, border, shading and paragraph objects
 * it hands out hold that range, not positions of their own. They read the format at the range's
 * start and write through the document's EditChars or EditParas over its whole extent. Code that
 * edits text copies the positions first and calls Set afterwards, which clamps them to the story
 * and tells the search state that the range moved.
 */
#include <algorithm>

#include "host/text.h"
#include "model/host_impl.h"
#include "model/pool.h"

namespace model {

namespace {

host::Error NoSuchStyle() { return host::Error("请求的集合成员不存在。"); }

// Mixed formatting is not reported: a getter answers for the first character alone, and a property
// that character leaves unset reads as the fallback given in the getter.
class FontImpl : public host::Font {
 public:
  explicit FontImpl(std::shared_ptr<RangeImpl> r) : r_(std::move(r)) {}
  // A range may start at the very end of the story, where no character stands, so the last one is
  // read instead: with a length of 10, a start of 10 reads position 9. The story must hold at
  // least one character.
  const CharFormat& First() {
    Doc& d = r_->doc();
    long p = std::min(r_->Start(), d.story().Length() - 1);
    return d.charFormats().Get(d.story().FormatAt(p));
  }
  template <typename F>
  void Edit(F&& f) {
    r_->doc().EditChars(r_->Start(), r_->End(), f);
  }
  bool Bold() override { return First().bold.value_or(false); }
  void SetBold(bool v) override { Edit([&](CharFormat& f) { f.bold = v; }); }
  bool Italic() override { return First().italic.value_or(false); }
  void SetItalic(bool v) override { Edit([&](CharFormat& f) { f.italic = v; }); }
  bool StrikeThrough() override { return First().strike.value_or(false); }
  void SetStrikeThrough(bool v) override { Edit([&](CharFormat& f) { f.strike = v; }); }
  int Scaling() override { return First().scaling.value_or(100); }
  void SetScaling(int v) override {
    // Checked before the edit, so a refused value leaves the text as it was; 1 and 600 themselves
    // are accepted.
    if (v < 1 || v > 600) throw host::Error("值超出范围。");
    Edit([&](CharFormat& f) { f.scaling = v; });
  }
  host::Text Name() override { return First().font.value_or(u""); }
  void SetName(const host::Text& v) override {
    // Sets both fonts, while SetNameAscii sets only the one Name reads. To give the two scripts
    // different fonts, call SetName first; called second, it overwrites the other's choice.
    Edit([&](CharFormat& f) {
      f.font = v;
      f.fontEastAsia = v;
    });
  }
  void SetNameAscii(const host::Text& v) override { Edit([&](CharFormat& f) { f.font = v; }); }
  long Color() override { return First().color.value_or(host::wdColorAutomatic); }
  void SetColor(long v) override {
    Edit([&](CharFormat& f) {
      // Automatic is kept as no color at all, which Color turns back into wdColorAutomatic. Other
      // values keep their low 24 bits: 0x12345678 is stored as 0x345678.
      if (v == host::wdColorAutomatic)
        f.color.reset();
      else
        f.color = v & 0xFFFFFF;
    });
  }
  float Size() override { return First().size.value_or(10.5f); }
  void SetSize(float v) override {
    if (v < 1 || v > 1638) throw host::Error("值超出范围。");
    Edit([&](CharFormat& f) { f.size = v; });
  }
  std::shared_ptr<host::Border> Borders(int index) override;

 private:
  std::shared_ptr<RangeImpl> r_;
};

class BorderImpl : public host::Border {
 public:
  explicit BorderImpl(std::shared_ptr<RangeImpl> r) : r_(std::move(r)) {}
  BorderFormat Current() {
    Doc& d = r_->doc();
    long p = std::min(r_->Start(), d.story().Length() - 1);
    return d.charFormats().Get(d.story().FormatAt(p)).border.value_or(BorderFormat{});
  }
  // Changes one field of each character's border and keeps the rest. A border whose line style is
  // 0 after the change is removed with its width and color, so on text without a line, set the
  // style before the other two or they are lost.
  template <typename F>
  void Edit(F&& f) {
    r_->doc().EditChars(r_->Start(), r_->End(), [&](CharFormat& c) {
      BorderFormat b = c.border.value_or(BorderFormat{});
      f(b);
      if (b.lineStyle == 0)
        c.border.reset();
      else
        c.border = b;
    });
  }
  int LineStyle() override { return Current().lineStyle; }
  void SetLineStyle(int v) override {
    Edit([&](BorderFormat& b) {
      b.lineStyle = v;
      // Turning a line on fills in a width and color only where they are still 0, so changing the
      // style of an existing line keeps its width.
      if (v != 0 && b.lineWidth == 0) b.lineWidth = host::wdLineWidth050pt;
      if (v != 0 && b.color == 0) b.color = host::wdColorAutomatic;
    });
  }
  void SetLineWidth(int v) override { Edit([&](BorderFormat& b) { b.lineWidth = v; }); }
  void SetColor(long v) override { Edit([&](BorderFormat& b) { b.color = v; }); }

 private:
  std::shared_ptr<RangeImpl> r_;
};

// The index is ignored: a character has a single border format, and any side asked for reads and
// writes that one.
std::shared_ptr<host::Border> FontImpl::Borders(int) { return MakePooled<BorderImpl>(r_); }

class ParagraphFormatImpl : public host::ParagraphFormat {
 public:
  explicit ParagraphFormatImpl(std::shared_ptr<RangeImpl> r) : r_(std::move(r)) {}
  // A paragraph's format is stored with the mark that ends it. The span's first index is held to
  // the last mark, so a range behind that mark reads the last paragraph.
  const ParaFormat& First() {
    Doc& d = r_->doc();
    auto [first, last] = d.ParagraphSpan(r_->Start(), r_->End());
    (void)last;
    first = std::min(first, d.story().MarkCount() - 1);
    return d.paraFormats().Get(d.story().MarkAt(first).para);
  }
  template <typename F>
  void Edit(F&& f) {
    r_->doc().EditParas(r_->Start(), r_->End(), f);
  }
  int Alignment() override { return First().alignment.value_or(0); }
  void SetAlignment(int v) override { Edit([&](ParaFormat& f) { f.alignment = v; }); }
  float LeftIndent() override { return First().leftIndent.value_or(0); }
  void SetLeftIndent(float v) override { Edit([&](ParaFormat& f) { f.leftIndent = v; }); }
  float SpaceBefore() override { return First().spaceBefore.value_or(0); }
  void SetSpaceBefore(float v) override { Edit([&](ParaFormat& f) { f.spaceBefore = v; }); }
  float SpaceAfter() override { return First().spaceAfter.value_or(0); }
  void SetSpaceAfter(float v) override { Edit([&](ParaFormat& f) { f.spaceAfter = v; }); }
  int LineSpacingRule() override { return First().lineSpacingRule.value_or(0); }
  void SetLineSpacingRule(int v) override { Edit([&](ParaFormat& f) { f.lineSpacingRule = v; }); }
  bool DisableLineHeightGrid() override { return First().noLineGrid.value_or(false); }
  void SetDisableLineHeightGrid(bool v) override {
    Edit([&](ParaFormat& f) { f.noLineGrid = v; });
  }
  std::shared_ptr<host::Shading> Shading() override;

 private:
  std::shared_ptr<RangeImpl> r_;
};

// Shading of a range that covers whole paragraphs (marks included) is paragraph shading;
// of anything less, shading of exactly the characters covered.
class ShadingImpl : public host::Shading {
 public:
  explicit ShadingImpl(std::shared_ptr<RangeImpl> r) : r_(std::move(r)) {}
  // Character shading at the start of the range wins; the paragraph's own shading answers only
  // when that character has none.
  long BackgroundPatternColor() override {
    Doc& d = r_->doc();
    long p = std::min(r_->Start(), d.story().Length() - 1);
    auto c = d.charFormats().Get(d.story().FormatAt(p)).shading;
    if (c) return *c;
    auto [first, last] = d.ParagraphSpan(r_->Start(), r_->End());
    (void)last;
    return d.paraFormats()
        .Get(d.story().MarkAt(first).para)
        .shading.value_or(host::wdColorAutomatic);
  }
  void SetBackgroundPatternColor(long rgb) override {
    Doc& d = r_->doc();
    long s = r_->Start(), e = r_->End();
    // In a story of "ab", mark, "cd", mark, the range 3 to 6 is whole: a mark stands at 2 and
    // another at 5. The range 3 to 5 is not, and shades two characters. Testing e > s first keeps
    // an empty range at 0 from looking at position -1.
    bool whole = e > s && (s == 0 || d.story().CharAt(s - 1) == host::kParagraphMark) &&
                 d.story().CharAt(e - 1) == host::kParagraphMark;
    if (whole)
      d.EditParas(s, e, [&](ParaFormat& f) { f.shading = rgb; });
    else
      d.EditChars(s, e, [&](CharFormat& f) { f.shading = rgb; });
  }

 private:
  std::shared_ptr<RangeImpl> r_;
};

// Shading of the paragraphs a range touches, as ParagraphFormat gives it.
class ParagraphShadingImpl : public host::Shading {
 public:
  explicit ParagraphShadingImpl(std::shared_ptr<RangeImpl> r) : r_(std::move(r)) {}
  long BackgroundPatternColor() override {
    Doc& d = r_->doc();
    auto [first, last] = d.ParagraphSpan(r_->Start(), r_->End());
    (void)last;
    first = std::min(first, d.story().MarkCount() - 1);
    return d.paraFormats()
        .Get(d.story().MarkAt(first).para)
        .shading.value_or(host::wdColorAutomatic);
  }
  // Shades paragraphs even when the range covers only part of one, where ShadingImpl would shade
  // characters.
  void SetBackgroundPatternColor(long rgb) override {
    r_->doc().EditParas(r_->Start(), r_->End(), [&](ParaFormat& f) { f.shading = rgb; });
  }

 private:
  std::shared_ptr<RangeImpl> r_;
};

std::shared_ptr<host::Shading> ParagraphFormatImpl::Shading() {
  return MakePooled<ParagraphShadingImpl>(r_);
}

// The index has meaning only in the style table of the document held here, so SetStyle compares
// doc() before using it.
class StyleImpl : public host::Style {
 public:
  StyleImpl(std::shared_ptr<Doc> d, uint32_t index) : doc_(std::move(d)), index_(index) {}
  host::Text NameLocal() override { return host::Utf16(doc_->styles().LocalName(index_)); }
  uint32_t index() const { return index_; }
  Doc* doc() const { return doc_.get(); }

 private:
  std::shared_ptr<Doc> doc_;
  uint32_t index_;
};

}  // namespace

// The start is clamped first and the end then against it, so the end never lies before the start:
// 8 and 3 in a story of 10 become 8 and 8. The story is given the anchor's address, which must
// stay valid until the destructor unregisters it.
RangeImpl::RangeImpl(std::shared_ptr<Doc> doc, long start, long end) : doc_(std::move(doc)) {
  long len = doc_->story().Length();
  anchor_.start = std::clamp(start, 0L, len);
  anchor_.end = std::clamp(end, anchor_.start, len);
  doc_->MutableStory().Register(&anchor_);
}

RangeImpl::~RangeImpl() { doc_->MutableStory().Unregister(&anchor_); }

std::shared_ptr<RangeImpl> MakeRange(const std::shared_ptr<Doc>& doc, long start, long end) {
  return MakePooled<RangeImpl>(doc, start, end);
}

void RangeImpl::Set(long start, long end) {
  long len = doc_->story().Length();
  anchor_.start = std::clamp(start, 0L, len);
  anchor_.end = std::clamp(end, anchor_.start, len);
  search.Moved();
}

void RangeImpl::SetStart(long v) {
  // A start past the end drags the end along.
  Set(v, std::max(v, anchor_.end));
}
void RangeImpl::SetEnd(long v) {
  // An end before the start pulls the start back with it: 5 to 9 with a new end of 3 becomes 3 to
  // 3.
  long s = std::min(anchor_.start, v);
  Set(s, v);
}

host::Text RangeImpl::GetText() {
  host::Text t = doc_->story().GetText(anchor_.start, anchor_.end);
  // The host reads a cell's end mark as CR followed by BEL: a cell's text ends so, and code
  // that reads one must trim it.
  if (cellRange) {
    const Story& st = doc_->story();
    long k = st.MarkIndexAtOrAfter(anchor_.end);
    // The search may return a later mark or run past the last one, so the mark must stand exactly
    // at the range's end and be a cell's.
    if (k < st.MarkCount() && st.MarkPosition(k) == anchor_.end &&
        st.MarkAt(k).kind == MarkKind::CellEnd)
      t += u"\r\a";
  }
  return t;
}

// The start is copied before the edit, which may shift the anchor. The new end uses the length
// ReplaceText reports, not the size of v. Wrote comes after Set, because Set reports a move to the
// search.
void RangeImpl::SetText(const host::Text& v) {
  long s = anchor_.start;
  long n = doc_->ReplaceText(s, anchor_.end, v);
  Set(s, s + n);
  search.Wrote();
}

// The font shares ownership of this range and follows it when it moves later. shared_from_this
// needs a range owned by a shared_ptr, as MakeRange makes it.
std::shared_ptr<host::Font> RangeImpl::Font() {
  return MakePooled<FontImpl>(shared_from_this());
}
std::shared_ptr<host::ParagraphFormat> RangeImpl::ParagraphFormat() {
  return MakePooled<ParagraphFormatImpl>(shared_from_this());
}
std::shared_ptr<host::Shading> RangeImpl::Shading() {
  return MakePooled<ShadingImpl>(shared_from_this());
}

std::shared_ptr<host::Style> RangeImpl::Style() {
  auto [first, last] = doc_->ParagraphSpan(anchor_.start, anchor_.end);
  (void)last;
  first = std::min(first, doc_->story().MarkCount() - 1);
  uint32_t idx = doc_->paraFormats().Get(doc_->story().MarkAt(first).para).style;
  return std::make_shared<StyleImpl>(doc_, idx);
}

// An unknown name throws, but a known style that is not a paragraph style is ignored without an
// error.
void RangeImpl::SetStyle(const host::Text& name) {
  auto idx = doc_->ResolveStyle(host::Utf8(name));
  if (!idx) throw NoSuchStyle();
  if (doc_->styles().At(*idx).type != StyleType::Paragraph) return;
  doc_->EditParas(anchor_.start, anchor_.end, [&](ParaFormat& f) { f.style = *idx; });
}

void RangeImpl::SetBuiltinStyle(int builtinStyle, const host::Text& name) {
  // The ids the model knows stand for their English names; any other goes by the name.
  std::string english;
  if (builtinStyle == host::wdStyleNormal)
    english = "Normal";
  else if (builtinStyle <= host::wdStyleHeading1 && builtinStyle >= host::wdStyleHeading9)
    english = "heading " + std::to_string(host::wdStyleHeading1 - builtinStyle + 1);
  else if (builtinStyle == host::wdStyleQuote)
    english = "Quote";
  // If the document does not resolve the English name, the caller's name is tried instead, and
  // that call throws if it is unknown too.
  if (!english.empty() && doc_->ResolveStyle(english)) {
    SetStyle(host::Utf16(english));
    return;
  }
  SetStyle(name);
}

void RangeImpl::SetStyle(const std::shared_ptr<host::Style>& style) {
  auto* s = dynamic_cast<StyleImpl*>(style.get());
  // The cast gives null both for a null style and for another implementation's. A null style
  // throws; a style of another kind or another document is looked up here by its local name, since
  // its index would point into the wrong table.
  if (!s || s->doc() != doc_.get()) {
    if (!style) throw NoSuchStyle();
    SetStyle(style->NameLocal());
    return;
  }
  uint32_t idx = s->index();
  doc_->EditParas(anchor_.start, anchor_.end, [&](ParaFormat& f) { f.style = idx; });
}

int RangeImpl::HighlightColorIndex() {
  long p = std::min(anchor_.start, doc_->story().Length() - 1);
  return doc_->charFormats().Get(doc_->story().FormatAt(p)).highlight.value_or(0);
}
void RangeImpl::SetHighlightColorIndex(int v) {
  doc_->EditChars(anchor_.start, anchor_.end, [&](CharFormat& f) {
    if (v == 0)
      f.highlight.reset();
    else
      f.highlight = v;
  });
}

// Collapsing to the end bypasses Set, so the search state learns where the range began instead of
// merely that it moved. Collapsing to the start counts as an ordinary move.
void RangeImpl::Collapse(int direction) {
  if (direction == host::wdCollapseEnd) {
    long began = anchor_.start;
    anchor_.start = anchor_.end;
    search.CollapsedToEnd(began);
  } else
    Set(anchor_.start, anchor_.start);
}

// Returns the units really moved, negative for backwards, which may be fewer than asked for. With
// marks at 2 and 5, an end at 1 moved by three paragraphs goes to 3, then 6, and stops there with
// 2.
long RangeImpl::MoveEnd(int unit, long count) {
  const Story& st = doc_->story();
  long e = anchor_.end;
  long moved = 0;
  if (unit == host::wdParagraph) {
    for (; moved < count; ++moved) {
      long k = st.MarkIndexAtOrAfter(e);
      if (k >= st.MarkCount()) break;
      e = st.MarkPosition(k) + 1;
    }
    for (; moved > count; --moved) {
      // Stepping back goes to the start of the paragraph holding the character before e: with
      // those same marks, 6 goes to 3 and then to 0, where it stops.
      if (e <= 0) break;
      long k = st.MarkIndexAtOrAfter(e - 1);  // the mark ending the paragraph before e
      e = k == 0 ? 0 : st.ParagraphStart(k);
    }
  } else {
    // Any unit but wdParagraph counts characters. An end at 4 moved by -10 stops at 0 and returns
    // -4.
    long target = std::clamp(e + count, 0L, st.Length());
    moved = target - e;
    e = target;
  }
  // An end moved back past the start takes the start along and leaves an empty range.
  if (e < anchor_.start)
    Set(e, e);
  else
    Set(anchor_.start, e);
  return moved;
}

// Returns 1 when something was deleted and 0 for an empty range, not the number of characters.
long RangeImpl::Delete() {
  if (anchor_.end <= anchor_.start) return 0;
  long s = anchor_.start;
  doc_->ReplaceText(s, anchor_.end, u"");
  Set(s, s);
  return 1;
}

// Inserts at the end and then covers the old content and the new text together. Both positions are
// copied first because the insertion may shift the anchor.
void RangeImpl::InsertAfter(const host::Text& v) {
  long s = anchor_.start, e = anchor_.end;
  long n = doc_->ReplaceText(e, e, v);
  Set(s, e + n);
}

}  // namespace model
