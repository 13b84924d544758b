// Tables: w:tblPr <-> TableInfo (style, autofit, row alignment), w:tcPr <-> CellInfo
// (preferred width, vertical alignment), and the column grid a table needs.
#pragma once

#include <string>
#include <vector>

#include "docx/props.h"
#include "model/document.h"

namespace docx {

void ReadTableProps(const Originals& tblPr, const model::StyleSheet& styles, model::TableInfo& t);
// `added`: a table the model made, which gets an automatic width as the host writes one.
std::string WriteTableProps(const model::TableInfo& t, const Originals& kept,
                            const model::StyleSheet& styles, bool strict, bool added);

void ReadCellProps(const Originals& tcPr, model::CellInfo& c);
std::string WriteCellProps(const model::CellInfo& c, const Originals& kept);

// Grid columns a cell spans (w:gridSpan) and a row skips before and after its cells.
int GridSpanOf(const Originals& tcPr);
std::pair<int, int> GridSkipOf(const std::string& trPr, const Names& names);

// A w:tblGrid for `columns` columns: widths (twips) where known, the rest of `textWidth`
// shared among the others.
std::string MakeGrid(const std::vector<long>& knownWidths, long textWidth);
// The number of w:gridCol in a kept w:tblGrid.
int GridColumns(const std::string& gridXml, const Names& names);

}  // namespace docx
