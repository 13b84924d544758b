// Tables: converting text to a table, the table's rows, columns and cells, and the tables
// and cells a range touches.
//
// How the model lays a table out (its choices where the word processor leaves room):
// - A table is a run of rows; a row is its cells' paragraphs, each cell ending in a CellEnd
//   mark, then one RowEnd mark. All of them read as CR in the text, so a row's text carries
//   one CR per cell plus one for the row end: an empty one-cell row reads as two characters,
//   and a row holding any text, or more than one cell, reads as more.
// - A cell's range is its content without its end mark, so "12" in a cell reads as "12".
// - ConvertToTable converts the paragraphs the range touches, as the word processor does.
//   Rows end at each line break (11) and at each paragraph mark; a paragraph mark that ends
//   the converted text closes the last row, so text that ends in a line break gives one more,
//   empty, row. The document's last paragraph mark is never taken: it stays as the paragraph
//   after the table. Cells end at each separator. The grid is as wide as its widest row and
//   short rows are padded with empty cells; NumColumns and NumRows neither drop nor add
//   cells, so no text is ever lost. The characters keep their formatting.
// - A table fitted to its contents (AutoFitBehavior 1) has its column widths worked out when
//   it is written, from the text it holds then (model/table_fit.h): the conversions that
//   run after the table step change what its cells show.
// - A table object finds its table again from a live anchor at the table's first
//   character, so each call costs the table's size, not the document's.
#include <algorithm>
#include <optional>

#include "host/text.h"
#include "model/host_impl.h"
#include "model/pool.h"
#include "model/table_layout.h"

namespace model {

namespace {

host::Error NoSuchMember() { return host::Error("请求的集合成员不存在。"); }
host::Error Deleted() { return host::Error("对象已被删除。"); }
host::Error OutOfRange() { return host::Error("值超出范围。"); }

class TableImpl : public host::Table, public std::enable_shared_from_this<TableImpl> {
 public:
  TableImpl(std::shared_ptr<Doc> doc, TableLayout layout)
      : doc_(std::move(doc)), id_(layout.table), layout_(std::move(layout)) {
    Story& st = doc_->MutableStory();
    stamp_ = st.EditCount();
    hint_ = {layout_.Start(st), layout_.End(st)};
    st.Register(&hint_);
  }
  ~TableImpl() override { doc_->MutableStory().Unregister(&hint_); }

  // The table's layout now; raises when the table is gone.
  const TableLayout& Layout() {
    const Story& st = doc_->story();
    if (stamp_ == st.EditCount()) return layout_;
    std::optional<TableLayout> t;
    if (hint_.start < st.Length()) t = LayoutOf(*doc_, id_, st.MarkIndexAtOrAfter(hint_.start));
    if (!t) {
      // The anchor lost the table (text around it was rewritten): look for any of its rows.
      for (long k = 0; k < st.MarkCount() && !t; ++k) {
        const Mark& m = st.MarkAt(k);
        if (m.kind == MarkKind::RowEnd && m.aux < doc_->rows().size() &&
            doc_->rows()[m.aux].table == id_)
          t = LayoutAround(*doc_, k);
      }
    }
    if (!t) throw Deleted();
    layout_ = std::move(*t);
    stamp_ = st.EditCount();
    hint_ = {layout_.Start(st), layout_.End(st)};
    return layout_;
  }
  Doc& doc() { return *doc_; }
  const std::shared_ptr<Doc>& docPtr() { return doc_; }
  const TableInfo& Info() { return doc_->tables().at(id_); }
  template <typename F>
  void EditInfo(F&& edit) {
    doc_->EditTable(id_, std::forward<F>(edit));
  }
  uint32_t CellId(const TableLayout& t, size_t row, size_t col) {
    return doc_->story().MarkAt(t.CellEnd(row, col)).aux;
  }

