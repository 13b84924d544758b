// Markdown pipe tables: the step that takes the tables the reading found, the builder that
// turns one into a host table, and the column fitting.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/reading/reading.h"
#include "convert/routine.h"
#include "host/host.h"
#include "platform/locale.h"

namespace convert {

// The run's table step: every pipe table the reading found becomes a grid-style table.
void ConvertMarkdownTablesToWordTables(host::Document& doc, Context& ctx);

// A column the delimiter row gives no alignment keeps the default one.
constexpr int kNoAlignment = -1;

// Replaces [blockStart, blockEnd) by one host table built from its rows (where they stand
// now: each row's line, cells and escaped pipes); the block's other lines (the delimiter
// row) go. Returns the table, or null when none was built. Faults before the table exists
// are reported here; faults while styling it reach the caller. `alignments` holds the
// delimiter row's choice for each column (host paragraph alignments, kNoAlignment for
// none); a column without one aligns numbers right.
std::shared_ptr<host::Table> ProcessAndConvertTable(host::Document& doc, Context& ctx,
                                                    long blockStart, long blockEnd,
                                                    const std::vector<TableRow>& rows,
                                                    long headerColumns,
                                                    const std::vector<int>& alignments = {});

// Gives each column a preferred width from its longest text, fits the table to its contents
// and centres its rows. A fault in the last step reaches the caller.
void OptimizeTableColumns(host::Table& table, Context& ctx);

// Whether text reads as a number with the given separators: spaces, an optional sign, an
// optional currency sign ("$5", "¥99"), digits with group separators and one decimal
// separator, an optional exponent, an optional percent sign ("43.8%"), spaces.
bool IsNumericText(std::u16string_view text, const platform::NumberSeparators& sep);

// The weighted length of a cell's text: characters, less half the double-byte ones.
long CellWeight(std::u16string_view cellText);
// The preferred width, in points, for a column whose heaviest cell weighs `weight`.
float ColumnWidthForWeight(long weight);

}  // namespace convert
