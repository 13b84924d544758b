// The host objects on Writer's API. Every position is an offset of the host interface; the
// document's paragraph index (UnoDoc) turns it into a Writer cursor when an edit or a
// format needs one, and every edit made through here brings the index, the live ranges, the
// literal marks and the edit listeners up to date without reading Writer again.
#include "host_uno/uno_host.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontStrikeout.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexReplace.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/LineSpacing.hpp>
#include <com/sun/star/style/LineSpacingMode.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/LabelFollow.hpp>
#include <com/sun/star/text/PositionAndSpaceMode.hpp>
#include <com/sun/star/text/TableColumnSeparator.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/VertOrientation.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <osl/file.hxx>
#include <rtl/ustring.hxx>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "host/text.h"
#include "host_uno/para_index.h"
#include "host_uno/starmath.h"
#include "host_uno/uno_text.h"

namespace host_uno {

using namespace css;
using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using host::Text;
using rtl::OUString;

namespace {

long calls = 0;

// A failure of Writer's as the host's one error type.
[[noreturn]] void Rethrow(const uno::Exception& e) {
  throw host::Error(host::Utf8(T(e.Message.isEmpty() ? U8("Writer 操作失败") : e.Message)));
}
double unoSeconds = 0;
// Times the calls into Writer, for the benchmark's split between Writer and this host.
struct UnoTimer {
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  ~UnoTimer() {
    unoSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
};
template <typename F>
auto Uno(F&& f) -> decltype(f()) {
  ++calls;
  UnoTimer timer;
  try {
    return f();
  } catch (const uno::Exception& e) {
    Rethrow(e);
  }
}

// Points to Writer's hundredths of a millimetre.
sal_Int32 Mm100(float points) {
  return static_cast<sal_Int32>(std::lround(points * 2540.0 / 72.0));
}
float Points(sal_Int32 mm100) { return static_cast<float>(mm100) * 72.0f / 2540.0f; }
// The host's colours are r + 256 g + 65536 b; Writer's 0xRRGGBB, -1 for automatic.
sal_Int32 WriterColor(long rgb) {
  if (rgb == host::wdColorAutomatic) return -1;
  return static_cast<sal_Int32>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}
long HostColor(sal_Int32 c) {
  if (c == -1) return host::wdColorAutomatic;
  return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
}

Text Normalized(const Text& v) {  // CR LF and a lone LF end a paragraph, as CR
  Text out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == u'\r' && i + 1 < v.size() && v[i + 1] == u'\n') ++i;
    out += v[i] == u'\n' ? u'\r' : v[i];
  }
  return out;
}

class UnoDoc;

class UnoRange : public host::Range {
 public:
  UnoRange(std::shared_ptr<UnoDoc> doc, long start, long end);
  ~UnoRange() override;
  long Start() override { return start_; }
  long End() override { return end_; }
  void SetStart(long v) override;
  void SetEnd(long v) override;
  Text GetText() override;
  void SetText(const Text& v) override;
  std::shared_ptr<host::Font> Font() override;
  std::shared_ptr<host::ParagraphFormat> ParagraphFormat() override;
  std::shared_ptr<host::Shading> Shading() override;
  std::shared_ptr<host::Style> Style() override;
  void SetStyle(const Text& name) override;
  void SetStyle(const std::shared_ptr<host::Style>& style) override;
  void SetBuiltinStyle(int builtinStyle, const Text& name) override;
  std::shared_ptr<host::Find> Find() override;
  std::shared_ptr<host::Paragraphs> Paragraphs() override;
  std::shared_ptr<host::ListFormat> ListFormat() override;
  std::shared_ptr<host::Tables> Tables() override;
  std::shared_ptr<host::Cells> Cells() override;
  std::shared_ptr<host::InlineShapes> InlineShapes() override;
  std::shared_ptr<host::Hyperlinks> Hyperlinks() override;
  int HighlightColorIndex() override;
  void SetHighlightColorIndex(int v) override;
  void Collapse(int direction) override;
  long MoveEnd(int unit, long count) override;
  long Delete() override;
  void InsertAfter(const Text& v) override;
  std::shared_ptr<host::Table> ConvertToTable(const host::ConvertToTableArgs& args) override;
  float SectionTextWidth() override;
  void InsertEquation(const std::string& omml, bool display) override;

  // Moved by an edit made elsewhere.
  void Follow(long s, long removed, long inserted);
  void Set(long s, long e) {
    start_ = s;
    end_ = e;
  }
  const std::shared_ptr<UnoDoc>& doc() { return doc_; }
  // A character or paragraph property: its value at the range's first character (`fallback`
  // when Writer gives none of type V), and setting properties over the whole range.
  template <typename V>
  V Prop(const char* name, V fallback = V{});
  void SetProps(std::initializer_list<const char*> names, const Any& v);