  std::shared_ptr<host::Rows> Rows() override;
  std::shared_ptr<host::Columns> Columns() override;
  std::shared_ptr<host::Cell> Cell(long row, long column) override;
  std::shared_ptr<host::Range> Range() override {
    const TableLayout& t = Layout();
    return MakeRange(doc_, t.Start(doc_->story()), t.End(doc_->story()));
  }
  void SetStyle(const host::Text& name) override {
    const TableLayout& t = Layout();
    auto idx = doc_->ResolveStyle(host::Utf8(name));
    if (!idx) throw NoSuchMember();
    switch (doc_->styles().At(*idx).type) {
      case StyleType::Table:
        EditInfo([&](TableInfo& info) { info.style = *idx; });
        break;
      case StyleType::Paragraph: {
        uint32_t s = *idx;
        doc_->EditParas(t.Start(doc_->story()), t.End(doc_->story()),
                        [&](ParaFormat& f) { f.style = s; });
        break;
      }
      default:
        throw OutOfRange();
    }
  }
  bool AllowAutoFit() override {
    Layout();
    return Info().allowAutoFit;
  }
  void SetAllowAutoFit(bool v) override {
    Layout();
    EditInfo([&](TableInfo& info) { info.allowAutoFit = v; });
  }
  void AutoFitBehavior(int behavior) override {
    Layout();
    EditInfo([&](TableInfo& info) {
      switch (behavior) {
        case 0:  // fixed column widths
          info.allowAutoFit = false;
          info.autoFitContent = false;
          info.fitToContent = false;
          break;
        case host::wdAutoFitContent:
          info.allowAutoFit = true;
          info.autoFitContent = true;
          info.fitToContent = true;
          break;
        case 2:  // fit the window
          info.allowAutoFit = true;
          info.autoFitContent = false;
          info.fitToContent = false;
          break;
        default:
          throw OutOfRange();
      }
    });
  }

 private:
  std::shared_ptr<Doc> doc_;
  uint32_t id_;
  Anchor hint_;
  TableLayout layout_;
  uint64_t stamp_ = 0;
};

class CellImpl : public host::Cell {
 public:
  CellImpl(std::shared_ptr<TableImpl> t, uint32_t id, std::pair<size_t, size_t> at)
      : t_(std::move(t)), id_(id), at_(at) {}
  std::shared_ptr<host::Range> Range() override {
    auto [s, e] = Span();
    // The content; its text ends with the end mark as the host reads it (CR BEL), while the
    // range itself stops before the mark, so that text written through it stays in the cell.
    auto r = MakeRange(t_->docPtr(), s, e);
    r->cellRange = true;
    return r;
  }
  // What Range() then GetText() give, with no range: the content, then CR BEL for the mark.
  void ReadText(host::Text& out) override {
    auto [s, e] = Span();
    out.clear();
    t_->doc().story().AppendText(s, e, out);
    out += u"\r\a";
  }
  int VerticalAlignment() override { return Info().verticalAlignment.value_or(0); }
  void SetVerticalAlignment(int v) override {
    if (v < 0 || v > 3 || v == 2) throw OutOfRange();
    Locate();  // a deleted cell raises
    t_->doc().EditCell(id_, [&](CellInfo& c) { c.verticalAlignment = v; });
  }

