// Fitting a table's columns to their content, as the word processor does for a table set to
// fit its contents: each column at least as wide as its longest unbreakable word while the
// page allows, the rest of the text width shared by how much text each column holds.
#pragma once

#include <vector>

#include "model/document.h"

namespace model {

// What a column's text asks for, in twips, cell margins included.
struct ColumnExtent {
  long word = 0;       // the longest run of text no line may be broken in
  long line = 0;       // the longest line, unbroken
  long preferred = 0;  // a width asked for besides (a preferred width set on the column)
};

// Adds the text [start, end) of one cell paragraph to a column's extent. Lines break at
// spaces, tabs and line breaks, after a hyphen between letters, and beside the characters of
// a CJK run longer than a name or term (though never before closing or after opening
// punctuation); a word's width follows its characters' size and weight.
void MeasureCellText(const Doc& doc, long start, long end, ColumnExtent& column);

// The columns' widths, in twips, for a text width of `textWidth` twips: every column as wide
// as its longest line when all fit; else each as wide as its longest word, and what the page
// has left shared by the text each column still has to wrap; else, when even the words do
// not fit, the narrow columns keep their words whole and the widest share what remains.
std::vector<long> FitColumns(const std::vector<ColumnExtent>& columns, long textWidth);

}  // namespace model