 private:
  std::shared_ptr<UnoDoc> doc_;
  long start_, end_;
};

struct Span {
  long start, end;
};

// What stands at one place of the index: a paragraph of the body or of a table cell (the
// cell's last ends the cell, as its end mark), or the end of a table row, which is a mark of
// its own with no Writer paragraph behind it.
enum class Kind : uint8_t { Paragraph, CellEnd, RowEnd };
// A reference to a Writer object that moves without touching its count (the SDK's
// Reference has no move), so that paragraphs coming or going shift the index's entries at
// the cost of copying pointers.
template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(const Reference<T>& r) : p_(r.get()) {  // NOLINT: a Reference converts
    if (p_) p_->acquire();
  }
  Handle(const Handle& o) : p_(o.p_) {
    if (p_) p_->acquire();
  }
  Handle(Handle&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Handle& operator=(Handle o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Handle() {
    if (p_) p_->release();
  }
  T* operator->() const { return p_; }
  bool is() const { return p_ != nullptr; }
  operator Reference<T>() const { return Reference<T>(p_); }  // NOLINT
  bool operator==(const Handle& o) const { return p_ == o.p_; }
  bool operator!=(const Handle& o) const { return p_ != o.p_; }

 private:
  T* p_ = nullptr;
};
struct Entry {
  Handle<text::XTextRange> para;  // null for a row end
  Handle<text::XText> owner;      // the body or the cell
  Kind kind = Kind::Paragraph;
  int table = -1;  // the table's number in UnoDoc::tables_, -1 in the body
  int row = 0, col = 0;
};

class UnoDoc : public std::enable_shared_from_this<UnoDoc> {
 public:
  UnoDoc(Reference<uno::XComponentContext> context, Reference<frame::XModel> model,
         host::Application& app)
      : context_(std::move(context)), model_(std::move(model)), app_(app) {
    Reference<text::XTextDocument> td(model_, UNO_QUERY);
    if (!td.is()) throw host::Error("活动文档不是 Writer 文本文档");
    body_ = td->getText();
    factory_.set(model_, UNO_QUERY_THROW);
    Reload();
  }

  host::Application& app() { return app_; }
  const Reference<frame::XModel>& model() { return model_; }
  const Reference<uno::XComponentContext>& context() { return context_; }
  Reference<lang::XMultiServiceFactory>& factory() { return factory_; }

  // Reads the body afresh: its paragraphs and their texts, a field, a footnote anchor or an
  // inline picture as one object character; a table cell by cell, row by row.
  void Reload() {
    std::vector<Text> texts;
    entries_.clear();
    tables_.clear();
    Uno([&] {
      Reference<container::XEnumerationAccess> ea(body_, UNO_QUERY_THROW);
      auto e = ea->createEnumeration();
      while (e->hasMoreElements()) {
        Any next = e->nextElement();
        Reference<text::XTextTable> table(next, UNO_QUERY);
        if (table.is()) {
          AppendTable(table, texts, entries_);
          continue;
        }
        Reference<text::XTextRange> para(next, UNO_QUERY);
        if (!para.is()) continue;
        texts.push_back(ReadParagraph(para));
        entries_.push_back({para, body_, Kind::Paragraph, -1, 0, 0});
      }
      return 0;
    });
    if (entries_.empty()) throw host::Error("文档没有段落");
    index_.Reset(std::move(texts));
    for (auto* l : listeners_) l->Lost();
  }

  long Length() { return index_.Total(); }
  Text GetText(long s, long e) {
    s = std::clamp(s, 0L, Length());
    e = std::clamp(e, s, Length());
    Text out;
    size_t p = index_.Find(s);
    long at = index_.StartOf(p);
    while (at < e && p < index_.Count()) {
      const Text& t = index_.TextOf(p);
      long from = std::max(s - at, 0L), to = std::min(e - at, index_.LengthOf(p));
      if (to > from) {
        long textTo = std::min(to, static_cast<long>(t.size()));
        if (textTo > from)
          out.append(t, static_cast<size_t>(from), static_cast<size_t>(textTo - from));
        if (to > static_cast<long>(t.size())) out += host::kParagraphMark;
      }
      at += index_.LengthOf(p);
      ++p;
    }
    return out;
  }
  size_t ParagraphAt(long x) { return index_.Find(std::clamp(x, 0L, std::max(0L, Length() - 1))); }
  long ParagraphStart(size_t p) { return index_.StartOf(p); }
  long ParagraphEnd(size_t p) { return index_.StartOf(p) + index_.LengthOf(p); }
  size_t ParagraphCount() { return index_.Count(); }
  const Entry& At(size_t p) { return entries_[p]; }
  // The paragraph object of the place `x`, a row end's being its row's last paragraph's.
  Reference<text::XTextRange> ParagraphObject(long x) {
    size_t p = ParagraphAt(x);
    while (p > 0 && !entries_[p].para.is()) --p;
    return entries_[p].para;
  }

  // The table number `t`, as Writer's object; null when it is gone.
  Reference<text::XTextTable> TableObject(int t) {
    return t >= 0 && t < static_cast<int>(tables_.size()) ? tables_[static_cast<size_t>(t)]
                                                          : nullptr;
  }
  // The places of table `t`'s entries: [first, last]; false when none is left.
  bool TableEntries(int t, size_t& first, size_t& last) {
    // Where the table was last found, if it still starts there; else a walk.
    size_t& hint = tableStarts_[t];
    auto starts = [&](size_t p) {
      return p < entries_.size() && entries_[p].table == t &&
             (p == 0 || entries_[p - 1].table != t);
    };
    if (!starts(hint)) {
      hint = entries_.size();
      for (size_t p = 0; p < entries_.size(); ++p)
        if (entries_[p].table == t) {
          hint = p;
          break;
        }
      if (hint == entries_.size()) return false;
    }
    first = last = hint;
    while (last + 1 < entries_.size() && entries_[last + 1].table == t) ++last;
    return true;
  }
  // The tables that have an entry in [s, e) (at s when the span is empty), in order.
  std::vector<int> TablesIn(long s, long e) {
    std::vector<int> out;
    size_t a = ParagraphAt(s), b = ParagraphAt(std::max(s, e - 1));
    for (size_t p = a; p <= b && p < entries_.size(); ++p)
      if (entries_[p].table >= 0 && (out.empty() || out.back() != entries_[p].table))
        out.push_back(entries_[p].table);
    return out;
  }
  std::vector<int> AllTables() {
    std::vector<int> out;
    for (const Entry& en : entries_)
      if (en.table >= 0 && (out.empty() || out.back() != en.table)) out.push_back(en.table);
    return out;
  }

  // A cursor over [s, e) within one text (the body or one cell): the paragraph's start from
  // the index, then steps to the right. An end at the start of another text stops at the end
  // of the one the span began in.
  Reference<text::XTextCursor> Cursor(long s, long e) {
    long last = Length() - 1;  // the final mark cannot be selected past
    s = std::clamp(s, 0L, last);
    e = std::clamp(e, s, last);
    size_t ps = index_.Find(s), pe = index_.Find(e);
    if (!entries_[ps].para.is()) {  // a row end: the end of its row's last cell
      while (ps > 0 && !entries_[ps].para.is()) --ps;
      s = index_.StartOf(ps) + index_.LengthOf(ps) - 1;
    }
    if (pe != ps && (entries_[pe].owner != entries_[ps].owner || !entries_[pe].para.is())) {
      size_t q = ps;
      while (q + 1 < pe && entries_[q + 1].owner == entries_[ps].owner && entries_[q + 1].para.is())
        ++q;
      if (e > index_.StartOf(q) + index_.LengthOf(q) - 1 || pe != q) {
        // The span leaves its text: only whole texts' ends may be passed over (a range that
        // covers a cell with its end mark), and the cursor stops at the text's end.
        pe = q;
        e = index_.StartOf(q) + index_.LengthOf(q) - 1;
      }
    }
    long os = s - index_.StartOf(ps), oe = e - index_.StartOf(pe);
    const Entry& es = entries_[ps];
    return Uno([&] {
      auto c = es.owner->createTextCursorByRange(es.para->getStart());
      long cs = CodePoints(index_.TextOf(ps), os);
      Steps(c, cs, false);
      if (pe == ps) {
        long ce = CodePoints(index_.TextOf(pe), oe);
        Steps(c, ce - cs, true);
      } else {
        c->gotoRange(entries_[pe].para->getStart(), true);
        Steps(c, CodePoints(index_.TextOf(pe), oe), true);
      }
      return c;
    });
  }

  // [s, e) cut where it passes from one text into another (the body, each cell): the pieces
  // a cursor can cover.
  std::vector<Span> Pieces(long s, long e) {
    std::vector<Span> out;
    if (e <= s) return {{s, s}};
    size_t p = ParagraphAt(s), last = ParagraphAt(std::max(s, e - 1));
    long from = s;
    for (; p <= last; ++p) {
      bool ends =
          p == last || entries_[p + 1].owner != entries_[p].owner || !entries_[p + 1].para.is();
      if (!entries_[p].para.is()) {
        from = ParagraphEnd(p);
        continue;
      }
      if (ends) {
        long to = std::min(e, ParagraphEnd(p));
        if (to > from) out.push_back({from, to});
        from = ParagraphEnd(p);
      }
    }
    if (out.empty()) out.push_back({s, s});
    return out;
  }

  Reference<beans::XPropertySet> Props(long s, long e) {
    return Reference<beans::XPropertySet>(Cursor(s, e), UNO_QUERY_THROW);
  }
  void SetProps(long s, long e, std::initializer_list<const char*> names, const Any& v) {
    for (Span piece : Pieces(s, e)) {
      auto p = Props(piece.start, piece.end);
      Uno([&] {
        for (const char* n : names) p->setPropertyValue(OUString::createFromAscii(n), v);
        return 0;
      });
    }
  }
  Any GetProp(long s, long e, const char* name) {
    // The first character's value, as the host's getters report.
    long first = std::min(e, s + 1);
    auto p = Props(s, std::max(first, s));
    return Uno([&] { return p->getPropertyValue(OUString::createFromAscii(name)); });
  }

  // [s, e) becomes `raw`: the index, ranges, marks and listeners follow. Returns the new text's
  // length. An edit stays within one text: a cell's end and a row's end cannot be written over.
  long Write(long s, long e, const Text& raw) {
    Text v = Normalized(raw);
    long last = Length() - 1;
    s = std::clamp(s, 0L, last);
    e = std::clamp(e, s, last);
    size_t p0 = index_.Find(s), p1 = index_.Find(e);
    for (size_t p = p0; p <= p1; ++p) {
      bool markTaken = p < p1;
      if (entries_[p].owner != entries_[p0].owner || !entries_[p].para.is() ||
          (markTaken && entries_[p].kind == Kind::CellEnd))
        throw host::Error("不能跨越表格单元格编辑文字");
    }
    // Writer reads CR as a paragraph break and LF as a line break.
    Text w = v;
    for (auto& ch : w)
      if (ch == host::kLineBreak) ch = u'\n';
    auto c = Cursor(s, e);
    bool paragraphStart = index_.StartOf(p0) == s;
    if (p0 == p1 && v.find(host::kParagraphMark) == Text::npos) {
      // Within one paragraph (the most edits): its Writer object stays, the index's text
      // is edited in place.
      Uno([&] {
        c->setString(U(w));
        return 0;
      });
      index_.EditInParagraph(p0, s - index_.StartOf(p0), e - index_.StartOf(p0), v);
    } else {
      std::vector<Text> texts = index_.Rewritten(s, e, v, p0, p1);
      Uno([&] {
        c->setString(U(w));
        return 0;
      });
      RefreshParagraphs(p0, p1, std::move(texts));
    }
    Edited(s, e - s, static_cast<long>(v.size()), paragraphStart);
    return static_cast<long>(v.size());
  }

  // An edit that left [s, e) in place but changed what stands there to one object character
  // (a picture): the index follows.
  void ReplacedByObject(long s, long e) {
    size_t p0 = index_.Find(s), p1 = index_.Find(e);
    long o0 = s - index_.StartOf(p0), o1 = e - index_.StartOf(p1);
    Text joined = index_.TextOf(p0).substr(0, static_cast<size_t>(o0)) + host::kObjectChar +
                  index_.TextOf(p1).substr(static_cast<size_t>(o1));
    bool paragraphStart = o0 == 0;
    RefreshParagraphs(p0, p1, {joined});
    Edited(s, e - s, 1, paragraphStart);
  }

  // The body paragraphs that [s, e) touches become a table, as the word processor converts
  // text: a row at each line break and paragraph mark (the mark that ends the text closes the
  // last row and goes, unless it is the document's last), cells at each `sep`, the grid as
  // wide as the widest row. The cells get their text; the characters' formatting stays
  // behind (the table step comes before any formatting).
  int ConvertToTable(long s, long e, char16_t sep) {
    size_t first = ParagraphAt(s), last = ParagraphAt(std::max(s, e - 1));
    for (size_t p = first; p <= last; ++p)
      if (entries_[p].table >= 0) throw host::Error("表格中的文字不能再转换为表格");
    bool keepLastMark = last + 1 == entries_.size();
    long ps = ParagraphStart(first), pe = ParagraphEnd(last) - 1;
    Text text = GetText(ps, pe);
    std::vector<std::vector<Text>> rows(1, std::vector<Text>(1));
    for (char16_t ch : text) {
      if (ch == sep)
        rows.back().emplace_back();
      else if (ch == host::kLineBreak || ch == host::kParagraphMark)
        rows.emplace_back(1);
      else
        rows.back().back() += ch;
    }
    size_t cols = 1;
    std::vector<long> typedCells;
    for (auto& r : rows) {
      cols = std::max(cols, r.size());
      typedCells.push_back(static_cast<long>(r.size()));
    }
    for (auto& r : rows) r.resize(cols);
    // The rows' text goes with the mark that ends it (the document's last stays), so that the
    // paragraph after it starts where the table is put, before it.
    Uno([&] {
      auto c = Cursor(ps, keepLastMark ? pe : pe + 1);
      c->setString(OUString());
      Reference<text::XTextTable> table(factory_->createInstance("com.sun.star.text.TextTable"),
                                        UNO_QUERY_THROW);
      table->initialize(static_cast<sal_Int32>(rows.size()), static_cast<sal_Int32>(cols));
      body_->insertTextContent(Reference<text::XTextRange>(c, UNO_QUERY_THROW),
                               Reference<text::XTextContent>(table, UNO_QUERY_THROW), false);
      Reference<table::XCellRange> cells(table, UNO_QUERY_THROW);
      for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < cols; ++k)
          if (!rows[r][k].empty())
            Reference<text::XText>(
                cells->getCellByPosition(static_cast<sal_Int32>(k), static_cast<sal_Int32>(r)),
                UNO_QUERY_THROW)
                ->setString(U(rows[r][k]));
      tables_.push_back(table);
      return 0;
    });
    int id = static_cast<int>(tables_.size()) - 1;
    // The index: the rows' paragraphs (and the mark that went) become the table's entries.
    std::vector<Text> texts;
    std::vector<Entry> fresh;
    Uno([&] {
      AppendTable(tables_.back(), texts, fresh, id);
      return 0;
    });
    size_t replaceLast = last;
    if (keepLastMark) {
      // The document's last paragraph, now empty, stays after the table.
      Uno([&] {
        auto c = body_->createTextCursorByRange(body_->getEnd());
        Reference<text::XParagraphCursor>(c, UNO_QUERY_THROW)->gotoStartOfParagraph(true);
        Reference<container::XEnumerationAccess> ea(c, UNO_QUERY_THROW);
        auto en = ea->createEnumeration();
        Reference<text::XTextRange> para(en->nextElement(), UNO_QUERY_THROW);
        texts.emplace_back();
        fresh.push_back({para, body_, Kind::Paragraph, -1, 0, 0});
        return 0;
      });
    } else {
      // The paragraph after the rows took the table's place before it; its object holds.
    }
    long before = Length();
    index_.Replace(first, replaceLast, texts);
    entries_.erase(entries_.begin() + static_cast<long>(first),
                   entries_.begin() + static_cast<long>(replaceLast) + 1);
    entries_.insert(entries_.begin() + static_cast<long>(first), fresh.begin(), fresh.end());
    // Told row by row, so that what was read of the rows' text follows it into the cells: a
    // separator stands where a cell's end mark now is; a row's ending (a line break or a
    // paragraph mark) becomes its last cell's end, the empty cells that pad it and the row's
    // end.
    std::vector<long> endings;  // where each row's ending stood, the last's where the text ends
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == host::kLineBreak || text[i] == host::kParagraphMark)
        endings.push_back(ps + static_cast<long>(i));
    endings.push_back(pe);
    long delta = 0;
    for (size_t r = 0; r < endings.size(); ++r) {
      long added = static_cast<long>(cols) - typedCells[r] + 2;
      long removed = r + 1 < endings.size() || !keepLastMark ? 1 : 0;
      Edited(endings[r] + delta, removed, added);
      delta += added - removed;
    }
    if (Length() != before + delta) Reload();  // not as expected: read everything again
    return id;
  }

