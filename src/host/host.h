// The word processor's object model as the conversions see it: documents, ranges,
// search, formatting, lists, tables, hyperlinks and pictures, with the host's own names.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace host {

using Text = std::u16string;  // document text: UTF-16, positions count code units

// The one error type a host call raises. The description is UTF-8, as shown to the user.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& description) : std::runtime_error(description) {}
  std::string Description() const { return what(); }
};

// Host constants used by the conversions.
enum : int {
  wdCollapseEnd = 0,
  wdCollapseStart = 1,
  wdCharacter = 1,
  wdParagraph = 4,
  wdFindStop = 0,
  wdFindContinue = 1,
  wdReplaceNone = 0,
  wdReplaceOne = 1,
  wdReplaceAll = 2,
  wdAlignParagraphLeft = 0,
  wdAlignParagraphCenter = 1,
  wdAlignParagraphRight = 2,
  wdAlignParagraphJustify = 3,
  wdCellAlignVerticalCenter = 1,
  wdAutoFitContent = 1,
  wdAlignRowCenter = 1,
  wdLineStyleNone = 0,
  wdLineStyleSingle = 1,
  wdLineWidth050pt = 4,
  wdColorAutomatic = -16777216,
  wdGray25 = 16,
  wdBulletGallery = 1,
  wdNumberGallery = 2,
  wdListApplyToWholeList = 0,
  wdWord10ListBehavior = 2,
  wdLineSpaceSingle = 0,
  // Built-in styles by id (WdBuiltinStyle): the same in every language of the host, where
  // the names are not ("标题 1" exists only in a Chinese-language host).
  wdStyleNormal = -1,
  wdStyleHeading1 = -2,  // ... wdStyleHeading9 = -10: wdStyleHeading1 - (level - 1)
  wdStyleHeading9 = -10,
  wdStyleQuote = -181,
};
constexpr char16_t kParagraphMark = 13;
constexpr char16_t kLineBreak = 11;
constexpr char16_t kTab = 9;
constexpr char16_t kObjectChar = 0xFFFC;  // a picture or another inline object
// A position whose character the host's text does not show (a field's code and its begin,
// separator and end marks while field codes are hidden), in Document::ContentText.
constexpr char16_t kHiddenChar = 0x13;

inline long RGB(int r, int g, int b) { return r + g * 256L + b * 65536L; }

class Document;
class Range;
class Table;
class Style;
class ListTemplate;
class InlineShape;
class Hyperlink;
class Shading;

class Border {
 public:
  virtual ~Border() = default;
  virtual int LineStyle() = 0;
  virtual void SetLineStyle(int v) = 0;
  virtual void SetLineWidth(int v) = 0;
  virtual void SetColor(long v) = 0;
};

class Font {
 public:
  virtual ~Font() = default;
  // Getters report the first character of the range.
  virtual bool Bold() = 0;
  virtual void SetBold(bool v) = 0;
  virtual bool Italic() = 0;
  virtual void SetItalic(bool v) = 0;
  virtual bool StrikeThrough() = 0;
  virtual void SetStrikeThrough(bool v) = 0;
  virtual int Scaling() = 0;
  virtual void SetScaling(int percent) = 0;
  virtual Text Name() = 0;
  virtual void SetName(const Text& v) = 0;
  // The font of Latin text alone (the host's NameAscii and NameOther): East Asian text keeps
  // the font it has, the document's own unless a run sets another.
  virtual void SetNameAscii(const Text& v) = 0;
  // Text colour, RGB as RGB() makes it; wdColorAutomatic when none is set.
  virtual long Color() = 0;
  virtual void SetColor(long rgb) = 0;
  virtual float Size() = 0;
  virtual void SetSize(float points) = 0;
  // The character border; every index names the one box border a run can carry.
  virtual std::shared_ptr<Border> Borders(int index) = 0;
};

