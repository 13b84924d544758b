// Hyperlinks: adding a link over a range, or at a collapsed range with its display text.
//
// Where the host leaves room, the model decides:
// - Display text given and not empty replaces the anchor's text; at a collapsed anchor it is
//   inserted. Display text omitted or empty keeps the anchor's text: an empty link would
//   silently delete what the user wrote. A collapsed anchor without display text shows the
//   address.
// - An anchor that holds an inline picture (or any other inline object) keeps its content
//   whatever the display text says: the picture itself becomes the link, it is never
//   replaced by text.
// - A link never covers a paragraph mark: a span across paragraphs becomes one link per
//   paragraph piece, all with the same address, as the .docx form can only hold it so.
// - The anchor range is redefined to the link's span, and the returned link's Range covers
//   the same span. A link is stored as formatting of its characters, never as field code
//   positions, so every position the conversions compute stays a position of visible text.
#include <algorithm>
#include <cstdint>
#include <set>

#include "model/host_impl.h"

namespace model {

namespace {

class HyperlinkImpl : public host::Hyperlink {
 public:
  HyperlinkImpl(const std::shared_ptr<Doc>& d, uint32_t id, long start, long end)
      : doc_(d), id_(id), span_(MakeRange(d, start, end)) {}
  // A new range per call, as the host hands them out; the span follows later edits.
  std::shared_ptr<host::Range> Range() override {
    return MakeRange(doc_, span_->Start(), span_->End());
  }
  host::Text Address() override { return doc_->hyperlinks().at(id_).address; }
  host::Text ScreenTip() override { return doc_->hyperlinks().at(id_).screenTip; }

 private:
  std::shared_ptr<Doc> doc_;
  uint32_t id_;
  std::shared_ptr<RangeImpl> span_;
};

class HyperlinksImpl : public host::Hyperlinks {
 public:
  explicit HyperlinksImpl(std::shared_ptr<Doc> d, long start = 0, long end = -1)
      : doc_(std::move(d)), start_(start), end_(end) {}

  // The links that still have characters in the document (or in the range asked for).
  long Count() override {
    const Story& st = doc_->story();
    std::set<uint32_t> seen;
    uint32_t lastFmt = UINT32_MAX;
    long end = end_ < 0 ? st.Length() : std::min(end_, st.Length());
    for (long i = std::max(0L, start_); i < end; ++i) {
      uint32_t f = st.FormatAt(i);
      if (f == lastFmt) continue;
      lastFmt = f;
      if (uint32_t h = doc_->charFormats().Get(f).hyperlink) seen.insert(h);
    }
    return static_cast<long>(seen.size());
  }

  std::shared_ptr<host::Hyperlink> Add(const std::shared_ptr<host::Range>& anchor,
                                       const host::Text& address,
                                       std::optional<host::Text> subAddress,
                                       std::optional<host::Text> screenTip,
                                       std::optional<host::Text> textToDisplay,
                                       std::optional<host::Text> target) override {
    auto* a = dynamic_cast<RangeImpl*>(anchor.get());
    if (!a || &a->doc() != doc_.get()) throw host::Error("参数 Anchor 无效。");
    const Story& st = doc_->story();
    long s = a->Start(), e = a->End();
    bool holdsObject = false;
    for (long i = s; i < e && !holdsObject; ++i) holdsObject = st.CharAt(i) == host::kObjectChar;

    host::Text shown = textToDisplay.value_or(u"");
    if (!holdsObject && !shown.empty())
      e = s + doc_->ReplaceText(s, e, shown);
    else if (s == e)
      e = s + doc_->ReplaceText(s, s, address);

    uint32_t id = doc_->AddHyperlink(HyperlinkInfo{
        address, subAddress.value_or(u""), screenTip.value_or(u""), target.value_or(u""), ""});
    // Every piece of the span between paragraph (and cell) marks.
    long from = s;
    for (long k = st.MarkIndexAtOrAfter(s); from < e; ++k) {
      long to = k < st.MarkCount() ? std::min(st.MarkPosition(k), e) : e;
      doc_->EditChars(from, to, [&](CharFormat& f) { f.hyperlink = id; });
      from = to + 1;
    }
    a->Set(s, e);
    return std::make_shared<HyperlinkImpl>(doc_, id, s, e);
  }

 private:
  std::shared_ptr<Doc> doc_;
  long start_, end_;
};

}  // namespace

std::shared_ptr<host::Hyperlinks> DocumentHost::Hyperlinks() {
  return std::make_shared<HyperlinksImpl>(doc_);
}

std::shared_ptr<host::Hyperlinks> RangeImpl::Hyperlinks() {
  return std::make_shared<HyperlinksImpl>(doc_, Start(), End());
}

}  // namespace model