  // Row `row` (from 0) of table `t` goes, in Writer and in the index.
  void DeleteRow(int t, int row) {
    size_t first = 0, last = 0;
    if (!TableEntries(t, first, last)) throw host::Error("对象已被删除。");
    size_t a = last + 1, b = 0;
    for (size_t p = first; p <= last; ++p)
      if (entries_[p].row == row) {
        a = std::min(a, p);
        b = p;
      }
    if (a > last) throw host::Error("请求的集合成员不存在。");
    bool wholeTable = a == first && b == last;
    long s = ParagraphStart(a), e = ParagraphEnd(b);
    Uno([&] {
      if (wholeTable) {
        Reference<text::XTextContent>(tables_[static_cast<size_t>(t)], UNO_QUERY_THROW)->dispose();
      } else {
        tables_[static_cast<size_t>(t)]->getRows()->removeByIndex(row, 1);
      }
      return 0;
    });
    index_.Replace(a, b, {});
    entries_.erase(entries_.begin() + static_cast<long>(a),
                   entries_.begin() + static_cast<long>(b) + 1);
    for (size_t p = a; p < entries_.size() && entries_[p].table == t; ++p) --entries_[p].row;
    Edited(s, e - s, 0);
  }

  void Edited(long s, long removed, long inserted, bool paragraphStart = false) {
    if (removed == 0 && inserted == 0) return;
    for (UnoRange* r : ranges_) r->Follow(s, removed, inserted);
    literals_.Edited(s, removed, inserted, paragraphStart);
    links_.Edited(s, removed, inserted, paragraphStart);
    for (auto* l : listeners_) l->Edited(s, removed, inserted);
  }

  void Track(UnoRange* r) { ranges_.push_back(r); }
  void Untrack(UnoRange* r) {
    auto it = std::find(ranges_.rbegin(), ranges_.rend(), r);
    if (it != ranges_.rend()) ranges_.erase(std::next(it).base());
  }

  // Literal marks and the hyperlinks made here.
  SpanList literals_, links_;
  std::vector<host::EditListener*> listeners_;

 private:
  static void Steps(const Reference<text::XTextCursor>& c, long n, bool expand) {
    while (n > 0) {
      auto step = static_cast<sal_Int16>(std::min(n, 32767L));
      c->goRight(step, expand);
      n -= step;
    }
  }

  static Text ReadParagraph(const Reference<text::XTextRange>& para) {
    Text out;
    Reference<container::XEnumerationAccess> ea(para, UNO_QUERY_THROW);
    auto e = ea->createEnumeration();
    while (e->hasMoreElements()) {
      Reference<beans::XPropertySet> portion(e->nextElement(), UNO_QUERY);
      if (!portion.is()) continue;
      OUString type;
      portion->getPropertyValue("TextPortionType") >>= type;
      if (type == "Text") {
        Text s = T(Reference<text::XTextRange>(portion, UNO_QUERY_THROW)->getString());
        for (auto& ch : s)
          if (ch == u'\n') ch = host::kLineBreak;
        out += s;
      } else if (type == "Frame") {
        // Only a frame anchored as a character stands in the text.
        Reference<container::XContentEnumerationAccess> frames(portion, UNO_QUERY);
        bool asChar = false;
        if (frames.is()) {
          auto fe = frames->createContentEnumeration("com.sun.star.text.TextContent");
          while (fe.is() && fe->hasMoreElements()) {
            Reference<beans::XPropertySet> f(fe->nextElement(), UNO_QUERY);
            text::TextContentAnchorType anchor{};
            if (f.is() && (f->getPropertyValue("AnchorType") >>= anchor) &&
                anchor == text::TextContentAnchorType_AS_CHARACTER)
              asChar = true;
          }
        }
        if (asChar) out += host::kObjectChar;
      } else if (type == "TextField" || type == "Footnote" || type == "Annotation") {
        out += host::kObjectChar;  // one place in Writer's text, whatever it shows
      }
    }
    return out;
  }

  // Paragraphs [p0, p1] were edited into `texts`: their Writer objects are taken afresh (an
  // edit may have removed the ones it joined), stepping from a neighbour in the same text
  // that the edit left alone: the paragraph before, else the one after, else the text's
  // start.
  void RefreshParagraphs(size_t p0, size_t p1, std::vector<Text> texts) {
    const size_t k = texts.size();
    const Entry model = entries_[p0];
    Entry lastModel = entries_[p1];
    std::vector<Reference<text::XTextRange>> fresh;
    auto same = [&](size_t q) {
      return q < entries_.size() && entries_[q].para.is() && entries_[q].owner == model.owner;
    };
    bool ok = Uno([&] {
      Reference<text::XTextCursor> at;
      Reference<text::XParagraphCursor> pc;
      if (p0 > 0 && same(p0 - 1)) {
        at = model.owner->createTextCursorByRange(entries_[p0 - 1].para->getStart());
        pc.set(at, UNO_QUERY_THROW);
        if (!pc->gotoNextParagraph(false)) return false;
      } else if (same(p1 + 1)) {
        at = model.owner->createTextCursorByRange(entries_[p1 + 1].para->getStart());
        pc.set(at, UNO_QUERY_THROW);
        for (size_t i = 0; i < k; ++i)
          if (!pc->gotoPreviousParagraph(false)) return false;
      } else {
        at = model.owner->createTextCursorByRange(model.owner->getStart());
        pc.set(at, UNO_QUERY_THROW);
      }
      for (size_t i = 1; i < k; ++i)
        if (!pc->gotoNextParagraph(true)) return false;
      pc->gotoEndOfParagraph(true);
      Reference<container::XEnumerationAccess> ea(at, UNO_QUERY_THROW);
      auto e = ea->createEnumeration();
      while (e->hasMoreElements()) {
        Reference<text::XTextRange> para(e->nextElement(), UNO_QUERY);
        Reference<lang::XServiceInfo> info(para, UNO_QUERY);
        if (!para.is() || !info.is() || !info->supportsService("com.sun.star.text.Paragraph"))
          return false;
        fresh.push_back(para);
      }
      return fresh.size() == k;
    });
    if (!ok) {  // not as expected: read everything again
      Reload();
      return;
    }
    std::vector<Entry> made;
    for (size_t i = 0; i < k; ++i) {
      Entry en = model;
      en.para = fresh[i];
      en.kind = i + 1 == k ? lastModel.kind : Kind::Paragraph;
      made.push_back(en);
    }
    if (k == p1 - p0 + 1) {  // as many paragraphs as before: nothing moves
      std::move(made.begin(), made.end(), entries_.begin() + static_cast<long>(p0));
    } else {
      entries_.erase(entries_.begin() + static_cast<long>(p0),
                     entries_.begin() + static_cast<long>(p1) + 1);
      entries_.insert(entries_.begin() + static_cast<long>(p0), made.begin(), made.end());
    }
    index_.Replace(p0, p1, std::move(texts));
  }

  // A table's cells, row by row, each cell's paragraphs (its last ending it) and then the
  // row's end, into `texts` and `entries`. `id`: the table's number, -1 for a new one.
  void AppendTable(const Reference<text::XTextTable>& table, std::vector<Text>& texts,
                   std::vector<Entry>& entries, int id = -1) {
    if (id < 0) {
      tables_.push_back(table);
      id = static_cast<int>(tables_.size()) - 1;
    }
    // Cells by name ("B3": column B, row 3), which holds for tables with merged cells too.
    std::map<std::pair<int, int>, OUString> cells;
    for (const OUString& name : table->getCellNames()) {
      int col = 0, row = 0, i = 0;
      for (; i < name.getLength() && !(name[i] >= '0' && name[i] <= '9'); ++i) {
        int v = name[i] >= 'a' ? name[i] - 'a' + 26 : name[i] - 'A';
        col = col * 52 + v;
      }
      row = name.copy(i).toInt32();
      cells[{row - 1, col}] = name;
    }
    int lastRow = -1;
    auto endRow = [&] {
      if (lastRow < 0) return;
      texts.emplace_back();
      entries.push_back({{}, {}, Kind::RowEnd, id, lastRow, 0});
    };
    for (auto& [place, name] : cells) {
      if (place.first != lastRow) {
        endRow();
        lastRow = place.first;
      }
      Reference<text::XText> cell(table->getCellByName(name), UNO_QUERY_THROW);
      Reference<container::XEnumerationAccess> ea(cell, UNO_QUERY_THROW);
      auto e = ea->createEnumeration();
      size_t at = entries.size();
      while (e->hasMoreElements()) {
        Reference<text::XTextRange> para(e->nextElement(), UNO_QUERY);
        if (!para.is()) continue;
        texts.push_back(ReadParagraph(para));
        entries.push_back({para, cell, Kind::Paragraph, id, place.first, place.second});
      }
      if (entries.size() == at) throw host::Error("表格单元格没有段落");
      entries.back().kind = Kind::CellEnd;
    }
    endRow();
  }

