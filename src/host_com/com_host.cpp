// The host's document, application and text objects (ranges, paragraphs, formats, lists,
// tables, pictures and links) as host/ objects. The command bars are in
// com_command_bars.cpp, the places of literal marks in com_marks.cpp.
#include "host_com/com_host.h"

#include <string>
#include <utility>

#include "host/ignoring.h"
#include "host/table_edits.h"
#include "host/text.h"
#include "host_com/com_marks.h"
#include "host_com/com_object.h"
#include "host_com/com_positions.h"

namespace host_com {

namespace {

// Keeps no copy of a property: a getter asks the host each time and a setter writes through at
// once, as in the other plain wrappers below.
class ComBorder : public host::Border, public ComObject {
 public:
  using ComObject::ComObject;
  int LineStyle() override { return d_.GetLong(L"LineStyle"); }
  void SetLineStyle(int v) override { d_.Put(L"LineStyle", V::Long(v)); }
  void SetLineWidth(int v) override { d_.Put(L"LineWidth", V::Long(v)); }
  void SetColor(long v) override { d_.Put(L"Color", V::Long(v)); }
};

class ComFont : public host::Font, public ComObject {
 public:
  using ComObject::ComObject;
  // The host answers with a number, not a plain yes or no: over text that is only partly bold it
  // gives wdUndefined, which is not 0. Such a range therefore reads as bold, and the same goes for
  // Italic and StrikeThrough below.
  bool Bold() override { return d_.GetLong(L"Bold") != 0; }
  void SetBold(bool v) override { d_.Put(L"Bold", V::Bool(v)); }
  bool Italic() override { return d_.GetLong(L"Italic") != 0; }
  void SetItalic(bool v) override { d_.Put(L"Italic", V::Bool(v)); }
  bool StrikeThrough() override { return d_.GetLong(L"StrikeThrough") != 0; }
  void SetStrikeThrough(bool v) override { d_.Put(L"StrikeThrough", V::Bool(v)); }
  int Scaling() override { return d_.GetLong(L"Scaling"); }
  void SetScaling(int v) override { d_.Put(L"Scaling", V::Long(v)); }
  host::Text Name() override { return d_.GetText(L"Name"); }
  void SetName(const host::Text& v) override { d_.Put(L"Name", T(v)); }
  // The ASCII range and the rest of Latin text: both slots a Latin font fills.
  void SetNameAscii(const host::Text& v) override {
    d_.Put(L"NameAscii", T(v));
    d_.Put(L"NameOther", T(v));
  }
  long Color() override { return d_.GetLong(L"Color"); }
  void SetColor(long v) override { d_.Put(L"Color", V::Long(v)); }
  float Size() override { return d_.GetFloat(L"Size"); }
  void SetSize(float v) override { d_.Put(L"Size", V::Float(v)); }
  std::shared_ptr<host::Border> Borders(int index) override {
    // The index goes unchanged to the collection's Item. Word names a border by its WdBorderType
    // constants, which are negative (wdBorderTop is -1), so this is not a place counted from 0.
    return Wrap<ComBorder>(d_.Obj(L"Borders").Obj(L"Item", {V::Long(index)}));
  }
};

class ComParagraphFormat : public host::ParagraphFormat, public ComObject {
 public:
  using ComObject::ComObject;
  int Alignment() override { return d_.GetLong(L"Alignment"); }
  void SetAlignment(int v) override { d_.Put(L"Alignment", V::Long(v)); }
  float LeftIndent() override { return d_.GetFloat(L"LeftIndent"); }
  void SetLeftIndent(float v) override { d_.Put(L"LeftIndent", V::Float(v)); }
  float SpaceBefore() override { return d_.GetFloat(L"SpaceBefore"); }
  void SetSpaceBefore(float v) override { d_.Put(L"SpaceBefore", V::Float(v)); }
  float SpaceAfter() override { return d_.GetFloat(L"SpaceAfter"); }
  void SetSpaceAfter(float v) override { d_.Put(L"SpaceAfter", V::Float(v)); }
  int LineSpacingRule() override { return d_.GetLong(L"LineSpacingRule"); }
  void SetLineSpacingRule(int v) override { d_.Put(L"LineSpacingRule", V::Long(v)); }
  bool DisableLineHeightGrid() override { return d_.GetLong(L"DisableLineHeightGrid") != 0; }
  void SetDisableLineHeightGrid(bool v) override { d_.Put(L"DisableLineHeightGrid", V::Bool(v)); }
  // Only declared here, because its body needs ComShading complete and that class comes next.
  std::shared_ptr<host::Shading> Shading() override;
};

class ComShading : public host::Shading, public ComObject {
 public:
  using ComObject::ComObject;
  long BackgroundPatternColor() override { return d_.GetLong(L"BackgroundPatternColor"); }
  void SetBackgroundPatternColor(long v) override { d_.Put(L"BackgroundPatternColor", V::Long(v)); }
};

std::shared_ptr<host::Shading> ComParagraphFormat::Shading() {
  return Wrap<ComShading>(d_.Obj(L"Shading"));
}

class ComStyle : public host::Style, public ComObject {
 public:
  using ComObject::ComObject;
  host::Text NameLocal() override { return d_.GetText(L"NameLocal"); }
};

class ComReplacement : public host::Replacement, public ComObject {
 public:
  // `cleared`: the flag its search keeps of whether the replacement's formatting is cleared.
  ComReplacement(Disp d, std::shared_ptr<bool> cleared)
      : ComObject(std::move(d)), cleared_(std::move(cleared)) {}
  void ClearFormatting() override {
    // The flag is raised after the call, so a call that throws leaves it down and the search's
    // Ready clears the formatting again.
    d_.Call(L"ClearFormatting");
    *cleared_ = true;
  }
  void SetText(const host::Text& v) override { d_.Put(L"Text", T(v)); }