class ParagraphFormat {
 public:
  virtual ~ParagraphFormat() = default;
  virtual int Alignment() = 0;
  virtual void SetAlignment(int v) = 0;
  virtual float LeftIndent() = 0;
  virtual void SetLeftIndent(float points) = 0;
  virtual float SpaceBefore() = 0;
  virtual void SetSpaceBefore(float points) = 0;
  virtual float SpaceAfter() = 0;
  virtual void SetSpaceAfter(float points) = 0;
  virtual int LineSpacingRule() = 0;
  virtual void SetLineSpacingRule(int v) = 0;
  // Whether the lines keep their own height, not snapped to the document's line grid.
  virtual bool DisableLineHeightGrid() = 0;
  virtual void SetDisableLineHeightGrid(bool v) = 0;
  // Shading of the whole paragraphs the range touches, whatever part of them it covers.
  virtual std::shared_ptr<host::Shading> Shading() = 0;
};

class Shading {
 public:
  virtual ~Shading() = default;
  virtual long BackgroundPatternColor() = 0;
  virtual void SetBackgroundPatternColor(long rgb) = 0;
};

class Style {
 public:
  virtual ~Style() = default;
  virtual Text NameLocal() = 0;
};

class Replacement {
 public:
  virtual ~Replacement() = default;
  virtual void ClearFormatting() = 0;
  virtual void SetText(const Text& v) = 0;
};

class Find {
 public:
  virtual ~Find() = default;
  virtual void ClearFormatting() = 0;
  virtual void SetText(const Text& v) = 0;
  virtual void SetMatchWildcards(bool v) = 0;
  virtual void SetForward(bool v) = 0;
  virtual void SetWrap(int v) = 0;
  virtual void SetFormat(bool v) = 0;
  virtual void SetMatchCase(bool v) = 0;
  virtual void SetMatchWholeWord(bool v) = 0;
  virtual void SetMatchByte(bool v) = 0;
  virtual void SetMatchSoundsLike(bool v) = 0;
  virtual void SetMatchAllWordForms(bool v) = 0;
  virtual std::shared_ptr<host::Replacement> Replacement() = 0;
  // Execute with no arguments searches; with wdReplaceAll it replaces every occurrence.
  virtual bool Execute(int replace = wdReplaceNone) = 0;
  virtual bool Found() = 0;
};

class ListLevel {
 public:
  virtual ~ListLevel() = default;
  virtual void SetNumberFormat(const Text& v) = 0;
  virtual void SetTrailingCharacter(int v) = 0;
  virtual void SetNumberStyle(int v) = 0;
  virtual void SetNumberPosition(float points) = 0;
  virtual void SetAlignment(int v) = 0;
  virtual void SetTextPosition(float points) = 0;
  virtual void SetResetOnHigher(int v) = 0;
  virtual void SetLinkedStyle(const Text& v) = 0;
  virtual void SetStartAt(long v) = 0;
};

class ListTemplate {
 public:
  virtual ~ListTemplate() = default;
  virtual std::shared_ptr<ListLevel> ListLevels(int index) = 0;
  virtual void SetName(const Text& v) = 0;
};

class ListGallery {
 public:
  virtual ~ListGallery() = default;
  virtual std::shared_ptr<ListTemplate> ListTemplates(int index) = 0;
};

class ListFormat {
 public:
  virtual ~ListFormat() = default;
  virtual void ApplyListTemplate(const std::shared_ptr<ListTemplate>& tmpl,
                                 std::optional<bool> continuePreviousList = {},
                                 std::optional<int> applyTo = {},
                                 std::optional<int> defaultListBehavior = {}) = 0;
};

class Paragraph {
 public:
  virtual ~Paragraph() = default;
  virtual std::shared_ptr<host::Range> Range() = 0;
  // The paragraph after this one in the document; null after the last. A walk that steps
  // with Next costs one call per paragraph; Paragraphs(i) by index may cost the host a walk
  // from the start for each i.
  virtual std::shared_ptr<Paragraph> Next() = 0;
  // The paragraph's text, its mark included: Range().Text, which a host may answer without
  // making a range. A walk that looks at most paragraphs only to pass them by reads this.
  virtual Text GetText();
  // The same into `out`, whose memory a walk keeps from one paragraph to the next.
  virtual void ReadText(Text& out) { out = GetText(); }
};