  Reference<uno::XComponentContext> context_;
  Reference<frame::XModel> model_;
  host::Application& app_;
  Reference<text::XText> body_;
  Reference<lang::XMultiServiceFactory> factory_;
  ParaIndex index_;
  std::vector<Entry> entries_;
  std::vector<Reference<text::XTextTable>> tables_;
  std::map<int, size_t> tableStarts_;  // where each table's entries were last found
  std::vector<UnoRange*> ranges_;
};

std::shared_ptr<UnoRange> MakeRange(const std::shared_ptr<UnoDoc>& d, long s, long e) {
  return std::make_shared<UnoRange>(d, s, e);
}

template <typename V>
V UnoRange::Prop(const char* name, V fallback) {
  doc_->GetProp(start_, end_, name) >>= fallback;
  return fallback;
}

void UnoRange::SetProps(std::initializer_list<const char*> names, const Any& v) {
  doc_->SetProps(start_, end_, names, v);
}

// --- formats -----------------------------------------------------------------------------

class UnoBorder : public host::Border {
 public:
  UnoBorder(std::shared_ptr<UnoRange> r) : r_(std::move(r)) {}
  int LineStyle() override {
    const auto b = r_->Prop<table::BorderLine2>("CharTopBorder");
    return b.LineWidth > 0 || b.OuterLineWidth > 0 ? host::wdLineStyleSingle
                                                   : host::wdLineStyleNone;
  }
  void SetLineStyle(int v) override {
    style_ = v;
    Apply();
  }
  void SetLineWidth(int v) override {
    width_ = v;
    Apply();
  }
  void SetColor(long v) override {
    color_ = v;
    Apply();
  }

 private:
  void Apply() {
    table::BorderLine2 b;
    if (style_ != host::wdLineStyleNone) {
      b.LineStyle = table::BorderLineStyle::SOLID;
      // The host's widths are eighths of a point.
      b.LineWidth = static_cast<sal_uInt32>(Mm100(static_cast<float>(width_) / 8.0f));
      b.OuterLineWidth = static_cast<sal_Int16>(b.LineWidth);
      b.Color = WriterColor(color_) == -1 ? 0 : WriterColor(color_);
    } else {
      b.LineStyle = table::BorderLineStyle::NONE;
    }
    r_->SetProps({"CharTopBorder", "CharBottomBorder", "CharLeftBorder", "CharRightBorder"},
                 Any(b));
  }
  std::shared_ptr<UnoRange> r_;
  int style_ = host::wdLineStyleSingle;
  int width_ = host::wdLineWidth050pt;
  long color_ = host::wdColorAutomatic;
};

class UnoFont : public host::Font {
 public:
  UnoFont(std::shared_ptr<UnoRange> r) : r_(std::move(r)) {}
  bool Bold() override { return r_->Prop<float>("CharWeight") > 100.0f; }
  void SetBold(bool v) override {
    r_->SetProps({"CharWeight", "CharWeightAsian", "CharWeightComplex"},
                 Any(v ? awt::FontWeight::BOLD : awt::FontWeight::NORMAL));
  }
  bool Italic() override { return r_->Prop<awt::FontSlant>("CharPosture") != awt::FontSlant_NONE; }
  void SetItalic(bool v) override {
    r_->SetProps({"CharPosture", "CharPostureAsian", "CharPostureComplex"},
                 Any(v ? awt::FontSlant_ITALIC : awt::FontSlant_NONE));
  }
  bool StrikeThrough() override {
    return r_->Prop<sal_Int16>("CharStrikeout") != awt::FontStrikeout::NONE;
  }
  void SetStrikeThrough(bool v) override {
    r_->SetProps({"CharStrikeout"}, Any(static_cast<sal_Int16>(v ? awt::FontStrikeout::SINGLE
                                                                 : awt::FontStrikeout::NONE)));
  }
  int Scaling() override { return r_->Prop<sal_Int16>("CharScaleWidth"); }
  void SetScaling(int v) override {
    r_->SetProps({"CharScaleWidth"}, Any(static_cast<sal_Int16>(v)));
  }
  Text Name() override { return T(r_->Prop<OUString>("CharFontName")); }
  void SetName(const Text& v) override { r_->SetProps({"CharFontName"}, Any(U(v))); }
  // Writer's CharFontName is the Western font alone: Asian text keeps its own.
  void SetNameAscii(const Text& v) override { r_->SetProps({"CharFontName"}, Any(U(v))); }
  long Color() override { return HostColor(r_->Prop<sal_Int32>("CharColor")); }
  void SetColor(long v) override { r_->SetProps({"CharColor"}, Any(WriterColor(v))); }
  float Size() override { return r_->Prop<float>("CharHeight"); }
  void SetSize(float v) override {
    r_->SetProps({"CharHeight", "CharHeightAsian", "CharHeightComplex"}, Any(v));
  }
  std::shared_ptr<host::Border> Borders(int) override { return std::make_shared<UnoBorder>(r_); }

 private:
  std::shared_ptr<UnoRange> r_;
};

class UnoParagraphFormat : public host::ParagraphFormat {
 public:
  UnoParagraphFormat(std::shared_ptr<UnoRange> r) : r_(std::move(r)) {}
  int Alignment() override {
    switch (static_cast<style::ParagraphAdjust>(r_->Prop<sal_Int16>("ParaAdjust"))) {
      case style::ParagraphAdjust_RIGHT:
        return host::wdAlignParagraphRight;
      case style::ParagraphAdjust_CENTER:
        return host::wdAlignParagraphCenter;
      case style::ParagraphAdjust_BLOCK:
      case style::ParagraphAdjust_STRETCH:
        return host::wdAlignParagraphJustify;
      default:
        return host::wdAlignParagraphLeft;
    }
  }
  void SetAlignment(int v) override { r_->SetProps({"ParaAdjust"}, Any(WriterAdjust(v))); }
  float LeftIndent() override { return Points(r_->Prop<sal_Int32>("ParaLeftMargin")); }
  void SetLeftIndent(float v) override { r_->SetProps({"ParaLeftMargin"}, Any(Mm100(v))); }
  float SpaceBefore() override { return Points(r_->Prop<sal_Int32>("ParaTopMargin")); }
  void SetSpaceBefore(float v) override { r_->SetProps({"ParaTopMargin"}, Any(Mm100(v))); }
  float SpaceAfter() override { return Points(r_->Prop<sal_Int32>("ParaBottomMargin")); }
  void SetSpaceAfter(float v) override { r_->SetProps({"ParaBottomMargin"}, Any(Mm100(v))); }
  int LineSpacingRule() override { return host::wdLineSpaceSingle; }
  void SetLineSpacingRule(int) override {
    style::LineSpacing single;
    single.Mode = style::LineSpacingMode::PROP;
    single.Height = 100;
    r_->SetProps({"ParaLineSpacing"}, Any(single));
  }
  bool DisableLineHeightGrid() override { return !r_->Prop<bool>("SnapToGrid", true); }
  void SetDisableLineHeightGrid(bool v) override { r_->SetProps({"SnapToGrid"}, Any(!v)); }
  std::shared_ptr<host::Shading> Shading() override;
  static sal_Int16 WriterAdjust(int v) {
    switch (v) {
      case host::wdAlignParagraphCenter:
        return static_cast<sal_Int16>(style::ParagraphAdjust_CENTER);
      case host::wdAlignParagraphRight:
        return static_cast<sal_Int16>(style::ParagraphAdjust_RIGHT);
      case host::wdAlignParagraphJustify:
        return static_cast<sal_Int16>(style::ParagraphAdjust_BLOCK);
      default:
        return static_cast<sal_Int16>(style::ParagraphAdjust_LEFT);
    }
  }

 private:
  std::shared_ptr<UnoRange> r_;
};

// A range that holds a paragraph mark shades its paragraphs; a shorter one its characters,
// unless it is a paragraph format's, which always shades the paragraphs.
class UnoShading : public host::Shading {
 public:
  UnoShading(std::shared_ptr<UnoRange> r, bool paragraphs = false)
      : r_(std::move(r)), paragraphs_(paragraphs) {}
  long BackgroundPatternColor() override {
    return HostColor(r_->Prop<sal_Int32>(Paragraphs() ? "ParaBackColor" : "CharBackColor", -1));
  }
  void SetBackgroundPatternColor(long rgb) override {
    r_->SetProps({Paragraphs() ? "ParaBackColor" : "CharBackColor"}, Any(WriterColor(rgb)));
  }

 private:
  bool Paragraphs() {
    return paragraphs_ || r_->GetText().find(host::kParagraphMark) != Text::npos;
  }
  std::shared_ptr<UnoRange> r_;
  bool paragraphs_;
};

std::shared_ptr<host::Shading> UnoParagraphFormat::Shading() {
  return std::make_shared<UnoShading>(r_, true);
}

class UnoStyle : public host::Style {
 public:
  explicit UnoStyle(Text name) : name_(std::move(name)) {}
  Text NameLocal() override { return name_; }

 private:
  Text name_;
};

// Find serves the run's reset of the search settings; no step searches through the host.
class UnoReplacement : public host::Replacement {
 public:
  void ClearFormatting() override {}
  void SetText(const Text&) override {}
};
class UnoFind : public host::Find {
 public:
  void ClearFormatting() override {}
  void SetText(const Text&) override {}
  void SetMatchWildcards(bool) override {}
  void SetForward(bool) override {}
  void SetWrap(int) override {}
  void SetFormat(bool) override {}
  void SetMatchCase(bool) override {}
  void SetMatchWholeWord(bool) override {}
  void SetMatchByte(bool) override {}
  void SetMatchSoundsLike(bool) override {}
  void SetMatchAllWordForms(bool) override {}
  std::shared_ptr<host::Replacement> Replacement() override {
    return std::make_shared<UnoReplacement>();
  }
  bool Execute(int) override { throw host::Error("Writer 中不能通过此接口查找"); }
  bool Found() override { return false; }
};

// --- paragraphs --------------------------------------------------------------------------

