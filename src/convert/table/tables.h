// Markdown pipe tables: the driver that finds table blocks paragraph by paragraph, the
// builder that turns one block into a host table, and the column fitting.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/routine.h"
#include "host/host.h"
#include "platform/locale.h"

namespace convert {

// The run's table step: every block of table lines becomes a grid-style table.
void ConvertMarkdownTablesToWordTables(host::Document& doc, Context& ctx);

// True for a table line's text (spaces and tabs already removed) whose every item is dashes
// or equals signs, with a colon at either end ("|:---|--:|", "|===|"): the shape of the row
// under a table's header, which is dropped rather than collected.
bool IsSeparatorLine(std::u16string_view text);

// A column the alignment row gives no alignment keeps the default one.
constexpr int kNoAlignment = -1;
// The alignment the row under the header gives each column: ":---" left, ":---:" centre,
// "---:" right (host paragraph alignments), kNoAlignment for a bare "---".
std::vector<int> ColumnAlignments(std::u16string_view separatorLine);

// Whether the character at i is escaped: an odd number of backslashes stands before it.
bool EscapedAt(std::u16string_view text, size_t i);

// Replaces [blockStart, blockEnd) by one host table built from the block's lines (each
// ending with its paragraph mark). Returns the table, or null when none was built. Faults
// before the table exists are reported here; faults while styling it reach the caller.
// `alignments` holds the alignment row's choice for each column (ColumnAlignments); a
// column without one aligns numbers right.
std::shared_ptr<host::Table> ProcessAndConvertTable(host::Document& doc, Context& ctx,
                                                    long blockStart, long blockEnd,
                                                    const std::vector<std::u16string>& rowTexts,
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
