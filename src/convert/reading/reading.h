// The document's Markdown as a GFM renderer reads it: one reading by md4c when the run
// starts, giving every construct the steps convert with the places of its markers and of
// its content, and an edit trail that says where those places stand after later edits.
// Steps take their constructs from here; none looks for its markup in the text itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/literal.h"
#include "convert/reading/edit_trail.h"
#include "convert/routine.h"
#include "host/host.h"

namespace convert {

// A code block: fenced (``` or ~~~, closed or running to the end of what holds it) or
// indented by four spaces.
struct CodeBlock {
  Span whole;               // first fence character (or first line) to the block's end
  Span open, close;         // the fence lines' fences; close is empty when none closes it
  Span info;                // the opening fence's info string (its language)
  std::u16string infoText;  // the info string as read: escapes gone, references decoded
  std::vector<Span> lines;  // each code line's text, as the block holds it
  // Per line: blanks to show before it where the typed indentation is a tab that a list or
  // quote took part of (md4c counts the columns left), or empty.
  std::vector<std::u16string> leads;
  bool fenced = false;
  bool operator==(const CodeBlock&) const = default;
};

// A heading: "#" (ATX) on one line, or lines of text underlined with "=" or "-" (setext).
struct Heading {
  int level = 0;
  bool setext = false;
  std::vector<Span> lines;  // each line of the heading, with its markers
  Span open;                // ATX: the "#" run and the blanks after it
  Span close;  // ATX: the closing "#" run and the blanks around it; setext: the underline line
  bool operator==(const Heading&) const = default;
};

// A thematic break: a line of three or more "*", "-" or "_", with blanks between.
struct Rule {
  Span marks;  // from the first mark to the last
  Span line;   // the whole line
  bool operator==(const Rule&) const = default;
};

// A code span: its back-tick runs and what they hold, without the one blank each side that
// a span padded on both sides drops.
struct CodeSpan {
  Span whole;          // back-ticks included
  Span content;        // the code as shown
  bool lines = false;  // the span runs over a line end
  bool operator==(const CodeSpan&) const = default;
};

// Emphasis: "*" or "_" once (italic) or twice (bold), "~" once or twice (strike).
struct EmphasisSpan {
  char kind = 'i';   // 'i' italic, 'b' bold, 's' strike
  Span open, close;  // the markers
  bool operator==(const EmphasisSpan&) const = default;
};

// A character reference ("&amp;", "&#35;", "&#x22;") and the text it stands for.
struct Entity {
  Span span;
  std::u16string text;
  bool operator==(const Entity&) const = default;
};

// Pipe tables: a header row, the delimiter row under it with as many cells, and the body
// rows up to a blank line or the start of another block. Each row is one line.
enum class CellAlign { None, Left, Center, Right };
struct TableRow {
  Span line;                  // the whole line
  std::vector<Span> cells;    // each cell's content: the pipes and the blanks round it are markup
  std::vector<long> escapes;  // the backslash of each "\|" in a cell, which goes
  bool closed = false;        // a pipe ends the row (only blanks after it)
  bool operator==(const TableRow&) const = default;
};
struct PipeTable {
  TableRow header;
  Span delimiter;                 // the delimiter row's line
  std::vector<TableRow> body;     // a row keeps cells past the header's
  std::vector<CellAlign> aligns;  // per column, from the delimiter row
  bool operator==(const PipeTable&) const = default;
};

// A formula: $…$ or \(…\) inline, $$…$$ or \[…\] set apart (a display one may run over
// lines, never over a blank one).
struct Formula {
  Span whole;  // with its delimiters
  Span tex;    // the LaTeX between them
  bool display = false;
  bool brackets = false;  // \(…\) or \[…\], where a bare $ is a dollar sign
  bool operator==(const Formula&) const = default;
};

// A line that a block quote holds, lazy continuation lines too: how many quotes hold it and
// its ">" markers, each with up to three spaces before it and one optional blank after.
struct QuoteLine {
  Span line;  // the whole line
  int level = 0;
  bool afterBreak = false;    // the line before ends in a line break: this one is its paragraph's
  std::vector<Span> markers;  // none on a lazy line; markers side by side are one span
  bool operator==(const QuoteLine&) const = default;
};

// A footnote definition: a line that begins, past its quote and list markers, with "[^id]:".
struct FootnoteDefinition {
  Span label;  // "[" to the first "]:", both characters of it included
  Span id;     // from after "[^" to the first "]"
  bool operator==(const FootnoteDefinition&) const = default;
};

// A list item: a bullet ("-", "+" or "*") or a number of up to nine digits with "." or ")",
// and for a task the box after it.
struct ListItem {
  int level = 1;  // the lists it stands in: 1 at the top, 2 in an item of that list...
  bool ordered = false;
  long number = 0;         // ordered: the number it shows, its list's start counted on
  bool opensList = false;  // the first item of its list
  bool task = false;
  bool done = false;  // a task's box holds "x" or "X"
  // The blanks before the marker on its line (past any quote markers), the marker and the
  // blanks after it that the item's content does not keep; when nothing follows the marker
  // on its line and a paragraph begins the item on the next line, up to that text.
  Span marker;
  Span box;                   // a task's "[ ]" or "[x]" with the blanks after it
  Span line;                  // the marker's line
  bool afterParent = false;   // the marker follows its parent item's on one line ("- - a")
  bool blockFirst = false;    // code or a quote begins on the marker's line ("- ```", "1. > a")
  bool headingFirst = false;  // the item begins with a heading ("- # Title")
  // The blanks before a fence of the item's own on a later line, which the code block does
  // not take (a paragraph's or heading's blanks are in Constructs::blanks).
  std::vector<Span> indents;
  bool operator==(const ListItem&) const = default;
};

// Links and pictures: what kind of markup made each.
enum class LinkKind {
  Inline,         // [text](address "title")
  Reference,      // [text][label], [label][] or [label], with a definition
  Autolink,       // <scheme:address> or <name@host>
  Url,            // a bare http://, https:// or ftp:// address
  Www,            // a bare www. address (its address gets "http://")
  Email,          // a bare e-mail address (its address gets "mailto:")
  Picture,        // ![alt](address "title") or ![alt][label]
  LinkedPicture,  // a picture that is all of a link's text
};

// A link or a picture. Its markers: `open` is "[", "![" or "<" (empty for a bare address);
// `close` is "](…)", "][label]", "][]", "]" or ">" (empty for a bare address).
struct Link {
  LinkKind kind = LinkKind::Inline;
  Span whole, open, text, close;
  std::u16string address, title;  // as the link means them: escapes and entities resolved
  std::u16string alt;             // a picture's text as plain text
  int link = -1;                  // a picture in a link's text: that link
  int picture = -1;               // a link in a picture's text: that picture
  int definition = -1;            // by reference: the definition it uses
  bool operator==(const Link&) const = default;
};

// What one reading found, in places of the text as read.
struct Constructs {
  std::vector<CodeBlock> codeBlocks;
  std::vector<CodeSpan> codeSpans;
  std::vector<Heading> headings;
  std::vector<Rule> rules;
  // Inline markup the renderer does not show, beside the constructs above.
  std::vector<EmphasisSpan> emphasis;  // in the order they close
  std::vector<Span> escapes;           // a backslash before punctuation, or before a hard break
  std::vector<Entity> entities;
  std::vector<Span> blanks;  // blanks before the text of a paragraph's or heading's line
  std::vector<PipeTable> tables;
  std::vector<Formula> formulas;
  // Block quotes, line by line.
  std::vector<QuoteLine> quoteLines;
  // "<br>" (any case) read as raw HTML: each becomes a paragraph break.
  std::vector<Span> breakTags;
  // The "|" a line begins with after its quote and list markers, outside code.
  std::vector<Span> barLeads;
  // Footnotes: the definitions, and for references each "[^" and each "]" of the text
  // (outside code and raw HTML; a link's brackets count, as md4c reads "[^id]" as a link
  // when a link definition of that name stands).
  std::vector<FootnoteDefinition> footnoteDefinitions;
  std::vector<Span> footnoteOpens;
  std::vector<Span> closingBrackets;
  // List items, in the order of their markers.
  std::vector<ListItem> listItems;
  // Links and pictures, in the order they open; the lines of the link definitions they
  // take their addresses from (GFM shows none of them).
  std::vector<Link> links;
  std::vector<Span> definitions;
  bool operator==(const Constructs&) const = default;
};

// Reads `text` (one stretch of document text: paragraphs end with CR, a line break is 11) as
// Markdown; places count from `base`. Long text is read in pieces of about `piece` units
// side by side (0: as many as there are processors), with the same result.
void ReadMarkdown(std::u16string_view text, long base, Constructs& out, size_t piece = 0);

class Reading {
 public:
  // Reads the whole document: the body between tables, and each table cell on its own.
  explicit Reading(host::Document& doc);
  ~Reading();
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

  const Constructs& found() const { return found_; }
  // Where a span read stands now: empty when nothing of it is left.
  Span Now(Span s) const;
  // Whether the characters of `s` are all still there, as read.
  bool Intact(Span s) const { return trail_.Intact(s.start, s.end); }
  // Whether the places still hold: false when the host could not tell of an edit.
  bool Tracked() const { return tracked_ && !trail_.lost(); }

 private:
  Reading(host::Document& doc, const host::Text& text);
  void MatchDefinitions(const host::Text& text);

  host::Document& doc_;
  Constructs found_;
  EditTrail trail_;
  bool tracked_ = false;
};

// The run's reading of `doc`, made when a step first asks for it (or again, when a host that
// cannot tell of its edits has changed the document since).
const Reading& ReadingOf(host::Document& doc, Context& ctx);

}  // namespace convert