 private:
  // Shared with the ComFind that made this object: each call of its Replacement gives a new
  // wrapper, and clearing through one of them has to count for the search. Shared ownership also
  // lets a replacement outlive its search.
  std::shared_ptr<bool> cleared_;
};

// Word's Find keeps whatever the last search left, the user's own in the Find dialog among
// them (match case, whole words, formatting, sounds like): a search of ours sets every option
// it relies on before it runs, those it was not told of to off. In a plain search a caret
// starts one of Word's special codes ("^p", "^t"...): the text a conversion means literally
// goes with each caret doubled.
class ComFind : public host::Find, public ComObject {
 public:
  using ComObject::ComObject;
  void ClearFormatting() override {
    d_.Call(L"ClearFormatting");
    cleared_ = true;
  }
  // The text is remembered as given, before any doubling, because the form to send depends on the
  // wildcard setting, which may still change after this call.
  void SetText(const host::Text& v) override {
    text_ = v;
    textSet_ = true;
    PutText();
  }
  // Makes the order of SetText and SetMatchWildcards indifferent. With "a^b" set first, the host
  // has "a^^b"; switching wildcards on sends "a^b" in its place, and switching them off doubles
  // the caret again. A text without a caret has the same form either way and is not sent twice.
  void SetMatchWildcards(bool v) override {
    const bool was = wildcards_;
    Set(kWildcards, L"MatchWildcards", v);
    // Has to change before PutText runs, which picks the form of the text by it.
    wildcards_ = v;
    if (was != v && textSet_ && text_.find(u'^') != host::Text::npos) PutText();
  }
  void SetForward(bool v) override { Set(kForward, L"Forward", v); }
  void SetWrap(int v) override {
    d_.Put(L"Wrap", V::Long(v));
    set_ |= kWrap;
  }
  void SetFormat(bool v) override { Set(kFormat, L"Format", v); }
  void SetMatchCase(bool v) override { Set(kCase, L"MatchCase", v); }
  void SetMatchWholeWord(bool v) override { Set(kWholeWord, L"MatchWholeWord", v); }
  void SetMatchByte(bool v) override { d_.Put(L"MatchByte", V::Bool(v)); }
  void SetMatchSoundsLike(bool v) override { Set(kSoundsLike, L"MatchSoundsLike", v); }
  void SetMatchAllWordForms(bool v) override { Set(kAllWordForms, L"MatchAllWordForms", v); }
  std::shared_ptr<host::Replacement> Replacement() override {
    // Made directly, not by Wrap, because the replacement also needs the flag that Ready looks at.
    return std::make_shared<ComReplacement>(d_.Obj(L"Replacement"), replacementCleared_);
  }
  bool Execute(int replace) override {
    Ready();
    // A search that replaces nothing changes no text, so no edit is told and the settings already
    // put are enough; the call needs no arguments.
    if (replace == host::wdReplaceNone) return d_.Call(L"Execute").AsBool();
    // The host makes the replacements itself and answers only whether it found something, not
    // where, so the edit is told as one of unknown extent. It is told before the call and so also
    // counts when the call throws halfway.
    UnknownEdit();
    // Replace is the eleventh argument: FindText, MatchCase, MatchWholeWord, MatchWildcards,
    // MatchSoundsLike, MatchAllWordForms, Forward, Wrap, Format and ReplaceWith stay as set.
    std::vector<V> args(10, M());
    args.push_back(V::Long(replace));
    return d_.Call(L"Execute", args).AsBool();
  }
  bool Found() override { return d_.GetBool(L"Found"); }

  // A caret doubled: Word's code for a caret in a plain search.
  static host::Text Escaped(const host::Text& v) {
    // "x^2" goes as "x^^2". A text that already holds two carets goes with four, and so still
    // finds exactly two.
    host::Text out;
    for (char16_t c : v) {
      out.push_back(c);
      if (c == u'^') out.push_back(u'^');
    }
    return out;
  }