 private:
  // Where the cell stands now, found from where it was last seen; a deleted cell raises.
  std::pair<size_t, size_t> Locate() {
    const auto* at = t_->Layout().FindCell(t_->doc().story(), id_, at_);
    if (!at) throw Deleted();
    return at_ = *at;
  }
  // The cell's content, its end mark left out.
  std::pair<long, long> Span() {
    auto [row, col] = Locate();
    return t_->Layout().CellSpan(t_->doc().story(), row, col);
  }
  const CellInfo& Info() {
    Locate();
    return t_->doc().cells().at(id_);
  }
  std::shared_ptr<TableImpl> t_;
  uint32_t id_;
  std::pair<size_t, size_t> at_;  // (row, column) where the cell was last seen
};

struct CellRef {
  std::shared_ptr<TableImpl> table;
  uint32_t id;
  std::pair<size_t, size_t> at;  // (row, column) when the list was made
};

class CellsImpl : public host::Cells {
 public:
  explicit CellsImpl(std::vector<CellRef> cells) : cells_(std::move(cells)) {}
  long Count() override { return static_cast<long>(cells_.size()); }
  std::shared_ptr<host::Cell> Item(long index) override {
    if (index < 1 || index > Count()) throw NoSuchMember();
    const CellRef& c = cells_[static_cast<size_t>(index - 1)];
    return MakePooled<CellImpl>(c.table, c.id, c.at);
  }
  // Each cell as Cell.SetVerticalAlignment sets it, without a cell object per cell.
  void SetVerticalAlignment(int v) override {
    for (const CellRef& c : cells_) {
      if (v < 0 || v > 3 || v == 2) throw OutOfRange();
      if (!c.table->Layout().FindCell(c.table->doc().story(), c.id, c.at)) throw Deleted();
      c.table->doc().EditCell(c.id, [&](CellInfo& info) { info.verticalAlignment = v; });
    }
  }

 private:
  std::vector<CellRef> cells_;
};

class RowImpl : public host::Row {
 public:
  RowImpl(std::shared_ptr<TableImpl> t, uint32_t id, size_t index)
      : t_(std::move(t)), id_(id), index_(index) {}
  std::shared_ptr<host::Range> Range() override {
    auto [s, e] = Span();
    return MakeRange(t_->docPtr(), s, e);
  }
  // Removes the row's text and marks; deleting a table's only row removes the table.
  void Delete() override {
    auto [s, e] = Span();
    t_->doc().MutableStory().Erase(s, e);
  }

 private:
  std::pair<long, long> Span() {
    const TableLayout& t = t_->Layout();
    if (index_ >= t.rows.size() || t.rows[index_].id != id_) {
      auto it = std::find_if(t.rows.begin(), t.rows.end(),
                             [&](const TableLayout::Row& r) { return r.id == id_; });
      if (it == t.rows.end()) throw Deleted();
      index_ = static_cast<size_t>(it - t.rows.begin());
    }
    return t.RowSpan(t_->doc().story(), index_);
  }
  std::shared_ptr<TableImpl> t_;
  uint32_t id_;
  size_t index_;
};

class RowsImpl : public host::Rows {
 public:
  explicit RowsImpl(std::shared_ptr<TableImpl> t) : t_(std::move(t)) {}
  long Count() override { return static_cast<long>(t_->Layout().rows.size()); }
  std::shared_ptr<host::Row> Item(long index) override {
    const TableLayout& t = t_->Layout();
    if (index < 1 || index > static_cast<long>(t.rows.size())) throw NoSuchMember();
    size_t i = static_cast<size_t>(index - 1);
    return MakePooled<RowImpl>(t_, t.rows[i].id, i);
  }
  int Alignment() override {
    t_->Layout();
    return t_->Info().rowAlignment.value_or(0);
  }
  void SetAlignment(int v) override {
    t_->Layout();
    if (v < 0 || v > 2) throw OutOfRange();
    t_->EditInfo([&](TableInfo& info) { info.rowAlignment = v; });
  }

 private:
  std::shared_ptr<TableImpl> t_;
};

class ColumnImpl : public host::Column {
 public:
  ColumnImpl(std::shared_ptr<TableImpl> t, size_t index) : t_(std::move(t)), index_(index) {}
  std::shared_ptr<host::Cells> Cells() override {
    std::vector<CellRef> refs;
    refs.reserve(t_->Layout().rows.size());
    ForEachCell([&](uint32_t id, size_t r) { refs.push_back({t_, id, {r, index_}}); });
    return MakePooled<CellsImpl>(std::move(refs));
  }
  float PreferredWidth() override {
    std::optional<float> first;
    ForEachCell([&](uint32_t id, size_t) {
      const auto& w = t_->doc().cells().at(id).preferredWidth;
      if (w && !first) first = *w;
    });
    return first.value_or(0);
  }
  void SetPreferredWidth(float points) override {
    if (!(points >= 0) || points > 1584) throw OutOfRange();  // at most 22 inches
    ForEachCell([&](uint32_t id, size_t) {
      t_->doc().EditCell(id, [&](CellInfo& c) { c.preferredWidth = points; });
    });
  }

