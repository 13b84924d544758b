// The structure both sides of a GFM conformance check are read into: what cmark-gfm's HTML
// for an example says the document should hold (gfm_html.h), and what the document holds
// after a whole run (gfm_document.h). Blocks in order, each with its kind, its quote depth,
// the list item it begins, and its text with the look of every character.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gfm {

struct Style {
  bool bold = false, italic = false, strike = false, code = false;
  bool linked = false;  // a link, whose address may be empty
  std::string link;     // its address, percent-decoded (see LinkAddress)
  std::string tip;      // its title
  bool operator==(const Style&) const = default;
};

enum class PieceKind {
  Text,     // characters in one style
  Picture,  // a picture the document holds (and, expected, one it should hold)
  Image,    // expected: an <img>, until SettleImages decides what the document should hold
  Markup,   // expected: a picture's markup left as typed, its address reported
};

struct Piece {
  PieceKind kind = PieceKind::Text;
  std::string text;  // UTF-8
  Style style;
  std::string src, alt, title;  // Image, Markup
};
using Pieces = std::vector<Piece>;

// Adds text to the end, joined to the last piece when that has the same style, so that two
// readings of the same characters give the same pieces.
void AppendText(Pieces& pieces, std::string_view text, const Style& style);

enum class Kind { Paragraph, Heading, Code, Rule, Table };

// The list item a block begins.
struct Item {
  bool ordered = false;
  bool task = false;  // its text begins with the task box (see TaskBox)
  int level = 1;      // 1 for a list at the top, 2 for one inside an item of it, ...
  long number = 0;    // ordered: the number shown
};

enum class Align { Left, Center, Right };

struct Cell {
  Pieces pieces;
  Align align = Align::Left;
};

struct Block {
  Kind kind = Kind::Paragraph;
  int heading = 0;  // Heading: 1 to 6
  int quote = 0;    // how many quotes it stands in
  std::optional<Item> item;
  Pieces pieces;                        // Paragraph, Heading
  std::vector<std::string> lines;       // Code: the block's lines (the document's: one)
  std::string info;                     // Code, expected: the language cmark-gfm names
  std::vector<std::vector<Cell>> rows;  // Table
};
using Blocks = std::vector<Block>;

// The converter's own outputs for what HTML writes as markup.
inline constexpr std::string_view kRuleChar = "\u2500";  // a rule is a paragraph of these
// A task item's box, in place of its checkbox: "■ " done, "□ " open.
inline std::string TaskBox(bool checked) { return checked ? "\u25A0" : "\u25A1"; }

// A link address as compared: %XX escapes decoded. cmark-gfm percent-encodes what a
// document keeps as typed ("/föö" is "/f%C3%B6%C3%B6" in its HTML), and both name the same
// place.
std::string LinkAddress(std::string_view address);

// One line for a block, one line a block for a list of them: kind first, then the text
// with its look in the fixture dump's tags ({b}, {i}, {s}, {code}, {a=address|tip}).
std::string Describe(const Block& block);
std::string Describe(const Blocks& blocks);
std::string Describe(const Pieces& pieces);

// Decides, for each <img> expected, which of the picture steps' two outcomes the document
// should show. The steps embed a picture they can read in place of its markup, its title
// (else its alternative text) in a paragraph of its own before it; one they cannot read
// keeps its markup as typed and is named in the report the step ends with. So an image
// whose address `reported` names is expected as its markup, left as typed; any other as a
// picture, with the caption paragraph. A picture that is neither embedded nor reported
// then fails as it should.
void SettleImages(Blocks& expected, std::vector<std::string> reported);

// The first difference between the blocks expected and those the document holds, as one
// line ("block 2: expected code block, got paragraph"); empty when they agree.
std::string FirstDifference(const Blocks& expected, const Blocks& actual);

}  // namespace gfm