class UnoParagraph : public host::Paragraph {
 public:
  // `at`: a collapsed range at the paragraph's start, which follows edits.
  explicit UnoParagraph(std::shared_ptr<UnoRange> at) : at_(std::move(at)) {}
  std::shared_ptr<host::Range> Range() override {
    auto& d = at_->doc();
    size_t p = d->ParagraphAt(at_->Start());
    return MakeRange(d, d->ParagraphStart(p), d->ParagraphEnd(p));
  }
  std::shared_ptr<host::Paragraph> Next() override {
    auto& d = at_->doc();
    size_t p = d->ParagraphAt(at_->Start());
    if (p + 1 >= d->ParagraphCount()) return nullptr;
    long s = d->ParagraphStart(p + 1);
    return std::make_shared<UnoParagraph>(MakeRange(d, s, s));
  }
  Text GetText() override {
    auto& d = at_->doc();
    size_t p = d->ParagraphAt(at_->Start());
    return d->GetText(d->ParagraphStart(p), d->ParagraphEnd(p));
  }

 private:
  std::shared_ptr<UnoRange> at_;
};

class UnoParagraphs : public host::Paragraphs {
 public:
  UnoParagraphs(std::shared_ptr<UnoDoc> d, long s, long e) : d_(std::move(d)), s_(s), e_(e) {}
  long Count() override {
    size_t a = d_->ParagraphAt(s_), b = d_->ParagraphAt(std::max(s_, e_ - 1));
    return static_cast<long>(b - a + 1);
  }
  std::shared_ptr<host::Paragraph> Item(long index) override {
    if (index < 1 || index > Count()) throw host::Error("请求的集合成员不存在。");
    size_t p = d_->ParagraphAt(s_) + static_cast<size_t>(index - 1);
    long s = d_->ParagraphStart(p);
    return std::make_shared<UnoParagraph>(MakeRange(d_, s, s));
  }
  void SetAlignment(int v) override {
    d_->SetProps(s_, std::max(s_, e_ - 1), {"ParaAdjust"},
                 Any(UnoParagraphFormat::WriterAdjust(v)));
  }

 private:
  std::shared_ptr<UnoDoc> d_;
  long s_, e_;
};

// --- lists -------------------------------------------------------------------------------

struct LevelSettings {
  Text numberFormat = u"%1.";
  int numberStyle = 0;  // wdListNumberStyleArabic; 23 a bullet
  float numberPosition = 0, textPosition = 18;
  int trailing = 0;  // tab
  long startAt = 1;
  char16_t bullet = 0;
  Text bulletFont;
};

class UnoListLevel : public host::ListLevel {
 public:
  explicit UnoListLevel(LevelSettings& s) : s_(s) {}
  void SetNumberFormat(const Text& v) override { s_.numberFormat = v; }
  void SetTrailingCharacter(int v) override { s_.trailing = v; }
  void SetNumberStyle(int v) override { s_.numberStyle = v; }
  void SetNumberPosition(float v) override { s_.numberPosition = v; }
  void SetAlignment(int) override {}
  void SetTextPosition(float v) override { s_.textPosition = v; }
  void SetResetOnHigher(int) override {}
  void SetLinkedStyle(const Text&) override {}
  void SetStartAt(long v) override { s_.startAt = v; }

 private:
  LevelSettings& s_;
};

class UnoListTemplate : public host::ListTemplate {
 public:
  UnoListTemplate(bool bullet, int index) {
    for (int i = 0; i < 9; ++i) {
      LevelSettings& s = levels[static_cast<size_t>(i)];
      s.numberPosition = 18.0f * static_cast<float>(i);
      s.textPosition = 18.0f * static_cast<float>(i + 1);
      if (bullet) {
        s.numberStyle = 23;
        s.bullet = index == 1 ? u'•' : u'◦';
        s.numberFormat = Text(1, s.bullet);
      }
    }
  }
  std::shared_ptr<host::ListLevel> ListLevels(int index) override {
    if (index < 1 || index > 9) throw host::Error("请求的集合成员不存在。");
    return std::make_shared<UnoListLevel>(levels[static_cast<size_t>(index - 1)]);
  }
  void SetName(const Text&) override {}
  std::array<LevelSettings, 9> levels;
};

class UnoListGallery : public host::ListGallery {
 public:
  explicit UnoListGallery(bool bullet) : bullet_(bullet) {}
  std::shared_ptr<host::ListTemplate> ListTemplates(int index) override {
    if (index < 1 || index > 7) throw host::Error("请求的集合成员不存在。");
    auto& t = templates_[index];
    if (!t) t = std::make_shared<UnoListTemplate>(bullet_, index);
    return t;
  }

 private:
  bool bullet_;
  std::map<int, std::shared_ptr<UnoListTemplate>> templates_;
};

class UnoListFormat : public host::ListFormat {
 public:
  explicit UnoListFormat(std::shared_ptr<UnoRange> r) : r_(std::move(r)) {}
  // The paragraphs the range touches become one new list of the template's levels, shown
  // from the first level's start value: Writer numbers a list from its rules' own start.
  void ApplyListTemplate(const std::shared_ptr<host::ListTemplate>& tmpl, std::optional<bool>,
                         std::optional<int>, std::optional<int>) override {
    auto* t = dynamic_cast<UnoListTemplate*>(tmpl.get());
    if (!t) throw host::Error("列表模板不属于此应用程序");
    auto& d = r_->doc();
    Uno([&] {
      Reference<container::XIndexReplace> rules(
          d->factory()->createInstance("com.sun.star.text.NumberingRules"), UNO_QUERY_THROW);
      for (sal_Int32 i = 0; i < rules->getCount() && i < 9; ++i) {
        const LevelSettings& s = t->levels[static_cast<size_t>(i)];
        std::vector<beans::PropertyValue> props;
        auto add = [&](const char* n, const Any& v) {
          beans::PropertyValue p;
          p.Name = OUString::createFromAscii(n);
          p.Value = v;
          props.push_back(p);
        };
        if (s.bullet) {
          add("NumberingType", Any(style::NumberingType::CHAR_SPECIAL));
          add("BulletChar", Any(U(Text(1, s.bullet))));
        } else {
          add("NumberingType", Any(style::NumberingType::ARABIC));
          // "%1." : what stands before and after the number.
          Text f = s.numberFormat;
          size_t at = f.find(u"%1");
          add("Prefix", Any(U(at == Text::npos ? Text() : f.substr(0, at))));
          add("Suffix", Any(U(at == Text::npos ? f : f.substr(at + 2))));
          add("StartWith", Any(static_cast<sal_Int16>(s.startAt)));
        }
        add("PositionAndSpaceMode", Any(text::PositionAndSpaceMode::LABEL_ALIGNMENT));
        add("LabelFollowedBy",
            Any(static_cast<sal_Int16>(s.trailing == 0 ? text::LabelFollow::LISTTAB
                                                       : text::LabelFollow::NOTHING)));
        add("ListtabStopPosition", Any(Mm100(s.textPosition)));
        add("IndentAt", Any(Mm100(s.textPosition)));
        add("FirstLineIndent", Any(Mm100(s.numberPosition - s.textPosition)));
        rules->replaceByIndex(i, Any(uno::Sequence<beans::PropertyValue>(
                                     props.data(), static_cast<sal_Int32>(props.size()))));
      }
      auto c = d->Props(r_->Start(), std::max(r_->Start(), r_->End() - 1));
      c->setPropertyValue("NumberingRules", Any(rules));
      c->setPropertyValue("NumberingLevel", Any(sal_Int16(0)));
      return 0;
    });
  }

 private:
  std::shared_ptr<UnoRange> r_;
};

// --- tables, pictures, links -------------------------------------------------------------

// --- tables ------------------------------------------------------------------------------
//
// A table is known by its number in the document's list; its cells and rows by the entries
// of the index that carry that number, so every question is answered from the index and
// only the changes go to Writer.

class UnoTable;
std::shared_ptr<host::Table> MakeTable(const std::shared_ptr<UnoDoc>& d, int t);

// The places of a table's cells, row by row: [first, last] entries of each.
struct CellPlace {
  int row, col;
  size_t first, last;
};
std::vector<CellPlace> CellsOf(UnoDoc& d, int t) {
  std::vector<CellPlace> out;
  size_t first = 0, last = 0;
  if (!d.TableEntries(t, first, last)) throw host::Error("对象已被删除。");
  for (size_t p = first; p <= last; ++p) {
    const Entry& en = d.At(p);
    if (en.kind == Kind::RowEnd) continue;
    if (!out.empty() && out.back().row == en.row && out.back().col == en.col)
      out.back().last = p;
    else
      out.push_back({en.row, en.col, p, p});
  }
  return out;
}

class UnoCell : public host::Cell {
 public:
  UnoCell(std::shared_ptr<UnoDoc> d, int t, int row, int col)
      : d_(std::move(d)), t_(t), row_(row), col_(col) {}
  std::shared_ptr<host::Range> Range() override {
    auto p = Place();
    return MakeRange(d_, d_->ParagraphStart(p.first), d_->ParagraphEnd(p.last));
  }
  int VerticalAlignment() override {
    sal_Int16 v = 0;
    Uno([&] { return Props()->getPropertyValue("VertOrient") >>= v; });
    return v == text::VertOrientation::CENTER ? host::wdCellAlignVerticalCenter : 0;
  }
  void SetVerticalAlignment(int v) override {
    sal_Int16 o = v == host::wdCellAlignVerticalCenter ? text::VertOrientation::CENTER
                                                       : text::VertOrientation::TOP;
    Uno([&] { return Props()->setPropertyValue("VertOrient", Any(o)), 0; });
  }
  void ReadText(Text& out) override {
    auto p = Place();
    out = d_->GetText(d_->ParagraphStart(p.first), d_->ParagraphEnd(p.last));
    out += u'\a';  // the end mark reads as CR BEL
  }

 private:
  CellPlace Place() {
    for (const CellPlace& c : CellsOf(*d_, t_))
      if (c.row == row_ && c.col == col_) return c;
    throw host::Error("请求的集合成员不存在。");
  }
  Reference<beans::XPropertySet> Props() {
    auto p = Place();
    return Reference<beans::XPropertySet>(d_->At(p.first).owner, UNO_QUERY_THROW);
  }
  std::shared_ptr<UnoDoc> d_;
  int t_, row_, col_;
};