class Paragraphs {
 public:
  virtual ~Paragraphs() = default;
  virtual long Count() = 0;
  virtual std::shared_ptr<Paragraph> Item(long index) = 0;  // from 1
  virtual void SetAlignment(int v) = 0;
};

class Cell {
 public:
  virtual ~Cell() = default;
  // The cell's content and its end mark, whose text is CR BEL (host::CellContent trims it).
  virtual std::shared_ptr<host::Range> Range() = 0;
  virtual int VerticalAlignment() = 0;
  virtual void SetVerticalAlignment(int v) = 0;
  // The cell's text as Range().Text reads it, end mark included, into `out`, whose memory a
  // walk over many cells keeps from one to the next. A host may answer without making a range.
  virtual void ReadText(Text& out);
};

class Cells {
 public:
  virtual ~Cells() = default;
  virtual long Count() = 0;
  virtual std::shared_ptr<Cell> Item(long index) = 0;  // from 1
  virtual void SetVerticalAlignment(int v) = 0;
};

class Row {
 public:
  virtual ~Row() = default;
  virtual std::shared_ptr<host::Range> Range() = 0;
  virtual void Delete() = 0;
};

class Rows {
 public:
  virtual ~Rows() = default;
  virtual long Count() = 0;
  virtual std::shared_ptr<Row> Item(long index) = 0;  // from 1
  virtual int Alignment() = 0;
  virtual void SetAlignment(int v) = 0;
};

class Column {
 public:
  virtual ~Column() = default;
  virtual std::shared_ptr<host::Cells> Cells() = 0;
  virtual float PreferredWidth() = 0;
  virtual void SetPreferredWidth(float points) = 0;
};

class Columns {
 public:
  virtual ~Columns() = default;
  virtual long Count() = 0;
  virtual std::shared_ptr<Column> Item(long index) = 0;  // from 1
};

class Table {
 public:
  virtual ~Table() = default;
  virtual std::shared_ptr<host::Rows> Rows() = 0;
  virtual std::shared_ptr<host::Columns> Columns() = 0;
  virtual std::shared_ptr<host::Cell> Cell(long row, long column) = 0;
  virtual std::shared_ptr<host::Range> Range() = 0;
  virtual void SetStyle(const Text& name) = 0;
  virtual bool AllowAutoFit() = 0;
  virtual void SetAllowAutoFit(bool v) = 0;
  virtual void AutoFitBehavior(int behavior) = 0;
};

class Tables {
 public:
  virtual ~Tables() = default;
  virtual long Count() = 0;
  virtual std::shared_ptr<Table> Item(long index) = 0;  // from 1
};

// Arguments of Range.ConvertToTable; every one may be omitted.
struct ConvertToTableArgs {
  std::optional<int> Separator;  // a character code
  std::optional<long> NumRows;
  std::optional<long> NumColumns;
  std::optional<int> AutoFitBehavior;
};

class InlineShape {
 public:
  virtual ~InlineShape() = default;
  virtual std::shared_ptr<host::Range> Range() = 0;
  // The size shown, in points.
  virtual float Width() = 0;
  virtual void SetWidth(float points) = 0;
  virtual float Height() = 0;
  virtual void SetHeight(float points) = 0;
};

class InlineShapes {
 public:
  virtual ~InlineShapes() = default;
  virtual long Count() = 0;
  virtual std::shared_ptr<InlineShape> AddPicture(const Text& fileName, bool linkToFile,
                                                  bool saveWithDocument) = 0;
};

class Hyperlink {
 public:
  virtual ~Hyperlink() = default;
  virtual std::shared_ptr<host::Range> Range() = 0;
  virtual Text Address() = 0;
  virtual Text ScreenTip() = 0;
};

