#include "model/table_layout.h"

namespace model {

namespace {

// The table a RowEnd mark closes a row of; UINT32_MAX when the row id is not known.
uint32_t TableOfRowEnd(const Doc& doc, const Mark& m) {
  if (m.aux >= doc.rows().size()) return UINT32_MAX;
  return doc.rows()[m.aux].table;
}

// The RowEnd closing the row that table mark k sits in, or -1.
long RowEndFrom(const Story& st, long k) {
  long n = st.MarkCount();
  for (long j = k; j < n; ++j) {
    const Mark& m = st.MarkAt(j);
    if (m.kind == MarkKind::RowEnd) return j;
    if (!IsTableMark(m)) return -1;
  }
  return -1;
}

// The first mark of the row whose RowEnd is re: just after the previous row end or the
// last mark outside any table.
long RowFirstMark(const Story& st, long re) {
  long j = re - 1;
  while (j >= 0) {
    const Mark& m = st.MarkAt(j);
    if (m.kind == MarkKind::RowEnd || !IsTableMark(m)) break;
    --j;
  }
  return j + 1;
}

}  // namespace

std::pair<long, long> TableLayout::CellSpan(const Story& st, size_t row, size_t col) const {
  const Row& r = rows[row];
  long start = col == 0 ? st.ParagraphStart(r.firstMark) : st.MarkPosition(CellEnd(row, col - 1)) + 1;
  return {start, st.MarkPosition(CellEnd(row, col))};
}

std::pair<long, long> TableLayout::CellMarks(size_t row, size_t col) const {
  const Row& r = rows[row];
  return {col == 0 ? r.firstMark : CellEnd(row, col - 1) + 1, CellEnd(row, col)};
}

std::pair<long, long> TableLayout::RowSpan(const Story& st, size_t row) const {
  return {st.ParagraphStart(rows[row].firstMark), st.MarkPosition(rows[row].endMark) + 1};
}

// The last layout worked out, for as long as nothing it was made from has changed: a table
// just built is asked for through its range, its cells and its tables several times over
// before its next edit. Every edit of the text counts in EditCount; the mark count and the
// row count stand guard for marks added without one (a loader appending).
struct LayoutMemo {
  const Doc* owner = nullptr;
  uint64_t stamp = 0;
  long marks = 0;
  size_t rowInfos = 0;
  TableLayout layout;

  bool Holds(const Doc& doc, long k) const {
    return owner == &doc && stamp == doc.story().EditCount() && marks == doc.story().MarkCount() &&
           rowInfos == doc.rows().size() && k >= layout.FirstMark() && k <= layout.LastMark();
  }
};

std::optional<TableLayout> LayoutAround(const Doc& doc, long k) {
  const Story& st = doc.story();
  long n = st.MarkCount();
  if (k < 0 || k >= n || !IsTableMark(st.MarkAt(k))) return std::nullopt;
  // Any table mark between a layout's first and last marks leads back to that same layout.
  std::shared_ptr<LayoutMemo>& kept = doc.LayoutMemoSlot();
  if (kept && kept->Holds(doc, k)) return kept->layout;
  long re = RowEndFrom(st, k);
  if (re < 0) return std::nullopt;
  uint32_t table = TableOfRowEnd(doc, st.MarkAt(re));
  if (table == UINT32_MAX) return std::nullopt;

  // Back to the table's first row.
  long first = RowFirstMark(st, re);
  while (first > 0) {
    const Mark& prev = st.MarkAt(first - 1);
    if (prev.kind != MarkKind::RowEnd || TableOfRowEnd(doc, prev) != table) break;
    first = RowFirstMark(st, first - 1);
  }

  TableLayout t;
  t.table = table;
  for (long m = first; m < n && IsTableMark(st.MarkAt(m));) {
    TableLayout::Row row;
    row.firstMark = m;
    row.firstEnd = t.ends.size();
    long j = m;
    for (; j < n; ++j) {
      const Mark& mk = st.MarkAt(j);
      if (mk.kind == MarkKind::RowEnd || !IsTableMark(mk)) break;
      if (mk.kind == MarkKind::CellEnd) t.ends.push_back(j);
    }
    row.cells = t.ends.size() - row.firstEnd;
    if (j >= n || st.MarkAt(j).kind != MarkKind::RowEnd) {
      t.ends.resize(row.firstEnd);
      break;
    }
    if (TableOfRowEnd(doc, st.MarkAt(j)) != table) {
      t.ends.resize(row.firstEnd);
      break;
    }
    row.endMark = j;
    row.id = st.MarkAt(j).aux;
    t.rows.push_back(row);
    m = j + 1;
  }
  if (t.rows.empty()) return std::nullopt;
  for (const auto& row : t.rows) t.width = std::max(t.width, static_cast<long>(row.cells));
  if (!kept) kept = std::make_shared<LayoutMemo>();
  LayoutMemo& memo = *kept;
  memo.owner = &doc;
  memo.stamp = st.EditCount();
  memo.marks = n;
  memo.rowInfos = doc.rows().size();
  memo.layout = t;
  return t;
}

const std::pair<size_t, size_t>* TableLayout::FindCell(const Story& st, uint32_t id,
                                                       std::pair<size_t, size_t> near) const {
  // Cell ids are unique in the document: a cell end at `near` carrying the id is the cell.
  if (near.first < rows.size() && near.second < rows[near.first].cells &&
      st.MarkAt(CellEnd(near.first, near.second)).aux == id) {
    found_ = near;
    return &found_;
  }
  if (!indexed_) {
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].cells; ++c) cellAt_[st.MarkAt(CellEnd(r, c)).aux] = {r, c};
    indexed_ = true;
  }
  auto it = cellAt_.find(id);
  return it == cellAt_.end() ? nullptr : &it->second;
}

std::optional<TableLayout> LayoutOf(const Doc& doc, uint32_t table, long k) {
  const Story& st = doc.story();
  if (k < 0 || k >= st.MarkCount() || !IsTableMark(st.MarkAt(k))) return std::nullopt;
  long re = RowEndFrom(st, k);
  if (re < 0 || TableOfRowEnd(doc, st.MarkAt(re)) != table) return std::nullopt;
  return LayoutAround(doc, re);
}

std::vector<TableLayout> LayoutsBetween(const Doc& doc, long first, long last) {
  std::vector<TableLayout> out;
  const Story& st = doc.story();
  last = std::min(last, st.MarkCount() - 1);
  for (long k = std::max(first, 0L); k <= last;) {
    if (!IsTableMark(st.MarkAt(k))) {
      ++k;
      continue;
    }
    auto t = LayoutAround(doc, k);
    if (!t) {
      ++k;
      continue;
    }
    k = std::max(k, t->LastMark()) + 1;
    out.push_back(std::move(*t));
  }
  return out;
}

}  // namespace model