class UnoCells : public host::Cells {
 public:
  UnoCells(std::shared_ptr<UnoDoc> d, std::vector<std::pair<int, std::pair<int, int>>> cells)
      : d_(std::move(d)), cells_(std::move(cells)) {}
  long Count() override { return static_cast<long>(cells_.size()); }
  std::shared_ptr<host::Cell> Item(long i) override {
    if (i < 1 || i > Count()) throw host::Error("请求的集合成员不存在。");
    auto& c = cells_[static_cast<size_t>(i - 1)];
    return std::make_shared<UnoCell>(d_, c.first, c.second.first, c.second.second);
  }
  void SetVerticalAlignment(int v) override {
    for (long i = 1; i <= Count(); ++i) Item(i)->SetVerticalAlignment(v);
  }

 private:
  std::shared_ptr<UnoDoc> d_;
  std::vector<std::pair<int, std::pair<int, int>>> cells_;
};

class UnoRow : public host::Row {
 public:
  UnoRow(std::shared_ptr<UnoDoc> d, int t, int row) : d_(std::move(d)), t_(t), row_(row) {}
  std::shared_ptr<host::Range> Range() override {
    size_t first = 0, last = 0, a = SIZE_MAX, b = 0;
    d_->TableEntries(t_, first, last);
    for (size_t p = first; p <= last; ++p)
      if (d_->At(p).row == row_ && d_->At(p).table == t_) a = std::min(a, p), b = p;
    if (a == SIZE_MAX) throw host::Error("对象已被删除。");
    return MakeRange(d_, d_->ParagraphStart(a), d_->ParagraphEnd(b));
  }
  void Delete() override { d_->DeleteRow(t_, row_); }

 private:
  std::shared_ptr<UnoDoc> d_;
  int t_, row_;
};

int RowCount(UnoDoc& d, int t) {
  int rows = 0;
  for (const CellPlace& c : CellsOf(d, t)) rows = std::max(rows, c.row + 1);
  return rows;
}
int ColumnCount(UnoDoc& d, int t) {
  int cols = 0;
  for (const CellPlace& c : CellsOf(d, t)) cols = std::max(cols, c.col + 1);
  return cols;
}

class UnoRows : public host::Rows {
 public:
  UnoRows(std::shared_ptr<UnoDoc> d, int t) : d_(std::move(d)), t_(t) {}
  long Count() override { return RowCount(*d_, t_); }
  std::shared_ptr<host::Row> Item(long i) override {
    if (i < 1 || i > Count()) throw host::Error("请求的集合成员不存在。");
    return std::make_shared<UnoRow>(d_, t_, static_cast<int>(i - 1));
  }
  int Alignment() override {
    sal_Int16 o = 0;
    Uno([&] { return Table()->getPropertyValue("HoriOrient") >>= o; });
    return o == text::HoriOrientation::CENTER ? host::wdAlignRowCenter : 0;
  }
  void SetAlignment(int v) override {
    sal_Int16 o =
        v == host::wdAlignRowCenter ? text::HoriOrientation::CENTER : text::HoriOrientation::LEFT;
    Uno([&] { return Table()->setPropertyValue("HoriOrient", Any(o)), 0; });
  }

 private:
  Reference<beans::XPropertySet> Table() {
    return Reference<beans::XPropertySet>(d_->TableObject(t_), UNO_QUERY_THROW);
  }
  std::shared_ptr<UnoDoc> d_;
  int t_;
};

// Column widths: Writer keeps a table's widths as separator places relative to its width;
// the preferred widths asked for are kept here and given to Writer as the table's width and
// its separators.
class UnoColumn : public host::Column {
 public:
  UnoColumn(std::shared_ptr<UnoDoc> d, int t, int col, std::shared_ptr<std::vector<float>> widths)
      : d_(std::move(d)), t_(t), col_(col), widths_(std::move(widths)) {}
  std::shared_ptr<host::Cells> Cells() override {
    std::vector<std::pair<int, std::pair<int, int>>> cells;
    for (const CellPlace& c : CellsOf(*d_, t_))
      if (c.col == col_) cells.push_back({t_, {c.row, c.col}});
    return std::make_shared<UnoCells>(d_, std::move(cells));
  }
  float PreferredWidth() override { return (*widths_)[static_cast<size_t>(col_)]; }
  void SetPreferredWidth(float points) override {
    (*widths_)[static_cast<size_t>(col_)] = points;
    // Writer drops a separator that another one meets: nothing goes to Writer until every
    // column has a width.
    float total = 0;
    for (float w : *widths_) {
      if (w <= 0) return;
      total += w;
    }
    Uno([&] {
      Reference<beans::XPropertySet> t(d_->TableObject(t_), UNO_QUERY_THROW);
      sal_Int16 sum = 0;
      t->getPropertyValue("TableColumnRelativeSum") >>= sum;
      uno::Sequence<text::TableColumnSeparator> seps;
      t->getPropertyValue("TableColumnSeparators") >>= seps;
      if (seps.getLength() + 1 != static_cast<sal_Int32>(widths_->size())) return 0;
      float at = 0;
      for (sal_Int32 i = 0; i < seps.getLength(); ++i) {
        at += (*widths_)[static_cast<size_t>(i)];
        seps.getArray()[i].Position = static_cast<sal_Int16>(std::lround(at / total * sum));
      }
      t->setPropertyValue("HoriOrient", Any(text::HoriOrientation::CENTER));
      t->setPropertyValue("Width", Any(Mm100(total)));
      t->setPropertyValue("TableColumnSeparators", Any(seps));
      return 0;
    });
  }

 private:
  std::shared_ptr<UnoDoc> d_;
  int t_, col_;
  std::shared_ptr<std::vector<float>> widths_;
};

class UnoColumns : public host::Columns {
 public:
  UnoColumns(std::shared_ptr<UnoDoc> d, int t, std::shared_ptr<std::vector<float>> widths)
      : d_(std::move(d)), t_(t), widths_(std::move(widths)) {}
  long Count() override { return static_cast<long>(widths_->size()); }
  std::shared_ptr<host::Column> Item(long i) override {
    if (i < 1 || i > Count()) throw host::Error("请求的集合成员不存在。");
    return std::make_shared<UnoColumn>(d_, t_, static_cast<int>(i - 1), widths_);
  }

 private:
  std::shared_ptr<UnoDoc> d_;
  int t_;
  std::shared_ptr<std::vector<float>> widths_;
};

class UnoTable : public host::Table {
 public:
  UnoTable(std::shared_ptr<UnoDoc> d, int t) : d_(std::move(d)), t_(t) {
    int cols = ColumnCount(*d_, t_);
    widths_ = std::make_shared<std::vector<float>>(static_cast<size_t>(cols), 0.0f);
  }
  std::shared_ptr<host::Rows> Rows() override { return std::make_shared<UnoRows>(d_, t_); }
  std::shared_ptr<host::Columns> Columns() override {
    return std::make_shared<UnoColumns>(d_, t_, widths_);
  }
  std::shared_ptr<host::Cell> Cell(long row, long column) override {
    if (row < 1 || column < 1) throw host::Error("请求的集合成员不存在。");
    return std::make_shared<UnoCell>(d_, t_, static_cast<int>(row - 1),
                                     static_cast<int>(column - 1));
  }
  std::shared_ptr<host::Range> Range() override {
    size_t first = 0, last = 0;
    if (!d_->TableEntries(t_, first, last)) throw host::Error("对象已被删除。");
    return MakeRange(d_, d_->ParagraphStart(first), d_->ParagraphEnd(last));
  }
  // Writer 7.4 has no grid style by the names the conversions ask for: its new tables are
  // drawn with a grid of their own already.
  void SetStyle(const Text& name) override {
    throw host::Error("Writer 没有表格样式 " + host::Utf8(name));
  }
  bool AllowAutoFit() override { return autoFit_; }
  void SetAllowAutoFit(bool v) override { autoFit_ = v; }
  // Writer cannot fit a table to its contents by itself: each column takes the width its
  // longest cell line asks for (a wide character a full em, another half), the table no
  // wider than the text.
  void AutoFitBehavior(int behavior) override {
    if (behavior != host::wdAutoFitContent || widths_->empty()) return;
    std::vector<float> natural(widths_->size(), 0.0f);
    for (const CellPlace& c : CellsOf(*d_, t_)) {
      if (c.col < 0 || static_cast<size_t>(c.col) >= natural.size()) continue;
      Text t = d_->GetText(d_->ParagraphStart(c.first), d_->ParagraphEnd(c.last));
      float line = 0, widest = 0;
      for (char16_t ch : t) {
        if (ch == host::kParagraphMark || ch == host::kLineBreak) {
          widest = std::max(widest, line);
          line = 0;
          continue;
        }
        line += ch >= 0x1100 ? 10.5f : 5.8f;
      }
      widest = std::max(widest, line);
      natural[static_cast<size_t>(c.col)] =
          std::max(natural[static_cast<size_t>(c.col)], widest + 16.0f);
    }
    float total = 0;
    for (float w : natural) total += w;
    float room = Range()->SectionTextWidth();
    float scale = total > room ? room / total : 1.0f;
    auto columns = Columns();
    for (size_t i = 0; i < natural.size(); ++i) (*widths_)[i] = natural[i] * scale;
    columns->Item(static_cast<long>(natural.size()))->SetPreferredWidth(natural.back() * scale);
  }

 private:
  std::shared_ptr<UnoDoc> d_;
  int t_;
  bool autoFit_ = true;
  std::shared_ptr<std::vector<float>> widths_;
};

std::shared_ptr<host::Table> MakeTable(const std::shared_ptr<UnoDoc>& d, int t) {
  return std::make_shared<UnoTable>(d, t);
}

class UnoTables : public host::Tables {
 public:
  UnoTables(std::shared_ptr<UnoDoc> d, std::vector<int> ids)
      : d_(std::move(d)), ids_(std::move(ids)) {}
  long Count() override { return static_cast<long>(ids_.size()); }
  std::shared_ptr<host::Table> Item(long i) override {
    if (i < 1 || i > Count()) throw host::Error("请求的集合成员不存在。");
    return MakeTable(d_, ids_[static_cast<size_t>(i - 1)]);
  }