class Hyperlinks {
 public:
  virtual ~Hyperlinks() = default;
  virtual long Count() = 0;
  virtual std::shared_ptr<Hyperlink> Add(const std::shared_ptr<host::Range>& anchor,
                                         const Text& address, std::optional<Text> subAddress = {},
                                         std::optional<Text> screenTip = {},
                                         std::optional<Text> textToDisplay = {},
                                         std::optional<Text> target = {}) = 0;
};

class Range {
 public:
  virtual ~Range() = default;
  virtual long Start() = 0;
  virtual long End() = 0;
  virtual void SetStart(long v) = 0;
  virtual void SetEnd(long v) = 0;
  virtual Text GetText() = 0;
  // Replaces the span; the range then covers the new text. CR LF and a lone LF end a paragraph.
  virtual void SetText(const Text& v) = 0;
  virtual std::shared_ptr<host::Font> Font() = 0;
  virtual std::shared_ptr<host::ParagraphFormat> ParagraphFormat() = 0;
  virtual std::shared_ptr<host::Shading> Shading() = 0;
  virtual std::shared_ptr<host::Style> Style() = 0;  // the paragraph style of the first paragraph
  virtual void SetStyle(const Text& name) = 0;
  virtual void SetStyle(const std::shared_ptr<host::Style>& style) = 0;
  // A built-in style by its id (wdStyleNormal, wdStyleHeading1...), which a host of any
  // language knows; by `name` when the host refuses the id.
  virtual void SetBuiltinStyle(int builtinStyle, const Text& name) = 0;
  // The range's search. Its settings start from the document's last used ones, as the host
  // keeps them; from then on the range keeps its own, so two ranges can search side by side.
  virtual std::shared_ptr<host::Find> Find() = 0;
  virtual std::shared_ptr<host::Paragraphs> Paragraphs() = 0;
  virtual std::shared_ptr<host::ListFormat> ListFormat() = 0;
  virtual std::shared_ptr<host::Tables> Tables() = 0;
  virtual std::shared_ptr<host::Cells> Cells() = 0;
  virtual std::shared_ptr<host::InlineShapes> InlineShapes() = 0;
  // The hyperlinks with characters in the range (Count only; Add makes one in the document).
  virtual std::shared_ptr<host::Hyperlinks> Hyperlinks() {
    throw Error("此应用程序不能列出范围内的超链接。");
  }
  virtual int HighlightColorIndex() = 0;
  virtual void SetHighlightColorIndex(int v) = 0;
  virtual void Collapse(int direction = wdCollapseStart) = 0;
  virtual long MoveEnd(int unit = wdCharacter, long count = 1) = 0;
  virtual long Delete() = 0;
  virtual void InsertAfter(const Text& v) = 0;
  virtual std::shared_ptr<Table> ConvertToTable(const ConvertToTableArgs& args) = 0;
  // The text width of the section holding the range's start: the page width less the left
  // and right margins, in points.
  virtual float SectionTextWidth() = 0;
  // Replaces the span with an equation: `omml` is one Office Math element, <m:oMath>…</m:oMath>
  // (UTF-8, prefix m: left for the host to declare). `display` sets it apart as a centred
  // paragraph of its own. The range then covers the equation. A host without math raises.
  virtual void InsertEquation(const std::string& omml, bool display) {
    (void)omml, (void)display;
    throw Error("此应用程序不能插入公式。");
  }
};

inline Text Paragraph::GetText() { return Range()->GetText(); }
inline void Cell::ReadText(Text& out) { out = Range()->GetText(); }

class Application;
class CommandBars;  // host/commandbars.h

// Told of every change made to a document's text, in the order made: what was [start,
// start + removed) is now `inserted` characters. A reading of the text made earlier follows
// the document through these (convert/reading). Lost says a change went by whose place is
// not known, so what was read is stale.
class EditListener {
 public:
  virtual ~EditListener() = default;
  virtual void Edited(long start, long removed, long inserted) = 0;
  virtual void Lost() = 0;
};