 private:
  // Calls f(cell id, row) for the column's cells, top to bottom; rows too short to reach the
  // column have none.
  template <typename F>
  void ForEachCell(F&& f) {
    const TableLayout& t = t_->Layout();
    if (static_cast<long>(index_) >= t.width) throw Deleted();
    for (size_t r = 0; r < t.rows.size(); ++r)
      if (index_ < t.CellCount(r)) f(t_->CellId(t, r, index_), r);
  }
  std::shared_ptr<TableImpl> t_;
  size_t index_;
};

class ColumnsImpl : public host::Columns {
 public:
  explicit ColumnsImpl(std::shared_ptr<TableImpl> t) : t_(std::move(t)) {}
  long Count() override { return t_->Layout().width; }
  std::shared_ptr<host::Column> Item(long index) override {
    if (index < 1 || index > Count()) throw NoSuchMember();
    return MakePooled<ColumnImpl>(t_, static_cast<size_t>(index - 1));
  }

 private:
  std::shared_ptr<TableImpl> t_;
};

std::shared_ptr<host::Rows> TableImpl::Rows() {
  Layout();
  return MakePooled<RowsImpl>(shared_from_this());
}
std::shared_ptr<host::Columns> TableImpl::Columns() {
  Layout();
  return MakePooled<ColumnsImpl>(shared_from_this());
}
std::shared_ptr<host::Cell> TableImpl::Cell(long row, long column) {
  const TableLayout& t = Layout();
  if (row < 1 || row > static_cast<long>(t.rows.size())) throw NoSuchMember();
  size_t r = static_cast<size_t>(row - 1);
  if (column < 1 || column > static_cast<long>(t.CellCount(r))) throw NoSuchMember();
  size_t c = static_cast<size_t>(column - 1);
  return MakePooled<CellImpl>(shared_from_this(), CellId(t, r, c), std::pair{r, c});
}

// The tables that the paragraphs of a range (or the whole document) touch, found afresh
// whenever the document has been edited since the last look.
class TablesImpl : public host::Tables {
 public:
  TablesImpl(std::shared_ptr<Doc> d, std::shared_ptr<RangeImpl> within)
      : doc_(std::move(d)), within_(std::move(within)) {}
  long Count() override { return static_cast<long>(List().size()); }
  std::shared_ptr<host::Table> Item(long index) override {
    const auto& list = List();
    if (index < 1 || index > static_cast<long>(list.size())) throw NoSuchMember();
    return MakePooled<TableImpl>(doc_, list[static_cast<size_t>(index - 1)]);
  }