 private:
  // One bit for each option, gathered in set_. The values are private to this class and never
  // reach the host, so they need only stay distinct powers of two.
  enum : unsigned {
    kWildcards = 1,
    kForward = 2,
    kWrap = 4,
    kFormat = 8,
    kCase = 16,
    kWholeWord = 32,
    kSoundsLike = 64,
    kAllWordForms = 128,
  };
  // The bit is recorded after the put, so an option counts as set only once the host has taken it.
  void Set(unsigned bit, const wchar_t* name, bool v) {
    d_.Put(name, V::Bool(v));
    set_ |= bit;
  }
  // With wildcards on, the text is a pattern and goes untouched, since a caret in it is then part
  // of the pattern's own syntax.
  void PutText() { d_.Put(L"Text", T(wildcards_ ? text_ : Escaped(text_))); }
  // Before a search: what the conversion did not set, set as a plain forward search of text
  // alone, formatting cleared on both sides.
  void Ready() {
    // Each step here is skipped once it is done, so running the same ComFind again, as a loop over
    // matches does, puts nothing more. A new ComFind starts with its flags down and goes through
    // all of them again.
    if (!cleared_) ClearFormatting();
    // Goes through the wrapper instead of calling the host directly, so that the shared flag is
    // raised as well.
    if (!*replacementCleared_) Replacement()->ClearFormatting();
    const std::pair<unsigned, const wchar_t*> off[] = {{kWildcards, L"MatchWildcards"},
                                                       {kFormat, L"Format"},
                                                       {kCase, L"MatchCase"},
                                                       {kWholeWord, L"MatchWholeWord"},
                                                       {kSoundsLike, L"MatchSoundsLike"},
                                                       {kAllWordForms, L"MatchAllWordForms"}};
    // If the conversion set only wildcards and direction, set_ is 1 + 2 = 3, and the five other
    // options in the list are put to false. Set records their bits, so the next run passes them
    // over.
    for (const auto& [bit, name] : off)
      if (!(set_ & bit)) Set(bit, name, false);
    // The one option whose default is on, which is why it stands outside the list.
    if (!(set_ & kForward)) Set(kForward, L"Forward", true);
  }

