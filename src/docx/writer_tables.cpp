// Tables of the main part: the grid, its rows and cells, and widths fitted to the text.
#include "docx/document_writer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "docx/table_map.h"
#include "model/table_fit.h"

namespace docx {

namespace {

// An index past the end gives an empty string, so a table, row or cell with no entry in the source
// lists simply adds nothing. The static string keeps the returned reference valid.
const std::string& At(const std::vector<std::string>& v, size_t i) {
  static const std::string kEmpty;
  return i < v.size() ? v[i] : kEmpty;
}

}  // namespace

// Returns the column count of the widest row and fills widths from cells that cover one column, in
// twentieths of preferredWidth's unit. A row that skips 1, has cells spanning 2 and 1, then skips
// 1 counts 5 columns; only index 3 can receive a width.
size_t DocumentWriter::GridWidths(const std::vector<RowW>& rows, std::vector<long>* widths) {
  size_t columns = 0;
  for (const auto& r : rows) {
    const std::string& trPr = r.row < doc_.rows().size() ? doc_.rows()[r.row].trPr : "";
    auto [before, after] = GridSkipOf(trPr, names_);
    size_t col = static_cast<size_t>(before);
    for (const auto& c : r.cells) {
      const model::CellInfo* ci = c.cell < doc_.cells().size() ? &doc_.cells()[c.cell] : nullptr;
      int span = 1;
      // The plain text search spares parsing the markup of cells that have no span.
      if (ci && ci->extraTcPr.find("gridSpan") != std::string::npos) {
        Originals o(names_);
        o.FromMarkup(ci->extraTcPr);
        span = GridSpanOf(o);
      }
      if (widths->size() < col + static_cast<size_t>(span))
        widths->resize(col + static_cast<size_t>(span), 0);
      if (span == 1 && ci && ci->preferredWidth && *ci->preferredWidth > 0)
        (*widths)[col] = std::max((*widths)[col], std::lround(*ci->preferredWidth * 20));
      col += static_cast<size_t>(span);
    }
    col += static_cast<size_t>(after);
    columns = std::max(columns, col);
  }
  return columns;
}

void DocumentWriter::Table(uint32_t t, std::vector<RowW>& rows) {
  static const model::TableInfo kNoTable;
  const model::TableInfo& info = t < doc_.tables().size() ? doc_.tables()[t] : kNoTable;
  // The grid: as wide as the widest row, in columns.
  std::vector<long> widths;
  size_t columns = GridWidths(rows, &widths);
  // Columns skipped at the end of a row are counted but get no entry in GridWidths, so they are
  // filled up with 0 here.
  if (widths.size() < columns) widths.resize(columns, 0);
  std::vector<long> fitted = info.fitToContent ? FittedWidths(rows, columns) : std::vector<long>();
  // Fitted widths win over the stored grid. Without them the stored grid is kept as long as its
  // column count still matches the rows, and is rebuilt from the cell widths if not.
  std::string grid = info.gridXml;
  if (!fitted.empty())
    grid = MakeGrid(fitted, TextWidth());
  else if (grid.empty() || static_cast<size_t>(GridColumns(grid, names_)) != columns)
    grid = MakeGrid(widths, TextWidth());

  for (size_t ri = 0; ri < rows.size(); ++ri) {
    RowW& r = rows[ri];
    // The start tags of the table and of each row are written from inside the cell loop, so a row
    // without cells is given one to make that loop run.
    if (r.cells.empty()) r.cells.push_back(CellW{});
    for (size_t ci = 0; ci < r.cells.size(); ++ci) {
      CellW& c = r.cells[ci];
      // Markup kept before a cell's first paragraph may belong further out: group 0 goes before
      // the table, 1 before the row, 2 before the cell. Where a later row or cell opens no such
      // outer element, its group goes out at the nearest place before it. Group 3 is left for
      // Paragraph.
      Kepts first = c.paras.empty() ? Kepts{} : KeptOf(c.paras.front());
      if (ri == 0 && ci == 0) {
        EmitKept(first, "0");
        Put("<w:tbl", At(src_.tableAttrs, t), ">", At(src_.tableHead, t));
        Originals kept(names_);
        kept.FromMarkup(info.extraTblPr);
        bool added = t >= src_.tableAttrs.size();
        Put("<w:tblPr>", WriteTableProps(info, kept, doc_.styles(), src_.strict, added),
            "</w:tblPr>");
        out_ += grid;
        EmitKept(first, "1");
      } else if (ci == 0) {
        EmitKept(first, "01");
      } else {
        EmitKept(first, "012");
      }
      if (ci == 0) {
        const model::RowInfo* ri2 = r.row < doc_.rows().size() ? &doc_.rows()[r.row] : nullptr;
        Put("<w:tr", ri2 ? std::string_view(ri2->extraAttrs) : std::string_view(), ">");
        if (ri2) out_ += ri2->trPr;
        EmitKept(first, "2");
      }
      // Cell moves from first, so the groups above must be written before this call.
      Cell(c, first, fitted, ci);
    }
    out_ += At(src_.rowTail, r.row);
    out_ += "</w:tr>";
  }
  out_ += At(src_.tableTail, t);
  out_ += "</w:tbl>";
}

void DocumentWriter::Cell(const CellW& c, Kepts& first, const std::vector<long>& fitted,
                          size_t column) {
  Put("<w:tc", At(src_.cellAttrs, c.cell), ">");
  if (c.cell < doc_.cells().size()) {
    const std::string* tcPr = nullptr;
    if (fitted.empty()) {
      tcPr = &CellProps(doc_.cells()[c.cell]);
    } else {
      // The width is changed on a copy, leaving the document's cell as it was. The index in the
      // row serves as the grid column because FittedWidths gives up on spans and skipped columns.
      model::CellInfo fit = doc_.cells()[c.cell];
      fit.preferredWidth = static_cast<float>(fitted[column]) / 20;
      tcPr = &CellProps(fit);
    }
    if (!tcPr->empty()) Put("<w:tcPr>", *tcPr, "</w:tcPr>");
  }
  // A table cell must contain a paragraph, so an empty one gets an empty paragraph.
  if (c.paras.empty()) out_ += "<w:p/>";
  for (size_t pi = 0; pi < c.paras.size(); ++pi) {
    // The first paragraph's kept markup is handed over with its done flags; fetching it again
    // would write the groups already sent out a second time.
    Kepts k = pi == 0 ? std::move(first) : KeptOf(c.paras[pi]);
    Paragraph(c.paras[pi], k);
  }
  out_ += At(src_.cellTail, c.cell);
  out_ += "</w:tc>";
}

// An empty result means the table is not fitted and the caller uses its other grid sources. Any
// skipped column or span causes that, since the measuring takes cell j of a row to be column j.
// Each column gathers the extents of all its cells' paragraphs.
std::vector<long> DocumentWriter::FittedWidths(const std::vector<RowW>& rows, size_t columns) {
  std::vector<model::ColumnExtent> extents(columns);
  const model::Story& st = doc_.story();
  for (const RowW& r : rows) {
    const std::string& trPr = r.row < doc_.rows().size() ? doc_.rows()[r.row].trPr : "";
    if (GridSkipOf(trPr, names_) != std::pair{0, 0}) return {};
    for (size_t j = 0; j < r.cells.size(); ++j) {
      const CellW& c = r.cells[j];
      const model::CellInfo* ci = c.cell < doc_.cells().size() ? &doc_.cells()[c.cell] : nullptr;
      if (j >= columns || (ci && ci->extraTcPr.find("gridSpan") != std::string::npos)) return {};
      if (ci && ci->preferredWidth)
        extents[j].preferred =
            std::max(extents[j].preferred, std::lround(*ci->preferredWidth * 20));
      for (long k : c.paras)
        model::MeasureCellText(doc_, st.ParagraphStart(k), st.MarkPosition(k), extents[j]);
    }
  }
  return model::FitColumns(extents, TextWidth());
}

// For a cell with extra markup the result sits in cellOut_, which the next such call overwrites,
// so use it before asking again. Plain cells are cached by width and alignment.
const std::string& DocumentWriter::CellProps(const model::CellInfo& cell) {
  if (!cell.extraTcPr.empty()) {
    Originals kept(names_);
    kept.FromMarkup(cell.extraTcPr);
    cellOut_ = WriteCellProps(cell, kept);
    return cellOut_;
  }
  // The width is compared by its 32 float bits. An absent width uses 2 to the power 32, which no
  // 32-bit pattern can equal, so it never shares an entry with a real width.
  std::pair<uint64_t, int> key{
      cell.preferredWidth ? std::bit_cast<uint32_t>(*cell.preferredWidth) : uint64_t{1} << 32,
      cell.verticalAlignment.value_or(INT_MIN)};
  auto it = plainCells_.find(key);
  if (it != plainCells_.end()) return it->second;
  Originals none(names_);
  return plainCells_.emplace(key, WriteCellProps(cell, none)).first->second;
}

}  // namespace docx