 private:
  std::shared_ptr<UnoDoc> d_;
  std::vector<int> ids_;
};

// The cells that [s, e) has characters in (at s when it is empty), in document order.
std::vector<std::pair<int, std::pair<int, int>>> CellsIn(UnoDoc& d, long s, long e) {
  std::vector<std::pair<int, std::pair<int, int>>> out;
  size_t a = d.ParagraphAt(s), b = d.ParagraphAt(std::max(s, e - 1));
  for (size_t p = a; p <= b && p < d.ParagraphCount(); ++p) {
    const Entry& en = d.At(p);
    if (en.table < 0 || en.kind == Kind::RowEnd) continue;
    std::pair<int, std::pair<int, int>> c{en.table, {en.row, en.col}};
    if (out.empty() || out.back() != c) out.push_back(c);
  }
  return out;
}

class UnoInlineShape : public host::InlineShape {
 public:
  UnoInlineShape(std::shared_ptr<UnoRange> at, Reference<beans::XPropertySet> shape)
      : at_(std::move(at)), shape_(std::move(shape)) {}
  std::shared_ptr<host::Range> Range() override {
    return MakeRange(at_->doc(), at_->Start(), at_->End());
  }
  float Width() override { return Points(Size().Width); }
  void SetWidth(float v) override {
    awt::Size s = Size();
    s.Width = Mm100(v);
    Uno([&] { return shape_->setPropertyValue("Size", Any(s)), 0; });
  }
  float Height() override { return Points(Size().Height); }
  void SetHeight(float v) override {
    awt::Size s = Size();
    s.Height = Mm100(v);
    Uno([&] { return shape_->setPropertyValue("Size", Any(s)), 0; });
  }

 private:
  awt::Size Size() {
    awt::Size s;
    Uno([&] { return shape_->getPropertyValue("Size") >>= s; });
    return s;
  }
  std::shared_ptr<UnoRange> at_;
  Reference<beans::XPropertySet> shape_;
};

class UnoInlineShapes : public host::InlineShapes {
 public:
  explicit UnoInlineShapes(std::shared_ptr<UnoRange> r) : r_(std::move(r)) {}
  long Count() override {
    Text t = r_->GetText();
    return static_cast<long>(std::count(t.begin(), t.end(), host::kObjectChar));
  }
  // The picture takes the range's place, anchored as a character, embedded in the document.
  std::shared_ptr<host::InlineShape> AddPicture(const Text& fileName, bool, bool) override {
    auto& d = r_->doc();
    long s = r_->Start(), e = r_->End();
    Reference<beans::XPropertySet> shape;
    Uno([&] {
      auto provider = graphic::GraphicProvider::create(d->context());
      uno::Sequence<beans::PropertyValue> what(1);
      what.getArray()[0].Name = "URL";
      OUString url;
      if (osl::FileBase::getFileURLFromSystemPath(U(fileName), url) != osl::FileBase::E_None)
        url = U(fileName);
      what.getArray()[0].Value <<= url;
      Reference<graphic::XGraphic> g = provider->queryGraphic(what);
      if (!g.is()) throw host::Error("无法读取图片: " + host::Utf8(fileName));
      shape.set(d->factory()->createInstance("com.sun.star.text.TextGraphicObject"),
                UNO_QUERY_THROW);
      shape->setPropertyValue("Graphic", Any(g));
      shape->setPropertyValue("AnchorType", Any(text::TextContentAnchorType_AS_CHARACTER));
      Reference<beans::XPropertySet> gp(g, UNO_QUERY);
      awt::Size size;
      if (gp.is() && (gp->getPropertyValue("Size100thMM") >>= size) && size.Width > 0)
        shape->setPropertyValue("Size", Any(size));
      auto c = d->Cursor(s, e);
      Reference<text::XTextContent> content(shape, UNO_QUERY_THROW);
      c->getText()->insertTextContent(Reference<text::XTextRange>(c, UNO_QUERY_THROW), content,
                                      true);
      return 0;
    });
    d->ReplacedByObject(s, e);
    r_->Set(s, s + 1);
    return std::make_shared<UnoInlineShape>(MakeRange(d, s, s + 1), shape);
  }

 private:
  std::shared_ptr<UnoRange> r_;
};

class UnoHyperlink : public host::Hyperlink {
 public:
  UnoHyperlink(std::shared_ptr<UnoRange> r, Text address, Text tip)
      : r_(std::move(r)), address_(std::move(address)), tip_(std::move(tip)) {}
  std::shared_ptr<host::Range> Range() override {
    return MakeRange(r_->doc(), r_->Start(), r_->End());
  }
  Text Address() override { return address_; }
  Text ScreenTip() override { return tip_; }

 private:
  std::shared_ptr<UnoRange> r_;
  Text address_, tip_;
};

class UnoHyperlinks : public host::Hyperlinks {
 public:
  UnoHyperlinks(std::shared_ptr<UnoDoc> d, long s, long e, bool whole)
      : d_(std::move(d)), s_(s), e_(e), whole_(whole) {}
  long Count() override {
    if (whole_) return static_cast<long>(d_->links_.Size());
    return static_cast<long>(d_->links_.Overlapping(s_, e_).size());
  }
  // Writer keeps a link as its characters' URL. It has no screen tip: the tip is kept by the
  // link object only (a footnote's text, which the footnote step puts there, is not shown).
  std::shared_ptr<host::Hyperlink> Add(const std::shared_ptr<host::Range>& anchor,
                                       const Text& address, std::optional<Text> sub,
                                       std::optional<Text> tip, std::optional<Text> shown,
                                       std::optional<Text>) override {
    auto* r = dynamic_cast<UnoRange*>(anchor.get());
    if (!r) throw host::Error("超链接的位置不属于此文档");
    if (shown && !shown->empty()) r->SetText(*shown);
    Text url = address;
    if (sub && !sub->empty()) url += u"#" + *sub;
    d_->SetProps(r->Start(), r->End(), {"HyperLinkURL"}, Any(U(url)));
    d_->links_.Add(r->Start(), r->End());
    return std::make_shared<UnoHyperlink>(MakeRange(d_, r->Start(), r->End()), address,
                                          tip.value_or(Text()));
  }

 private:
  std::shared_ptr<UnoDoc> d_;
  long s_, e_;
  bool whole_;
};

// --- the range ---------------------------------------------------------------------------

UnoRange::UnoRange(std::shared_ptr<UnoDoc> doc, long start, long end)
    : doc_(std::move(doc)), start_(start), end_(std::max(start, end)) {
  doc_->Track(this);
}
UnoRange::~UnoRange() { doc_->Untrack(this); }

void UnoRange::Follow(long s, long removed, long inserted) {
  start_ = Mapped(start_, s, removed, inserted, false);
  end_ = std::max(start_, Mapped(end_, s, removed, inserted, true));
}

void UnoRange::SetStart(long v) {
  start_ = std::clamp(v, 0L, doc_->Length());
  end_ = std::max(end_, start_);
}
void UnoRange::SetEnd(long v) {
  end_ = std::clamp(v, 0L, doc_->Length());
  start_ = std::min(start_, end_);
}
Text UnoRange::GetText() { return doc_->GetText(start_, end_); }
void UnoRange::SetText(const Text& v) {
  long s = start_;
  long n = doc_->Write(start_, end_, v);
  Set(s, s + n);
}

std::shared_ptr<UnoRange> Self(UnoRange* r) { return MakeRange(r->doc(), r->Start(), r->End()); }

