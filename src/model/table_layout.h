// Where a table's rows and cells lie in the character stream, worked out from the marks
// around one of its paragraphs: the cost is the table's size, never the document's.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/document.h"

namespace model {

// A mark that belongs to a table: a cell end, a row end, or a paragraph inside a cell.
inline bool IsTableMark(const Mark& m) { return m.kind != MarkKind::Paragraph || m.aux != 0; }

struct TableLayout {
  struct Row {
    uint32_t id = 0;      // index into Doc::rows()
    long firstMark = 0;   // the mark ending the row's first paragraph
    long endMark = 0;     // the row's RowEnd mark
    size_t firstEnd = 0;  // where the row's cells start in `ends`
    size_t cells = 0;     // how many cells the row has
  };
  uint32_t table = 0;  // index into Doc::tables()
  std::vector<Row> rows;
  // The CellEnd mark of every cell, row by row: one block for the whole table, so that making
  // or copying a layout costs two allocations, not one per row.
  std::vector<long> ends;
  long width = 0;  // the most cells any row has

  size_t CellCount(size_t row) const { return rows[row].cells; }
  // The CellEnd mark of a cell.
  long CellEnd(size_t row, size_t col) const { return ends[rows[row].firstEnd + col]; }

  // Where the cell with this id stands (row, column); null when it is not in this table.
  // `near` is where the caller last saw it: checked first, it spares the index, which is
  // made on first use only.
  const std::pair<size_t, size_t>* FindCell(const Story& st, uint32_t id,
                                            std::pair<size_t, size_t> near = {SIZE_MAX,
                                                                              SIZE_MAX}) const;

  long Start(const Story& st) const { return st.ParagraphStart(rows.front().firstMark); }
  long End(const Story& st) const { return st.MarkPosition(rows.back().endMark) + 1; }
  long FirstMark() const { return rows.front().firstMark; }
  long LastMark() const { return rows.back().endMark; }
  // A cell's content, without its end mark.
  std::pair<long, long> CellSpan(const Story& st, size_t row, size_t col) const;
  // The marks of a cell's paragraphs, its end mark included.
  std::pair<long, long> CellMarks(size_t row, size_t col) const;
  // A row from its first character to just past its row end.
  std::pair<long, long> RowSpan(const Story& st, size_t row) const;

 private:
  mutable std::unordered_map<uint32_t, std::pair<size_t, size_t>> cellAt_;  // id -> (row, col)
  mutable bool indexed_ = false;
  mutable std::pair<size_t, size_t> found_;  // the answer FindCell gave from `near`
};

// The table that mark k belongs to; nullopt when k is no table mark or the structure
// around it is broken.
std::optional<TableLayout> LayoutAround(const Doc& doc, long k);

// The table `table` when mark k belongs to it; nullopt otherwise.
std::optional<TableLayout> LayoutOf(const Doc& doc, uint32_t table, long k);

// Every table with a paragraph among the marks [first, last], in document order.
std::vector<TableLayout> LayoutsBetween(const Doc& doc, long first, long last);

}  // namespace model