 private:
  const std::vector<TableLayout>& List() {
    long s = within_ ? within_->Start() : -1, e = within_ ? within_->End() : -1;
    uint64_t stamp = doc_->story().EditCount();
    if (cached_ && stamp == stamp_ && s == start_ && e == end_) return list_;
    auto [first, last] = within_ ? doc_->ParagraphSpan(s, e)
                                 : std::pair<long, long>{0, doc_->story().MarkCount() - 1};
    list_ = LayoutsBetween(*doc_, first, last);
    cached_ = true;
    stamp_ = stamp;
    start_ = s;
    end_ = e;
    return list_;
  }
  std::shared_ptr<Doc> doc_;
  std::shared_ptr<RangeImpl> within_;
  std::vector<TableLayout> list_;
  bool cached_ = false;
  uint64_t stamp_ = 0;
  long start_ = 0, end_ = 0;
};

// The separator character that ConvertToTable's Separator argument, or the application's
// default, names.
char16_t SeparatorFor(const host::ConvertToTableArgs& args, Application* app) {
  if (args.Separator) {
    int v = *args.Separator;
    switch (v) {
      case 0:
        throw host::Error("不支持按段落分隔转换表格。");
      case 1:
        return u'\t';
      case 2:
      case 3:
        return u',';
      default:
        break;
    }
    if (v < 0 || v > 0xFFFF || v == host::kLineBreak || v == host::kParagraphMark ||
        (v >= 0xD800 && v <= 0xDFFF))
      throw OutOfRange();
    return static_cast<char16_t>(v);
  }
  host::Text def = app ? app->DefaultTableSeparator() : host::Text();
  if (def.empty() || def[0] == host::kLineBreak || def[0] == host::kParagraphMark) return u'\t';
  return def[0];
}

// One row of a table made from text: a paragraph, or a line of one ended by a line break.
struct TableLine {
  enum class End { None, Break, Mark };
  long start = 0, end = 0;  // [start, end): the row's text; end is where its ending stands
  End ending = End::None;
  std::vector<long> seps;
  uint32_t para = 0;  // the paragraph format its cells take
};

// The rows that paragraphs first..last make, cut at line breaks and paragraph marks, with the
// separators in each. The document's last paragraph mark stays, as the paragraph after the
// table: a last row that ends there has no ending of its own.
std::vector<TableLine> TableLines(const Story& st, long first, long last, char16_t sep) {
  using End = TableLine::End;
  bool keepLastMark = last == st.MarkCount() - 1;
  long ps = st.ParagraphStart(first);
  long pe = st.MarkPosition(last);
  std::vector<TableLine> lines;
  std::u16string text = st.GetText(ps, pe);
  long mark = first;
  TableLine cur;
  cur.start = ps;
  for (long i = ps; i < pe; ++i) {
    char16_t c = text[static_cast<size_t>(i - ps)];
    if (c == sep) {
      cur.seps.push_back(i);
    } else if (c == host::kLineBreak || c == host::kParagraphMark) {
      cur.end = i;
      cur.ending = c == host::kLineBreak ? End::Break : End::Mark;
      cur.para = st.MarkAt(mark).para;
      lines.push_back(std::move(cur));
      if (c == host::kParagraphMark) ++mark;
      cur = TableLine{};
      cur.start = i + 1;
    }
  }
  cur.end = pe;
  cur.ending = keepLastMark ? End::None : End::Mark;
  cur.para = st.MarkAt(mark).para;
  lines.push_back(std::move(cur));
  return lines;
}

// The content kept before paragraphs first..last, taken off them.
std::vector<uint32_t> TakeKeptBefore(Story& st, long first, long last) {
  std::vector<uint32_t> before;
  for (long k = first; k <= last; ++k) {
    Mark& m = st.MarkAt(k);
    if (m.before) before.push_back(m.before);
    m.before = 0;
  }
  return before;
}

// Turns separators and line ends into marks in place, `width` cells and a row end a row,
// from the end back so that the positions still to come stay valid; the characters between
// keep their formatting.
void SplitIntoCells(Story& st, const std::vector<TableLine>& lines, long width) {
  using End = TableLine::End;
  for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
    long pad = width - (static_cast<long>(l->seps.size()) + 1);
    long at = l->end;
    uint32_t fmt = st.FormatAt(at);
    switch (l->ending) {
      case End::None:
        st.Replace(at, at, std::u16string(static_cast<size_t>(pad + 2), u'\r'), fmt);
        break;
      case End::Break:
        st.Replace(at, at + 1, std::u16string(static_cast<size_t>(pad + 2), u'\r'), fmt);
        break;
      case End::Mark:  // the paragraph mark itself ends the last cell
        st.Replace(at + 1, at + 1, std::u16string(static_cast<size_t>(pad + 1), u'\r'), fmt);
        break;
    }
    for (auto s = l->seps.rbegin(); s != l->seps.rend(); ++s)
      st.Replace(*s, *s + 1, u"\r", st.FormatAt(*s));
  }
}

// Makes the marks from paragraph `first` on the cell and row ends of a new table of `lines`,
// `width` cells a row.
void MarkTable(Doc& d, long first, const std::vector<TableLine>& lines, long width, bool fit) {
  Story& st = d.MutableStory();
  TableInfo info;
  if (fit) info.autoFitContent = info.fitToContent = true;
  uint32_t tableId = d.AddTable(std::move(info));
  long k = first;
  for (const TableLine& l : lines) {
    for (long c = 0; c <= width; ++c) {
      Mark& m = st.MarkAt(k++);
      m.para = l.para;
      m.before = 0;
      if (c < width) {
        m.kind = MarkKind::CellEnd;
        m.aux = d.AddCell({});
      } else {
        m.kind = MarkKind::RowEnd;
        m.aux = d.AddRow(RowInfo{tableId, {}, {}});
      }
    }
  }
}

}  // namespace