std::shared_ptr<host::Font> UnoRange::Font() { return std::make_shared<UnoFont>(Self(this)); }
std::shared_ptr<host::ParagraphFormat> UnoRange::ParagraphFormat() {
  auto& d = doc_;
  size_t a = d->ParagraphAt(start_), b = d->ParagraphAt(std::max(start_, end_ - 1));
  return std::make_shared<UnoParagraphFormat>(
      MakeRange(d, d->ParagraphStart(a), d->ParagraphEnd(b) - 1));
}
std::shared_ptr<host::Shading> UnoRange::Shading() {
  return std::make_shared<UnoShading>(Self(this));
}
std::shared_ptr<host::Style> UnoRange::Style() {
  OUString name;
  auto para = doc_->ParagraphObject(start_);
  Uno([&] {
    return Reference<beans::XPropertySet>(para, UNO_QUERY_THROW)
               ->getPropertyValue("ParaStyleName") >>= name;
  });
  return std::make_shared<UnoStyle>(T(name));
}
void UnoRange::SetStyle(const Text& name) {
  doc_->SetProps(start_, end_, {"ParaStyleName"}, Any(U(WriterStyleName(name))));
}
void UnoRange::SetStyle(const std::shared_ptr<host::Style>& style) { SetStyle(style->NameLocal()); }
void UnoRange::SetBuiltinStyle(int id, const Text& name) {
  Text writer;
  if (id == host::wdStyleNormal)
    writer = u"Standard";
  else if (id <= host::wdStyleHeading1 && id >= host::wdStyleHeading9)
    writer = u"Heading " + host::Utf16(std::to_string(host::wdStyleHeading1 - id + 1));
  else if (id == host::wdStyleQuote)
    writer = u"Quotations";
  else
    writer = WriterStyleName(name);
  doc_->SetProps(start_, end_, {"ParaStyleName"}, Any(U(writer)));
}
std::shared_ptr<host::Find> UnoRange::Find() { return std::make_shared<UnoFind>(); }
std::shared_ptr<host::Paragraphs> UnoRange::Paragraphs() {
  return std::make_shared<UnoParagraphs>(doc_, start_, end_);
}
std::shared_ptr<host::ListFormat> UnoRange::ListFormat() {
  return std::make_shared<UnoListFormat>(Self(this));
}
std::shared_ptr<host::Tables> UnoRange::Tables() {
  return std::make_shared<UnoTables>(doc_, doc_->TablesIn(start_, end_));
}
std::shared_ptr<host::Cells> UnoRange::Cells() {
  return std::make_shared<UnoCells>(doc_, CellsIn(*doc_, start_, end_));
}
std::shared_ptr<host::InlineShapes> UnoRange::InlineShapes() {
  return std::make_shared<UnoInlineShapes>(Self(this));
}
std::shared_ptr<host::Hyperlinks> UnoRange::Hyperlinks() {
  return std::make_shared<UnoHyperlinks>(doc_, start_, end_, false);
}
int UnoRange::HighlightColorIndex() {
  sal_Int32 c = -1;
  doc_->GetProp(start_, end_, "CharHighlight") >>= c;
  return c == -1 ? 0 : c == 0xC0C0C0 ? host::wdGray25 : c == 0xFFFF00 ? 7 : 0;
}
void UnoRange::SetHighlightColorIndex(int v) {
  sal_Int32 c = v == host::wdGray25 ? 0xC0C0C0 : v == 7 ? 0xFFFF00 : v == 0 ? -1 : 0xC0C0C0;
  doc_->SetProps(start_, end_, {"CharHighlight"}, Any(c));
}
void UnoRange::Collapse(int direction) {
  if (direction == host::wdCollapseEnd)
    start_ = end_;
  else
    end_ = start_;
}
long UnoRange::MoveEnd(int unit, long count) {
  long was = end_;
  if (unit == host::wdParagraph) {
    for (long i = 0; i < count; ++i) {
      if (end_ >= doc_->Length()) break;
      end_ = doc_->ParagraphEnd(doc_->ParagraphAt(end_));
    }
    return end_ == was ? 0 : count;
  }
  end_ = std::clamp(end_ + count, start_, doc_->Length());
  return end_ - was;
}
long UnoRange::Delete() {
  long n = end_ - start_;
  if (n <= 0) return 0;
  doc_->Write(start_, end_, u"");
  end_ = start_;
  return n;
}
void UnoRange::InsertAfter(const Text& v) {
  long s = start_;
  long n = doc_->Write(end_, end_, v);
  long e = end_;  // pushed on by the insertion
  Set(s, std::max(e, s + n));
}
std::shared_ptr<host::Table> UnoRange::ConvertToTable(const host::ConvertToTableArgs& args) {
  char16_t sep = u'\t';
  if (args.Separator) {
    int v = *args.Separator;
    if (v == 0) throw host::Error("不支持按段落分隔转换表格。");
    sep = v == 1 ? u'\t' : v == 2 || v == 3 ? u',' : static_cast<char16_t>(v);
  } else {
    Text def = doc_->app().DefaultTableSeparator();
    if (!def.empty()) sep = def[0];
  }
  int t = doc_->ConvertToTable(start_, end_, sep);
  auto table = MakeTable(doc_, t);
  auto r = table->Range();
  Set(r->Start(), r->End());
  return table;
}
// A Writer formula object in the range's place, anchored as a character; a display one
// centres its paragraph, which it stands alone in.
void UnoRange::InsertEquation(const std::string& omml, bool display) {
  std::string formula = OmmlToStarMath(omml);
  long s = start_, e = end_;
  Uno([&] {
    Reference<beans::XPropertySet> obj(
        doc_->factory()->createInstance("com.sun.star.text.TextEmbeddedObject"), UNO_QUERY_THROW);
    // Writer's formula objects (LibreOffice Math).
    obj->setPropertyValue("CLSID", Any(OUString("078B7ABA-54FC-457F-8551-6147e776a997")));
    obj->setPropertyValue("AnchorType", Any(text::TextContentAnchorType_AS_CHARACTER));
    auto c = doc_->Cursor(s, e);
    c->getText()->insertTextContent(Reference<text::XTextRange>(c, UNO_QUERY_THROW),
                                    Reference<text::XTextContent>(obj, UNO_QUERY_THROW), true);
    Reference<document::XEmbeddedObjectSupplier> supplier(obj, UNO_QUERY_THROW);
    Reference<beans::XPropertySet> math(supplier->getEmbeddedObject(), UNO_QUERY_THROW);
    math->setPropertyValue("Formula", Any(U8(formula)));
    return 0;
  });
  doc_->ReplacedByObject(s, e);
  Set(s, s + 1);
  if (display)
    doc_->SetProps(s, s + 1, {"ParaAdjust"},
                   Any(static_cast<sal_Int16>(style::ParagraphAdjust_CENTER)));
}

float UnoRange::SectionTextWidth() {
  // The page style of the first paragraph: its width less the margins.
  float width = 453.5f;  // A4 less 2 cm margins, should the style not answer
  Uno([&] {
    auto para = doc_->ParagraphObject(start_);
    OUString pageStyle;
    Reference<beans::XPropertySet>(para, UNO_QUERY_THROW)->getPropertyValue("PageStyleName") >>=
        pageStyle;
    Reference<style::XStyleFamiliesSupplier> fs(doc_->model(), UNO_QUERY_THROW);
    Reference<container::XNameAccess> pages(fs->getStyleFamilies()->getByName("PageStyles"),
                                            UNO_QUERY_THROW);
    if (pageStyle.isEmpty()) pageStyle = "Standard";
    Reference<beans::XPropertySet> ps(pages->getByName(pageStyle), UNO_QUERY_THROW);
    sal_Int32 w = 0, l = 0, r = 0;
    ps->getPropertyValue("Width") >>= w;
    ps->getPropertyValue("LeftMargin") >>= l;
    ps->getPropertyValue("RightMargin") >>= r;
    if (w > l + r) width = Points(w - l - r);
    return 0;
  });
  return width;
}

// --- document and application ------------------------------------------------------------

class UnoDocument : public host::Document {
 public:
  explicit UnoDocument(std::shared_ptr<UnoDoc> d) : d_(std::move(d)) {}
  host::Application& Application() override { return d_->app(); }
  std::shared_ptr<host::Range> Content() override { return MakeRange(d_, 0, d_->Length()); }
  std::shared_ptr<host::Paragraphs> Paragraphs() override {
    return std::make_shared<UnoParagraphs>(d_, 0, d_->Length());
  }
  std::shared_ptr<host::Range> Range(long start, long end) override {
    long n = d_->Length();
    if (start < 0 || end < start || end > n) throw host::Error("值超出范围。");
    return MakeRange(d_, start, end);
  }
  std::shared_ptr<host::Hyperlinks> Hyperlinks() override {
    return std::make_shared<UnoHyperlinks>(d_, 0, d_->Length(), true);
  }
  std::shared_ptr<host::Tables> Tables() override {
    return std::make_shared<UnoTables>(d_, d_->AllTables());
  }
  void MarkLiteral(long start, long end) override { d_->literals_.Add(start, end); }
  std::vector<std::pair<long, long>> LiteralSpans(long start, long end) override {
    std::vector<std::pair<long, long>> out;
    for (auto& sp : d_->literals_.Overlapping(start, end))
      if (sp.second > sp.first) out.push_back(sp);
    return out;
  }
  bool HasLiteral(long start, long end) override {
    if (end <= start) return false;
    for (auto& sp : d_->literals_.Overlapping(start, end))
      if (sp.second > sp.first) return true;
    return false;
  }
  void ClearLiterals() override { d_->literals_.Clear(); }
  bool AddEditListener(host::EditListener* l) override {
    d_->listeners_.push_back(l);
    return true;
  }
  void RemoveEditListener(host::EditListener* l) override {
    auto& v = d_->listeners_;
    v.erase(std::remove(v.begin(), v.end(), l), v.end());
  }

 private:
  std::shared_ptr<UnoDoc> d_;
};

class UnoOptions : public host::Options {
 public:
  int DefaultBorderLineStyle() override { return host::wdLineStyleSingle; }
  int DefaultBorderLineWidth() override { return host::wdLineWidth050pt; }
  long DefaultBorderColor() override { return host::wdColorAutomatic; }
};

class UnoApplication : public host::Application {
 public:
  UnoApplication(Reference<uno::XComponentContext> context, Reference<frame::XModel> model,
                 std::function<void(const std::string&)> status)
      : context_(std::move(context)), model_(std::move(model)), status_(std::move(status)) {}
  ~UnoApplication() override {
    try {
      while (locks_-- > 0) model_->unlockControllers();
    } catch (const uno::Exception&) {
    }
  }
  std::shared_ptr<host::Document> ActiveDocument() override {
    if (!model_.is()) throw host::Error("没有打开的文档");
    if (!doc_)
      doc_ = std::make_shared<UnoDocument>(std::make_shared<UnoDoc>(context_, model_, *this));
    return doc_;
  }
  bool ScreenUpdating() override { return locks_ == 0; }
  // Writer repaints and reformats after each edit unless the controllers are locked.
  void SetScreenUpdating(bool v) override {
    Uno([&] {
      if (!v && locks_ == 0) {
        model_->lockControllers();
        ++locks_;
      } else if (v) {
        for (; locks_ > 0; --locks_) model_->unlockControllers();
      }
      return 0;
    });
  }
  std::string StatusBar() override { return statusText_; }
  void SetStatusBar(const std::string& v) override {
    statusText_ = v;
    if (status_) status_(v == "False" ? std::string() : v);
  }
  Text DefaultTableSeparator() override { return separator_; }
  void SetDefaultTableSeparator(const Text& v) override { separator_ = v; }
  std::shared_ptr<host::ListGallery> ListGalleries(int index) override {
    if (index != host::wdBulletGallery && index != host::wdNumberGallery)
      throw host::Error("请求的集合成员不存在。");
    auto& g = galleries_[index];
    if (!g) g = std::make_shared<UnoListGallery>(index == host::wdBulletGallery);
    return g;
  }
  std::shared_ptr<host::Options> Options() override { return std::make_shared<UnoOptions>(); }

 private:
  Reference<uno::XComponentContext> context_;
  Reference<frame::XModel> model_;
  std::function<void(const std::string&)> status_;
  std::shared_ptr<UnoDocument> doc_;
  int locks_ = 0;
  std::string statusText_;
  Text separator_ = u"\t";
  std::map<int, std::shared_ptr<UnoListGallery>> galleries_;
};

}  // namespace

long UnoCalls() { return calls; }
double UnoSeconds() { return unoSeconds; }

std::unique_ptr<host::Application> MakeApplication(const Reference<uno::XComponentContext>& context,
                                                   const Reference<frame::XModel>& model,
                                                   std::function<void(const std::string&)> status) {
  return std::make_unique<UnoApplication>(context, model, std::move(status));
}

}  // namespace host_uno