// One change of a batch (Document::ReplaceSpans): [start, end) written over with `text`, or
// deleted when `text` is empty.
struct SpanEdit {
  long start = 0;
  long end = 0;
  Text text;
};

class Document {
 public:
  virtual ~Document() = default;
  virtual host::Application& Application() = 0;
  virtual std::shared_ptr<host::Range> Content() = 0;  // a new whole-document range per call
  // The whole document's text with one character to each position: text[p] is what stands
  // at position p, so an offset into it is a place to pass to Range(start, end). A host whose
  // Text counts as its positions do answers Content().GetText(); one whose Text leaves
  // positions out (hidden field codes) or reads one as two (a cell's end mark as CR BEL)
  // lays its text out here, a hidden position holding kHiddenChar and a cell's mark CR.
  virtual Text ContentText() { return Content()->GetText(); }
  virtual std::shared_ptr<host::Paragraphs> Paragraphs() = 0;
  virtual std::shared_ptr<host::Range> Range(long start, long end) = 0;
  virtual std::shared_ptr<host::Hyperlinks> Hyperlinks() = 0;
  virtual std::shared_ptr<host::Tables> Tables() = 0;

  // Literal text: spans that only the code conversions may change (code blocks and code
  // spans, found once when a run starts). A mark stays on its characters as the document is
  // edited around them; text written over marked text takes the mark, as it takes the
  // formatting. Marks last until cleared. This form keeps a live range per span, which any
  // host whose ranges follow edits supports; a host may keep them more cheaply.
  virtual void MarkLiteral(long start, long end);
  // The marked spans that overlap [start, end), in document order, clipped to it.
  virtual std::vector<std::pair<long, long>> LiteralSpans(long start, long end);
  // Whether any character of [start, end) is marked.
  virtual bool HasLiteral(long start, long end);
  virtual void ClearLiterals();

  // Registers `l` to be told of every text change from now on; false when this host cannot
  // tell (the caller then reads the document afresh when it needs to). The listener must be
  // removed before it dies.
  virtual bool AddEditListener(EditListener* l) {
    (void)l;
    return false;
  }
  virtual void RemoveEditListener(EditListener* l) { (void)l; }
  // Makes each of `edits` (sorted by start, none reaching into the next), the last first so
  // that the others' positions hold, as a range over its span would: deleted, or its text
  // set. A host that can may do it without a range per edit.
  virtual void ReplaceSpans(const std::vector<SpanEdit>& edits) {
    for (size_t i = edits.size(); i-- > 0;) {
      auto r = Range(edits[i].start, edits[i].end);
      if (edits[i].text.empty())
        r->Delete();
      else
        r->SetText(edits[i].text);
    }
  }

 private:
  std::vector<std::shared_ptr<host::Range>> literals_;
};

class Options {
 public:
  virtual ~Options() = default;
  virtual int DefaultBorderLineStyle() = 0;
  virtual int DefaultBorderLineWidth() = 0;
  virtual long DefaultBorderColor() = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  // Raises when no document is open.
  virtual std::shared_ptr<Document> ActiveDocument() = 0;
  virtual bool ScreenUpdating() = 0;
  virtual void SetScreenUpdating(bool v) = 0;
  virtual std::string StatusBar() = 0;
  virtual void SetStatusBar(const std::string& v) = 0;
  virtual Text DefaultTableSeparator() = 0;
  virtual void SetDefaultTableSeparator(const Text& v) = 0;
  virtual std::shared_ptr<ListGallery> ListGalleries(int index) = 0;
  virtual std::shared_ptr<host::Options> Options() = 0;
  // The host's toolbars; only the add-in's connection uses them. A host without any raises.
  virtual std::shared_ptr<host::CommandBars> CommandBars() {
    throw Error("此应用程序没有命令栏。");
  }
  virtual float InchesToPoints(float inches) { return inches * 72.0f; }
  virtual float CentimetersToPoints(float cm) { return cm * 72.0f / 2.54f; }
};

}  // namespace host