std::shared_ptr<host::Tables> RangeImpl::Tables() {
  return MakePooled<TablesImpl>(doc_, shared_from_this());
}

std::shared_ptr<host::Tables> DocumentHost::Tables() {
  return MakePooled<TablesImpl>(doc_, nullptr);
}

std::shared_ptr<host::Cells> RangeImpl::Cells() {
  auto [first, last] = doc_->ParagraphSpan(anchor_.start, anchor_.end);
  std::vector<CellRef> refs;
  for (auto& layout : LayoutsBetween(*doc_, first, last)) {
    auto table = MakePooled<TableImpl>(doc_, std::move(layout));
    const TableLayout& t = table->Layout();
    refs.reserve(refs.size() + t.ends.size());
    for (size_t r = 0; r < t.rows.size(); ++r) {
      for (size_t c = 0; c < t.CellCount(r); ++c) {
        auto [a, b] = t.CellMarks(r, c);
        if (b >= first && a <= last) refs.push_back({table, table->CellId(t, r, c), {r, c}});
      }
    }
  }
  return MakePooled<CellsImpl>(std::move(refs));
}

std::shared_ptr<host::Table> RangeImpl::ConvertToTable(const host::ConvertToTableArgs& args) {
  Doc& d = *doc_;
  Story& st = d.MutableStory();
  char16_t sep = SeparatorFor(args, d.app());
  auto [first, last] = d.ParagraphSpan(anchor_.start, anchor_.end);
  if (first > last) throw host::Error("此区域没有可转换为表格的段落。");
  for (long k = first; k <= last; ++k)
    if (IsTableMark(st.MarkAt(k))) throw host::Error("表格中的文本不能再转换为表格。");

  std::vector<TableLine> lines = TableLines(st, first, last, sep);
  long width = 0;
  for (const TableLine& l : lines) width = std::max(width, static_cast<long>(l.seps.size()) + 1);
  // Content kept before the converted paragraphs goes before the table.
  std::vector<uint32_t> before = TakeKeptBefore(st, first, last);
  SplitIntoCells(st, lines, width);
  bool fit = args.AutoFitBehavior && *args.AutoFitBehavior == host::wdAutoFitContent;
  MarkTable(d, first, lines, width, fit);
  if (!before.empty()) {
    uint32_t id = before.front();
    if (before.size() > 1) {
      std::string all;
      for (uint32_t b : before) all += d.blobs().Get(b);
      id = d.AddBlob(std::move(all));
    }
    st.MarkAt(first).before = id;
  }
  st.NoteMarksChanged();

  auto layout = LayoutAround(d, first);
  if (!layout) throw host::Error("无法转换为表格。");
  Set(layout->Start(st), layout->End(st));
  return MakePooled<TableImpl>(doc_, std::move(*layout));
}

}  // namespace model