  // The text as the conversion gave it, carets not doubled.
  host::Text text_;
  bool textSet_ = false;
  // What this object last put, not what the host held before. Starting at false is right even when
  // the user left wildcards on: the text is then sent escaped, and Ready switches the option off
  // before the search.
  bool wildcards_ = false;
  bool cleared_ = false;
  std::shared_ptr<bool> replacementCleared_ = std::make_shared<bool>(false);
  // The options put through this object, as bits of the enum above; Ready fills in those it looks
  // for and does not find.
  unsigned set_ = 0;
};

class ComListLevel : public host::ListLevel, public ComObject {
 public:
  using ComObject::ComObject;
  void SetNumberFormat(const host::Text& v) override { d_.Put(L"NumberFormat", T(v)); }
  void SetTrailingCharacter(int v) override { d_.Put(L"TrailingCharacter", V::Long(v)); }
  void SetNumberStyle(int v) override { d_.Put(L"NumberStyle", V::Long(v)); }
  // Positions are in points, like the indents of ParagraphFormat; a caller with centimetres
  // converts them first with CentimetersToPoints.
  void SetNumberPosition(float v) override { d_.Put(L"NumberPosition", V::Float(v)); }
  void SetAlignment(int v) override { d_.Put(L"Alignment", V::Long(v)); }
  void SetTextPosition(float v) override { d_.Put(L"TextPosition", V::Float(v)); }
  void SetResetOnHigher(int v) override { d_.Put(L"ResetOnHigher", V::Long(v)); }
  void SetLinkedStyle(const host::Text& v) override { d_.Put(L"LinkedStyle", T(v)); }
  void SetStartAt(long v) override { d_.Put(L"StartAt", V::Long(v)); }
};

class ComListTemplate : public host::ListTemplate, public ComObject {
 public:
  using ComObject::ComObject;
  std::shared_ptr<host::ListLevel> ListLevels(int index) override {
    // Levels count from 1, as Word's collections do, and the index is passed on unshifted. The
    // same holds for the templates of a gallery.
    return Wrap<ComListLevel>(d_.Obj(L"ListLevels").Obj(L"Item", {V::Long(index)}));
  }
  void SetName(const host::Text& v) override { d_.Put(L"Name", T(v)); }
};

class ComListGallery : public host::ListGallery, public ComObject {
 public:
  using ComObject::ComObject;
  std::shared_ptr<host::ListTemplate> ListTemplates(int index) override {
    return Wrap<ComListTemplate>(d_.Obj(L"ListTemplates").Obj(L"Item", {V::Long(index)}));
  }
};

class ComListFormat : public host::ListFormat, public ComObject {
 public:
  using ComObject::ComObject;
  void ApplyListTemplate(const std::shared_ptr<host::ListTemplate>& tmpl,
                         std::optional<bool> continuePreviousList, std::optional<int> applyTo,
                         std::optional<int> defaultListBehavior) override {
    // The host takes these by position, so the order must stay and an option that was not given
    // still fills its place; otherwise applyTo would be read as continuePreviousList.
    d_.Call(L"ApplyListTemplate", {V::Object(DispOf(tmpl)), Opt(continuePreviousList), Opt(applyTo),
                                   Opt(defaultListBehavior)});
  }
};

class ComParagraph : public host::Paragraph, public ComObject {
 public:
  using ComObject::ComObject;
  std::shared_ptr<host::Range> Range() override { return WrapRange(d_.Obj(L"Range")); }
  std::shared_ptr<host::Paragraph> Next() override {
    // Nothing after the last paragraph. The variant holds the object's reference until
    // Disp takes one of its own.
    V v = d_.Get(L"Next");
    IDispatch* next = v.AsObject();
    // The null pointer is how a walk over the paragraphs ends; callers must test for it.
    return next ? std::make_shared<ComParagraph>(Disp(next)) : nullptr;
  }
};

class ComParagraphs : public ComCollection<host::Paragraphs, ComParagraph> {
 public:
  using ComCollection::ComCollection;
  // One call sets the alignment for the whole collection, sparing a call for each paragraph.
  void SetAlignment(int v) override { d_.Put(L"Alignment", V::Long(v)); }
};

class ComCell : public host::Cell, public ComObject {
 public:
  using ComObject::ComObject;
  // Unlike the other objects' ranges, a cell's is wrapped with the cell flag, so its text ends
  // with CR BEL. CellContent takes off exactly that pair; with a plain range it would find only a
  // CR and leave it on.
  std::shared_ptr<host::Range> Range() override { return WrapCellRange(d_.Obj(L"Range")); }
  int VerticalAlignment() override { return d_.GetLong(L"VerticalAlignment"); }
  void SetVerticalAlignment(int v) override { d_.Put(L"VerticalAlignment", V::Long(v)); }
};

class ComCells : public ComCollection<host::Cells, ComCell> {
 public:
  using ComCollection::ComCollection;
  void SetVerticalAlignment(int v) override { d_.Put(L"VerticalAlignment", V::Long(v)); }
};

class ComRow : public host::Row, public ComObject {
 public:
  using ComObject::ComObject;
  std::shared_ptr<host::Range> Range() override { return WrapRange(d_.Obj(L"Range")); }
  void Delete() override {
    // Without a measurer the change in length cannot be taken, so the deletion is told as an edit
    // of unknown extent.
    if (!Measurer()) {
      UnknownEdit();
      d_.Call(L"Delete");
      return;
    }
    // The range and its start are read before the deletion, while the row is still there to ask.
    Disp range = d_.Obj(L"Range");
    long start = range.GetLong(L"Start");
    // The last argument answers where the block ends after the edit. Nothing remains of a deleted
    // row, so it ends where it began: a row from 40 to 52 ends at 40, which makes the text 12
    // positions shorter.
    MeasuredBlockEdit(
        range, [&] { d_.Call(L"Delete"); }, [&] { return start; });
  }
};

class ComRows : public ComCollection<host::Rows, ComRow> {
 public:
  using ComCollection::ComCollection;
  int Alignment() override { return d_.GetLong(L"Alignment"); }
  void SetAlignment(int v) override { d_.Put(L"Alignment", V::Long(v)); }
};

class ComColumn : public host::Column, public ComObject {
 public:
  using ComObject::ComObject;
  std::shared_ptr<host::Cells> Cells() override { return Wrap<ComCells>(d_.Obj(L"Cells")); }
  float PreferredWidth() override { return d_.GetFloat(L"PreferredWidth"); }
  // Whether the number means points or a percentage depends on the column's PreferredWidthType in
  // Word, which is not touched here.
  void SetPreferredWidth(float v) override { d_.Put(L"PreferredWidth", V::Float(v)); }
};

using ComColumns = ComCollection<host::Columns, ComColumn>;

class ComTable : public host::Table, public ComObject {
 public:
  using ComObject::ComObject;
  std::shared_ptr<host::Rows> Rows() override { return Wrap<ComRows>(d_.Obj(L"Rows")); }
  std::shared_ptr<host::Columns> Columns() override { return Wrap<ComColumns>(d_.Obj(L"Columns")); }
  std::shared_ptr<host::Cell> Cell(long row, long column) override {
    // Row and column count from 1, as in Word, and go through unshifted.
    return Wrap<ComCell>(d_.Obj(L"Cell", {V::Long(row), V::Long(column)}));
  }
  std::shared_ptr<host::Range> Range() override { return WrapRange(d_.Obj(L"Range")); }
  void SetStyle(const host::Text& name) override { d_.Put(L"Style", T(name)); }
  bool AllowAutoFit() override { return d_.GetBool(L"AllowAutoFit"); }
  void SetAllowAutoFit(bool v) override { d_.Put(L"AllowAutoFit", V::Bool(v)); }
  void AutoFitBehavior(int b) override { d_.Call(L"AutoFitBehavior", {V::Long(b)}); }
};

using ComTables = ComCollection<host::Tables, ComTable>;

class ComInlineShape : public host::InlineShape, public ComObject {
 public:
  using ComObject::ComObject;
  std::shared_ptr<host::Range> Range() override { return WrapRange(d_.Obj(L"Range")); }
  float Width() override { return d_.GetFloat(L"Width"); }
  void SetWidth(float v) override { d_.Put(L"Width", V::Float(v)); }
  float Height() override { return d_.GetFloat(L"Height"); }
  void SetHeight(float v) override { d_.Put(L"Height", V::Float(v)); }
};

class ComInlineShapes : public host::InlineShapes, public ComObject {
 public:
  // `range`: the range whose shapes these are, where a picture added goes.
  ComInlineShapes(Disp d, Disp range) : ComObject(std::move(d)), range_(std::move(range)) {}
  long Count() override { return d_.GetLong(L"Count"); }
  std::shared_ptr<host::InlineShape> AddPicture(const host::Text& fileName, bool linkToFile,
                                                bool saveWithDocument) override {
    // Declared outside the lambda, since the lambda runs inside the measuring helper and the new
    // shape is needed after it.
    Disp shape;
    // A picture takes up room in the text, so adding it is measured around the range it goes to.
    MeasuredInPlaceEdit(range_, [&] {
      shape = d_.Obj(L"AddPicture", {T(fileName), V::Bool(linkToFile), V::Bool(saveWithDocument)});
    });
    return Wrap<ComInlineShape>(shape);
  }

 private:
  // Kept beside d_ because the shapes collection is not itself a range and has no start or end to
  // measure by.
  Disp range_;
};

class ComHyperlink : public host::Hyperlink, public ComObject {
 public:
  using ComObject::ComObject;
  std::shared_ptr<host::Range> Range() override { return WrapRange(d_.Obj(L"Range")); }
  host::Text Address() override { return d_.GetText(L"Address"); }
  host::Text ScreenTip() override { return d_.GetText(L"ScreenTip"); }
};

class ComHyperlinks : public host::Hyperlinks, public ComObject {
 public:
  using ComObject::ComObject;
  long Count() override { return d_.GetLong(L"Count"); }
  std::shared_ptr<host::Hyperlink> Add(const std::shared_ptr<host::Range>& anchor,
                                       const host::Text& address, std::optional<host::Text> sub,
                                       std::optional<host::Text> tip,
                                       std::optional<host::Text> shown,
                                       std::optional<host::Text> target) override {
    Disp link;
    // Word keeps a link as a HYPERLINK field, whose code takes up positions even when the visible
    // text stays the same. The edit is therefore measured, around the anchor and not around
    // whatever this collection belongs to.
    MeasuredInPlaceEdit(Disp(DispOf(anchor)), [&] {
      link = d_.Obj(L"Add", {V::Object(DispOf(anchor)), T(address), Opt(sub), Opt(tip), Opt(shown),
                             Opt(target)});
    });
    return Wrap<ComHyperlink>(link);
  }
};

// A one-paragraph document as a flat-OPC package, what Range.InsertXML takes, holding the
// equation; a display one as m:oMathPara, which the word processor sets apart and centres.
std::string EquationPackage(const std::string& omml, bool display) {
  // `omml` goes in as it is, so it must be well-formed markup with its text already escaped. It
  // may use the m and w prefixes without declaring them, since w:document below does so. An inline
  // equation stands directly in the paragraph.
  std::string math = display
                         ? "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"center\"/></m:oMathParaPr>" +
                               omml + "</m:oMathPara>"
                         : omml;
  // Two parts make the package: the relationships, which name word/document.xml as the main
  // document, and that document itself with its single paragraph. The Target and the second part's
  // name have to agree.
  return "<?xml version=\"1.0\" standalone=\"yes\"?><?mso-application progid=\"Word.Document\"?>"
         "<pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\">"
         "<pkg:part pkg:name=\"/_rels/.rels\" "
         "pkg:contentType=\"application/"
         "vnd.openxmlformats-package.relationships+xml\"><pkg:xmlData>"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships></pkg:xmlData>"
         "</pkg:part><pkg:part pkg:name=\"/word/document.xml\" pkg:contentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"><pkg:xmlData>"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><w:body><w:p>" +
         math + "</w:p></w:body></w:document></pkg:xmlData></pkg:part></pkg:package>";
}

// A live stretch of the document. The methods that change text go through the Measured helpers or
// tell the edit themselves, so that literal marks keep their places; those that only format it
// call the host directly. A new method that adds or removes text has to do the same as the former.
class ComRange : public host::Range, public ComObject {
 public:
  // `cell`: a cell's range, whose text keeps the CR BEL of its end mark, as host::Cell says.
  explicit ComRange(Disp d, bool cell = false) : ComObject(std::move(d)), cell_(cell) {}
  long Start() override { return d_.GetLong(L"Start"); }
  long End() override { return d_.GetLong(L"End"); }
  void SetStart(long v) override { d_.Put(L"Start", V::Long(v)); }
  void SetEnd(long v) override { d_.Put(L"End", V::Long(v)); }
  // The word processor reads every cell's and row's end mark as CR BEL, two characters for
  // one position: each is read here as the CR that it is, one character as it is one place,
  // except the mark a cell's own text ends with.
  host::Text GetText() override {
    host::Text t = d_.GetText(L"Text");
    // The index from which a BEL is kept. A cell's "ab" reads as a, b, CR, BEL, so keep is 2 and
    // the BEL at index 3 stays. For a plain range keep is the whole length, and a row of the cells
    // "a" and "b" comes out as a, CR, b, CR, CR.
    const size_t keep = cell_ && t.size() >= 2 && t[t.size() - 2] == u'\r' && t.back() == u'\a'
                            ? t.size() - 2
                            : t.size();
    // The text is closed up in place. w never passes i, so t[i - 1] still holds the character that
    // was read when it is tested.
    size_t w = 0;
    for (size_t i = 0; i < t.size(); ++i)
      if (!(t[i] == u'\a' && i > 0 && t[i - 1] == u'\r' && i < keep)) t[w++] = t[i];
    t.resize(w);
    return t;
  }
  void SetText(const host::Text& v) override {
    MeasuredEdit(d_, [&] { d_.Put(L"Text", T(v)); });
  }
  std::shared_ptr<host::Font> Font() override { return Wrap<ComFont>(d_.Obj(L"Font")); }
  std::shared_ptr<host::ParagraphFormat> ParagraphFormat() override {
    return Wrap<ComParagraphFormat>(d_.Obj(L"ParagraphFormat"));
  }
  std::shared_ptr<host::Shading> Shading() override { return Wrap<ComShading>(d_.Obj(L"Shading")); }
  std::shared_ptr<host::Style> Style() override { return Wrap<ComStyle>(d_.Obj(L"Style")); }
  void SetStyle(const host::Text& name) override { d_.Put(L"Style", T(name)); }
  void SetStyle(const std::shared_ptr<host::Style>& style) override {
    d_.Put(L"Style", V::Object(DispOf(style)));
  }
  void SetBuiltinStyle(int builtinStyle, const host::Text& name) override {
    // The number is tried first because it names a built-in style whatever language the host's
    // style names are in. The name is the second choice when the host refuses the number, and if
    // that fails too, the error goes to the caller.
    try {
      d_.Put(L"Style", V::Long(builtinStyle));
    } catch (const host::Error&) {
      d_.Put(L"Style", T(name));
    }
  }
  // Each call gives a new ComFind that knows nothing of options set through an earlier one. Set
  // the options and run Execute on the same object, or Ready will put them back to its defaults.
  std::shared_ptr<host::Find> Find() override { return Wrap<ComFind>(d_.Obj(L"Find")); }
  std::shared_ptr<host::Paragraphs> Paragraphs() override {
    return Wrap<ComParagraphs>(d_.Obj(L"Paragraphs"));
  }
  std::shared_ptr<host::ListFormat> ListFormat() override {
    return Wrap<ComListFormat>(d_.Obj(L"ListFormat"));
  }
  std::shared_ptr<host::Tables> Tables() override { return Wrap<ComTables>(d_.Obj(L"Tables")); }
  std::shared_ptr<host::Cells> Cells() override { return Wrap<ComCells>(d_.Obj(L"Cells")); }
  std::shared_ptr<host::InlineShapes> InlineShapes() override {
    // The range goes along so that AddPicture can measure its edit.
    return std::make_shared<ComInlineShapes>(d_.Obj(L"InlineShapes"), d_);
  }
  std::shared_ptr<host::Hyperlinks> Hyperlinks() override {
    return Wrap<ComHyperlinks>(d_.Obj(L"Hyperlinks"));
  }
  int HighlightColorIndex() override { return d_.GetLong(L"HighlightColorIndex"); }
  void SetHighlightColorIndex(int v) override { d_.Put(L"HighlightColorIndex", V::Long(v)); }
  void Collapse(int direction) override { d_.Call(L"Collapse", {V::Long(direction)}); }
  long MoveEnd(int unit, long count) override {
    // The answer is how many units the end really moved, which near the end of the document can be
    // fewer than `count`.
    return d_.Call(L"MoveEnd", {V::Long(unit), V::Long(count)}).AsLong();
  }
  long Delete() override {
    V r;
    MeasuredEdit(d_, [&] { r = d_.Call(L"Delete"); });
    // The host may answer with no value at all, which counts as nothing deleted.
    return r.get()->vt == VT_EMPTY ? 0 : r.AsLong();
  }
  void InsertAfter(const host::Text& v) override {
    MeasuredEdit(d_, [&] { d_.Call(L"InsertAfter", {T(v)}); });
  }
  std::shared_ptr<host::Table> ConvertToTable(const host::ConvertToTableArgs& a) override {
    // AutoFitBehavior is the fifteenth argument; the eleven between stay omitted.
    std::vector<V> args = {Opt(a.Separator), Opt(a.NumRows), Opt(a.NumColumns)};
    if (a.AutoFitBehavior) {
      // The three arguments given and eleven omitted ones make fourteen, so the next one lands in
      // the fifteenth place. When no behavior was asked for, the list stays at three.
      args.resize(14, M());
      args.push_back(V::Long(*a.AutoFitBehavior));
    }
    Disp table;
    auto convert = [&] {
      // r holds the table's reference until the Disp below takes its own, so it must live to the
      // end of the lambda.
      V r = d_.Call(L"ConvertToTable", args);
      IDispatch* t = r.AsObject();
      if (!t) throw host::Error("ConvertToTable 没有返回表格");
      table = Disp(t);
    };
    // Of use only after convert has run, since `table` is empty until then.
    auto tableEnd = [&] { return table.Obj(L"Range").GetLong(L"End"); };
    // The host makes separators cell marks and ends each row with a row mark: told as those
    // small edits, the text of the cells still stands where it was read, and its markup is
    // converted. When the document's growth says otherwise, or the text is not whole
    // paragraphs, the whole stretch is told as changed: the table takes the range's place.
    MarkPlaces* measurer = Measurer();
    // The small edits need a known separator to be worked out and a measurer to be checked
    // against. Lacking either, the conversion is told as one changed block.
    if (!measurer || !a.Separator) {
      MeasuredBlockEdit(d_, convert, tableEnd);
      return Wrap<ComTable>(table);
    }
    // Read before the conversion, because the edits are told in the positions of the text as it
    // was.
    const long start = d_.GetLong(L"Start"), oldEnd = d_.GetLong(L"End");
    const long before = measurer->Length();
    // The host converts whole paragraphs: a range that stops before its last paragraph's
    // mark is read with the mark.
    host::Text text = GetText();
    long textEnd = oldEnd;
    // With "a,b" at 10 to 13 and its paragraph mark left out, the next character is read too and
    // textEnd becomes 14. An empty text is left alone; it yields no edits and ends up told as a
    // whole stretch.
    if (!text.empty() && text.back() != host::kParagraphMark) {
      // A failure here is not fatal: the text then still lacks its mark, TableConversionEdits
      // gives nothing, and the whole stretch is told as changed.
      host::Ignoring([&] {
        V next = d_.Get(L"Next", {V::Long(host::wdCharacter), V::Long(1)});
        // Only the first character is taken, since the host may give an end mark as the two
        // characters CR BEL.
        if (IDispatch* n = next.AsObject()) text += Disp(n).GetText(L"Text").substr(0, 1);
        textEnd += 1;
      });
    }
    // The last argument compares the end of the text with the document's length before the
    // conversion: when the text reaches it, its last mark is the document's own, which the table
    // does not take.
    auto edits = host::TableConversionEdits(text, start, static_cast<char16_t>(*a.Separator),
                                            textEnd >= before);
    // newEnd also serves as the choice between the two ways of telling: 0, which no table's end
    // can be, means the small edits hold.
    long delta = 0, newEnd = 0;
    try {
      convert();
      delta = measurer->Length() - before;
      // Checks the edits against what the host did. Away from the document's end, "a,b" and "c" as
      // two paragraphs cut at the comma grow by 1 for the first row mark and by 2 for the second
      // row's missing cell and row mark. If delta is not 3, the edits do not describe this
      // conversion and are dropped.
      if (!edits || [&] {
            long grown = 0;
            for (const host::TextEdit& e : *edits) grown += e.inserted - e.removed;
            return grown != delta;
          }())
        newEnd = std::max(tableEnd(), oldEnd + delta);
    } catch (...) {
      // The host may have changed part of the text before it failed, so no place after the start
      // can be relied on; the error still goes on to the caller.
      UnknownEdit();
      throw;
    }
    // Each live set of places is told, not only the one that measured.
    for (MarkPlaces* p : LivePlaces()) {
      if (newEnd) {
        // The old end is worked back from the new one. With oldEnd 16, delta 5 and a table ending
        // at 19, newEnd is max(19, 21) = 21 and the old end 16. A table ending at 22 gives 17,
        // which takes in a mark the range had left out. The max keeps the old end from falling
        // before oldEnd.
        p->Edited(start, newEnd - delta, newEnd);
        continue;
      }
      // The order must stay as given, from the end back: each edit then leaves the places of those
      // still to come unmoved.
      for (const host::TextEdit& e : *edits)
        p->Edited(e.start, e.start + e.removed, e.start + e.inserted);
    }
    return Wrap<ComTable>(table);
  }
  float SectionTextWidth() override {
    // In points: a page 595 wide with margins of 90 on both sides leaves 415. Text columns and a
    // gutter are not taken into account.
    Disp page = d_.Obj(L"PageSetup");
    return page.GetFloat(L"PageWidth") - page.GetFloat(L"LeftMargin") -
           page.GetFloat(L"RightMargin");
  }
  void InsertEquation(const std::string& omml, bool display) override {
    // InsertXML puts the equation in the place of what the range holds, so the length can change
    // either way and is measured.
    MeasuredInPlaceEdit(d_, [&] { d_.Call(L"InsertXML", {T8(EquationPackage(omml, display))}); });
  }

 private:
  bool cell_;
};

// The user's defaults for new borders, which are only read here.
class ComOptions : public host::Options, public ComObject {
 public:
  using ComObject::ComObject;
  int DefaultBorderLineStyle() override { return d_.GetLong(L"DefaultBorderLineStyle"); }
  int DefaultBorderLineWidth() override { return d_.GetLong(L"DefaultBorderLineWidth"); }
  long DefaultBorderColor() override { return d_.GetLong(L"DefaultBorderColor"); }
};

// The document together with the places of its literal marks. The marks belong to this object and
// not to the host's document, so they are gone when it is, and a second wrapper of the same
// document starts with none.
class ComDocument : public host::Document, public ComObject {
 public:
  // The user's search settings are read when a run takes the document and put back when
  // it lets it go: the run's searches leave nothing of theirs in the user's Find.
  ComDocument(Disp d, host::Application& app)
      : ComObject(std::move(d)),
        app_(app),
        marks_([this] { return d_.Obj(L"Content").GetLong(L"End"); }),
        userFind_(ReadFindSettings(d_)) {}
  ~ComDocument() override {
    // Empty when no settings were read at the start, and then there is nothing to put back.
    if (userFind_) RestoreFindSettings(d_, *userFind_);
  }
  // A copy would share the lambda in marks_, which is bound to the first object's address, and
  // would put the user's search settings back a second time.
  ComDocument(const ComDocument&) = delete;
  ComDocument& operator=(const ComDocument&) = delete;
  host::Text ContentText() override { return PositionedText(d_); }
  host::Application& Application() override { return app_; }
  std::shared_ptr<host::Range> Content() override { return WrapRange(d_.Obj(L"Content")); }
  std::shared_ptr<host::Paragraphs> Paragraphs() override {
    return Wrap<ComParagraphs>(d_.Obj(L"Paragraphs"));
  }
  std::shared_ptr<host::Range> Range(long start, long end) override {
    return WrapRange(d_.Obj(L"Range", {V::Long(start), V::Long(end)}));
  }
  std::shared_ptr<host::Hyperlinks> Hyperlinks() override {
    return Wrap<ComHyperlinks>(d_.Obj(L"Hyperlinks"));
  }
  std::shared_ptr<host::Tables> Tables() override { return Wrap<ComTables>(d_.Obj(L"Tables")); }
  // Literal marks as live ranges of the host's, their places kept by MarkPlaces.
  void MarkLiteral(long start, long end) override {
    // An empty or reversed span marks nothing and is passed over without an error.
    if (end > start) marks_.Add(Range(start, end));
  }
  std::vector<std::pair<long, long>> LiteralSpans(long start, long end) override {
    return marks_.Spans(start, end);
  }
  bool HasLiteral(long start, long end) override { return marks_.Any(start, end); }
  void ClearLiterals() override { marks_.Clear(); }
  bool AddEditListener(host::EditListener* l) override {
    // Listeners hang on marks_ because that is the object edits are told to.
    marks_.Listen(l);
    return true;
  }
  void RemoveEditListener(host::EditListener* l) override { marks_.StopListening(l); }

 private:
  // Not owned: the application has to outlive each document it hands out.
  host::Application& app_;
  // Its lambda reads the end of the document's content, which is the length that edits are
  // measured by. It reaches d_ through this object, so it must not be called after the object is
  // gone.
  MarkPlaces marks_;
  std::optional<FindSettings> userFind_;
};

class ComApplication : public host::Application, public ComObject {
 public:
  using ComObject::ComObject;
  std::shared_ptr<host::Document> ActiveDocument() override {
    // Each call builds a new ComDocument, which reads the Find settings anew and has no marks yet.
    // A run should take the document once and hold on to it.
    return std::make_shared<ComDocument>(d_.Obj(L"ActiveDocument"), *this);
  }
  bool ScreenUpdating() override { return d_.GetBool(L"ScreenUpdating"); }
  void SetScreenUpdating(bool v) override { d_.Put(L"ScreenUpdating", V::Bool(v)); }
  std::string StatusBar() override { return host::Utf8(d_.GetText(L"StatusBar")); }
  void SetStatusBar(const std::string& v) override { d_.Put(L"StatusBar", T8(v)); }
  host::Text DefaultTableSeparator() override { return d_.GetText(L"DefaultTableSeparator"); }
  void SetDefaultTableSeparator(const host::Text& v) override {
    d_.Put(L"DefaultTableSeparator", T(v));
  }
  std::shared_ptr<host::ListGallery> ListGalleries(int index) override {
    return Wrap<ComListGallery>(d_.Obj(L"ListGalleries").Obj(L"Item", {V::Long(index)}));
  }
  std::shared_ptr<host::Options> Options() override { return Wrap<ComOptions>(d_.Obj(L"Options")); }
  float InchesToPoints(float inches) override {
    // The host does the sum; an inch is 72 points.
    return d_.Call(L"InchesToPoints", {V::Float(inches)}).AsFloat();
  }
  float CentimetersToPoints(float cm) override {
    return d_.Call(L"CentimetersToPoints", {V::Float(cm)}).AsFloat();
  }
  std::shared_ptr<host::CommandBars> CommandBars() override {
    return WrapCommandBars(d_.Obj(L"CommandBars"));
  }
};

}  // namespace

// Stands after the classes because it needs ComRange complete, while wrappers further up, such as
// ComParagraph, already call it.
std::shared_ptr<host::Range> WrapRange(const Disp& d) { return std::make_shared<ComRange>(d); }
std::shared_ptr<host::Range> WrapCellRange(const Disp& d) {
  return std::make_shared<ComRange>(d, true);
}

std::unique_ptr<host::Application> WrapApplication(IDispatch* application) {
  // Disp takes a reference of its own, so the caller still has to release the one it holds.
  return std::make_unique<ComApplication>(Disp(application));
}

std::u16string ActiveDocumentFolder(host::Application& app) {
  auto* com = dynamic_cast<ComApplication*>(&app);
  // An application that is not one of these wrappers has no host object to ask and gives an empty
  // folder, the same answer as a failed call or a document never saved.
  if (!com) return {};
  try {
    // Asks the host directly instead of through ActiveDocument(), which would build a ComDocument
    // and so read and restore the user's Find settings just to learn a path.
    return com->d().Obj(L"ActiveDocument").GetText(L"Path");
  } catch (const std::exception&) {
    return {};
  }
}

// Null stands for every failure, be it another kind of application or no open window, so callers
// have to cope with having no owner window.
HWND ActiveWindowHandle(host::Application& app) {
  auto* com = dynamic_cast<ComApplication*>(&app);
  if (!com) return nullptr;
  try {
    // A window handle's value fits in 32 bits on both bitnesses; the host gives it as a Long.
    long h = com->d().Obj(L"ActiveWindow").GetLong(L"Hwnd");
    // LONG_PTR widens with the sign, as Windows widens its 32-bit handles: a value with its top
    // bit set arrives as a negative Long and keeps its upper half filled with ones.
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(h));
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace host_com
