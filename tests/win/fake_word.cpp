/*
 * Presents the document model as automation objects that a client drives by member name. The Serve
 * functions create an object, register its members with Def as lambdas that forward to the model,
 * and return it with one reference, which SetObject passes to the caller. Positions and text of
 * ranges go through ToWord, ToModel, WordText and WordEdit, which add what fields and cell marks
 * occupy when gBars asks for Word's rules. Command bar objects work on plain state records, write
 * to a log in Bars and throw where Bars says to refuse. ServeApplication is the entry and sets
 * gBars; the application and its Bars are held by plain pointer and must outlive the objects
 * served.
 */
#include "win/fake_word.h"

#include "host/commandbars.h"
#include "host/text.h"
#include "host_com/com_host.h"
#include "model/host_impl.h"

namespace testhost {

namespace {

// Keeps the model object alive for as long as a client holds the automation object. T, not the
// type name, is what Unwrap tests, so kinds that share a T ("Borders" and "Font" both hold a
// host::Font) unwrap alike.
template <typename T>
class Holder : public DispObject {
 public:
  Holder(std::string type, std::shared_ptr<T> obj) : DispObject(std::move(type)), obj(obj) {}
  std::shared_ptr<T> obj;
};

// Gets back the model object behind an argument the client passed. Ours gives null for a foreign
// object and dynamic_cast keeps it null, so a foreign object and one of ours holding another T end
// in the same error.
template <typename T>
std::shared_ptr<T> Unwrap(IDispatch* p) {
  auto* h = dynamic_cast<Holder<T>*>(Ours(p));
  if (!h) throw host::Error("类型不匹配: 不是本宿主的对象");
  return h->obj;
}

std::string U8(const std::u16string& s) { return host::Utf8(s); }

// ---- Word's positions over the model's -------------------------------------------------

Bars* gBars = nullptr;  // the application served last: its rules hold for every range
// False before an application is served and again once its Bars is gone. ToWord, ToModel and
// WordEdit test this first, so they reach gBars->fields only when there is one.
bool Rules() { return gBars && gBars->wordRules; }

// Where field i's begin mark stands in Word: its text's start less nothing, plus what every
// field before it hides.
long FieldBegin(size_t i) {
  // A field hides its prefix (begin mark, code, separator) and one end mark, hence prefix + 1
  // each. With prefixes 20 and 30 before it, field i begins 21 + 31 = 52 places later than its
  // model start. The caller must make sure that gBars is set and i is in range.
  long shift = 0;
  for (size_t j = 0; j < i; ++j) shift += gBars->fields[j].prefix + 1;
  return gBars->fields[i].result->Start() + shift;
}

// The Word position of model position m: as a range's start (a character's place), or as a
// non-empty range's end (one past its last character).
long ToWord(long m, bool asEnd) {
  if (!Rules()) return m;
  // An end belongs to the character before it. Judged by the character after it, a range closing
  // with a field's result would take in the end mark too.
  const long c = asEnd ? m - 1 : m;  // the character that decides
  long w = m;
  // Take a field with result 5..8 and prefix 20: Word has the begin mark at 5, the result at
  // 25..28 and the end mark at 28. Start 5 gives 25, end 8 gives 28 because character 7 is still
  // inside, and start 8 gives 29, past the end mark.
  for (auto& f : gBars->fields) {
    // Stopping here is right only because the fields are sorted by start; Hyperlinks.Add keeps
    // them so.
    if (c < f.result->Start()) break;
    w += f.prefix + (c >= f.result->End() ? 1 : 0);
  }
  return w;
}

// The model position of Word position w: a place in a field's code is its text's start.
long ToModel(long w) {
  if (!Rules()) return w;
  long shift = 0;
  // The inverse of ToWord, with shift as the places hidden by the fields already passed. For
  // result 5..8 and prefix 20: 5 stays 5, 10 lies in the code and gives 5, 27 gives 7, 28 and 29
  // give 8, and 30 leaves the field behind and gives 30 - 21 = 9.
  for (auto& f : gBars->fields) {
    const long a = f.result->Start(), b = f.result->End();
    const long begin = a + shift;
    // The place of the begin mark itself still counts as before the field, so only the earlier
    // fields' shift comes off.
    if (w <= begin) break;
    if (w < begin + f.prefix) return a;
    // Covers the result, the end mark and the place just past it. The minimum holds the last of
    // these at the result's end, since the mark has no model position of its own.
    if (w <= begin + f.prefix + (b - a) + 1) return std::min(w - shift - f.prefix, b);
    shift += f.prefix + 1;
  }
  return w - shift;
}

// The start and the end of a range translate differently, so callers use this pair and not ToWord
// directly.
long WordStart(host::Range& r) { return ToWord(r.Start(), false); }
long WordEnd(host::Range& r) {
  long s = r.Start(), e = r.End();
  // An empty range takes the start rule for both ends. With the end rule, an empty range at 8
  // after the field of the example above would run from 29 to 28.
  return e == s ? ToWord(s, false) : ToWord(e, true);
}

// Text as Word reads it: every cell's and row's end mark inside the range as CR BEL.
host::Text WordText(host::Range& r) {
  host::Text t = r.GetText();
  auto* impl = dynamic_cast<model::RangeImpl*>(&r);
  // The marks are found through the story, which only the model's own range gives; for another
  // kind of range, or without Word's rules, the text goes back as it is.
  if (!Rules() || !impl) return t;
  const model::Story& story = impl->doc().story();
  const long s = r.Start(), e = r.End();
  std::vector<size_t> marks;
  // Collects the marks in [s, e) that are not paragraph marks, as offsets from the range's start,
  // which serve as indices into t.
  for (long k = story.MarkIndexAtOrAfter(s); k < story.MarkCount() && story.MarkPosition(k) < e;
       ++k)
    if (story.MarkAt(k).kind != model::MarkKind::Paragraph)
      marks.push_back(static_cast<size_t>(story.MarkPosition(k) - s));
  // Inserts from the last mark to the first, so that an insertion does not move the offsets still
  // to come: marks at 2 and 5 put a BEL at 6, then at 3. The test runs before the decrement, so
  // the unsigned index never wraps inside the body.
  for (size_t i = marks.size(); i-- > 0;) t.insert(marks[i] + 1, 1, u'\a');
  return t;
}

// An edit of `r` in Word: a field whose marks both lie inside the span goes with it.
template <typename F>
void WordEdit(host::Range& r, F&& edit) {
  if (!Rules()) return edit();
  // The span and the fields it swallows are worked out before the edit, because the edit changes
  // the very ranges they are computed from.
  const long ws = WordStart(r), we = WordEnd(r);
  std::vector<size_t> gone;
  for (size_t i = 0; i < gBars->fields.size(); ++i) {
    auto& f = gBars->fields[i];
    const long begin = FieldBegin(i);
    // The end mark stands at begin + prefix + result length and must itself lie before we. With
    // result 5..8 and prefix 20 it is at 28: replacing the model range 5..8 covers 25..28 and
    // keeps the field, while 4..9 covers 4..30 and drops it.
    if (begin >= ws && begin + f.prefix + (f.result->End() - f.result->Start()) < we)
      gone.push_back(i);
  }
  edit();
  // Erases from the back so that the smaller indices in gone stay valid. If the edit throws, this
  // is not reached and the list is unchanged.
  for (size_t i = gone.size(); i-- > 0;)
    gBars->fields.erase(gBars->fields.begin() + static_cast<long>(gone[i]));
}

// Shorthands for members.
#define GET_LONG(name, expr) \
  o->Def(name, {[=](const Args&, VARIANT* r) { SetLong(r, (expr)); }, nullptr})
// These macros expect a variable o, the object being built, where they are used. The lambda
// captures by value, so the shared_ptr x it uses is copied into the member and lives on after the
// Serve function returns.
#define GET_TEXT(name, expr) \
  o->Def(name, {[=](const Args&, VARIANT* r) { SetText(r, (expr)); }, nullptr})
// A put without a get; stmt reads the new value as a.Value().
#define PUT(name, stmt) o->Def(name, {nullptr, [=](const Args& a) { stmt; }})
// The three PROP macros also need the model object to be called x, and take the bare names of its
// getter and setter.
#define PROP_LONG(name, getter, setter)                                    \
  o->Def(name, {[=](const Args&, VARIANT* r) { SetLong(r, x->getter()); }, \
                [=](const Args& a) { x->setter(LongOf(a.Value())); }})
#define PROP_FLOAT(name, getter, setter)                                    \
  o->Def(name, {[=](const Args&, VARIANT* r) { SetFloat(r, x->getter()); }, \
                [=](const Args& a) { x->setter(FloatOf(a.Value())); }})
#define PROP_BOOL(name, getter, setter)                                    \
  o->Def(name, {[=](const Args&, VARIANT* r) { SetBool(r, x->getter()); }, \
                [=](const Args& a) { x->setter(BoolOf(a.Value())); }})
// Serves methods and read-only object properties alike, since both use the get slot; the body sees
// the arguments as a and the result as r. It may hold no comma outside parentheses: braces do not
// shield commas from the preprocessor, which would take the rest for another macro argument.
#define METHOD(name, body) \
  o->Def(name,             \
         {[=]([[maybe_unused]] const Args& a, [[maybe_unused]] VARIANT* r) { body; }, nullptr})

// Declared ahead because the objects reached from a range, such as paragraphs, cells and tables,
// lead back to a range.
IDispatch* ServeRange(std::shared_ptr<host::Range> x);

IDispatch* ServeBorder(std::shared_ptr<host::Border> x) {
  auto* o = new Holder<host::Border>("Border", x);
  PROP_LONG("LineStyle", LineStyle, SetLineStyle);
  PUT("LineWidth", x->SetLineWidth(LongOf(a.Value())));
  PUT("Color", x->SetColor(LongOf(a.Value())));
  return o;
}

// Holds the font, since the borders are reached through it; a border object is made only when Item
// asks for one.
IDispatch* ServeBorders(std::shared_ptr<host::Font> x) {
  auto* o = new Holder<host::Font>("Borders", x);
  METHOD("Item", SetObject(r, ServeBorder(x->Borders(a.Long(0)))));
  return o;
}

IDispatch* ServeFont(std::shared_ptr<host::Font> x) {
  // The holder owns a share of x, and each member's lambda keeps one more.
  auto* o = new Holder<host::Font>("Font", x);
  // Word's font flags are Longs: True is -1.
  auto flag = [o, x](const char* name, bool (host::Font::*get)(), void (host::Font::*set)(bool)) {
    // The pointers to members let one lambda serve flags that differ only in the pair of methods
    // they call.
    o->Def(name, {[=](const Args&, VARIANT* r) { SetLong(r, ((*x).*get)() ? -1 : 0); },
                  [=](const Args& a) { ((*x).*set)(BoolOf(a.Value())); }});
  };
  flag("Bold", &host::Font::Bold, &host::Font::SetBold);
  flag("Italic", &host::Font::Italic, &host::Font::SetItalic);
  flag("StrikeThrough", &host::Font::StrikeThrough, &host::Font::SetStrikeThrough);
  PROP_LONG("Scaling", Scaling, SetScaling);
  o->Def("Name", {[=](const Args&, VARIANT* r) { SetText(r, x->Name()); },
                  [=](const Args& a) { x->SetName(TextOf(a.Value())); }});
  PUT("NameAscii", x->SetNameAscii(TextOf(a.Value())));
  PUT("NameOther", x->SetNameAscii(TextOf(a.Value())));
  PROP_LONG("Color", Color, SetColor);
  PROP_FLOAT("Size", Size, SetSize);
  METHOD("Borders", SetObject(r, ServeBorders(x)));
  return o;
}

// ServeParagraphFormat uses this before its definition.
IDispatch* ServeShading(std::shared_ptr<host::Shading> x);

IDispatch* ServeParagraphFormat(std::shared_ptr<host::ParagraphFormat> x) {
  auto* o = new Holder<host::ParagraphFormat>("ParagraphFormat", x);
  PROP_LONG("Alignment", Alignment, SetAlignment);
  PROP_FLOAT("LeftIndent", LeftIndent, SetLeftIndent);
  PROP_FLOAT("SpaceBefore", SpaceBefore, SetSpaceBefore);
  PROP_FLOAT("SpaceAfter", SpaceAfter, SetSpaceAfter);
  PROP_LONG("LineSpacingRule", LineSpacingRule, SetLineSpacingRule);
  // Another flag that reads as the Long -1 or 0, as in ServeFont, so PROP_BOOL does not fit.
  o->Def("DisableLineHeightGrid",
         {[=](const Args&, VARIANT* r) { SetLong(r, x->DisableLineHeightGrid() ? -1 : 0); },
          [=](const Args& a) { x->SetDisableLineHeightGrid(BoolOf(a.Value())); }});
  METHOD("Shading", SetObject(r, ServeShading(x->Shading())));
  return o;
}

IDispatch* ServeShading(std::shared_ptr<host::Shading> x) {
  auto* o = new Holder<host::Shading>("Shading", x);
  PROP_LONG("BackgroundPatternColor", BackgroundPatternColor, SetBackgroundPatternColor);
  return o;
}

IDispatch* ServeStyle(std::shared_ptr<host::Style> x) {
  auto* o = new Holder<host::Style>("Style", x);
  GET_TEXT("NameLocal", x->NameLocal());
  return o;
}

IDispatch* ServeFind(std::shared_ptr<host::Find> x) {
  auto* o = new Holder<host::Find>("Find", x);
  // Every setting goes to the model's search and is what the application's one set holds.
  static host_com::FindSettings none;
  // Picks the settings anew at each call, so a Find object follows the application served now. The
  // settings belong to the application and not to this object: what is put on one Find reads back
  // from another. Without an application, all Find objects share the static one.
  auto kept = [] { return gBars ? &gBars->find : &none; };
  // Takes the setting's place as a pointer to a data member, so reading and writing use the same
  // field of whichever set kept() returns.
  auto flag = [o, x, kept](const char* name, bool host_com::FindSettings::*field,
                           void (host::Find::*set)(bool)) {
    o->Def(name, {[=](const Args&, VARIANT* r) { SetBool(r, kept()->*field); },
                  [=](const Args& a) {
                    ((*x).*set)(BoolOf(a.Value()));
                    // Stored after the model has taken the value, so a setter that throws leaves
                    // the remembered setting as it was.
                    kept()->*field = BoolOf(a.Value());
                  }});
  };
  // Reaches the model's search only; the remembered settings, format included, keep their values.
  METHOD("ClearFormatting", x->ClearFormatting());
  o->Def("Text", {[=](const Args&, VARIANT* r) { SetText(r, kept()->text); },
                  [=](const Args& a) {
                    x->SetText(TextOf(a.Value()));
                    kept()->text = TextOf(a.Value());
                    // Records each search text that is put, in order and with repeats, while
                    // find.text holds just the latest.
                    if (gBars) gBars->findTexts.push_back(kept()->text);
                  }});
  flag("MatchWildcards", &host_com::FindSettings::wildcards, &host::Find::SetMatchWildcards);
  flag("Forward", &host_com::FindSettings::forward, &host::Find::SetForward);
  o->Def("Wrap", {[=](const Args&, VARIANT* r) { SetLong(r, kept()->wrap); },
                  [=](const Args& a) {
                    x->SetWrap(LongOf(a.Value()));
                    kept()->wrap = LongOf(a.Value());
                  }});
  flag("Format", &host_com::FindSettings::format, &host::Find::SetFormat);
  flag("MatchCase", &host_com::FindSettings::matchCase, &host::Find::SetMatchCase);
  flag("MatchWholeWord", &host_com::FindSettings::wholeWord, &host::Find::SetMatchWholeWord);
  // Goes to the model alone and has no remembered value to read back.
  PUT("MatchByte", x->SetMatchByte(BoolOf(a.Value())));
  flag("MatchSoundsLike", &host_com::FindSettings::soundsLike, &host::Find::SetMatchSoundsLike);
  flag("MatchAllWordForms", &host_com::FindSettings::allWordForms,
       &host::Find::SetMatchAllWordForms);
  // Makes a new wrapper at each call, but the replacement text lives in the shared settings, so it
  // reads back through a later wrapper too.
  METHOD("Replacement", {
    auto rep = x->Replacement();
    auto* ro = new Holder<host::Replacement>("Replacement", rep);
    ro->Def("ClearFormatting", {[=](const Args&, VARIANT*) { rep->ClearFormatting(); }, nullptr});
    ro->Def("Text", {[=](const Args&, VARIANT* r2) { SetText(r2, kept()->replacement); },
                     [=](const Args& b) {
                       // Same order as for Text above: the model first, then the remembered copy.
                       rep->SetText(TextOf(b.Value()));
                       kept()->replacement = TextOf(b.Value());
                     }});
    SetObject(r, ro);
  });
  // A placeholder passed as "missing" counts as not given, so a client may fill the first ten
  // places with them. Without Replace the call only searches; its result is the Boolean that the
  // model's Execute returns.
  METHOD("Execute", {
    // Only Replace (the eleventh argument) may be given; the others are set beforehand.
    for (size_t i = 0; i < 10; ++i)
      if (!a.Missing(i)) throw host::Error("本宿主只接受 Execute 的 Replace 参数");
    SetBool(r, x->Execute(a.Missing(10) ? host::wdReplaceNone : static_cast<int>(a.Long(10))));
  });
  o->Def("Found", {[=](const Args&, VARIANT* r) { SetBool(r, x->Found()); }, nullptr});
  return o;
}

// The members are puts only: a client sets a level up but cannot read it back through this object.
IDispatch* ServeListLevel(std::shared_ptr<host::ListLevel> x) {
  auto* o = new Holder<host::ListLevel>("ListLevel", x);
  PUT("NumberFormat", x->SetNumberFormat(TextOf(a.Value())));
  PUT("TrailingCharacter", x->SetTrailingCharacter(LongOf(a.Value())));
  PUT("NumberStyle", x->SetNumberStyle(LongOf(a.Value())));
  PUT("NumberPosition", x->SetNumberPosition(FloatOf(a.Value())));
  PUT("Alignment", x->SetAlignment(LongOf(a.Value())));
  PUT("TextPosition", x->SetTextPosition(FloatOf(a.Value())));
  PUT("ResetOnHigher", x->SetResetOnHigher(LongOf(a.Value())));
  PUT("LinkedStyle", x->SetLinkedStyle(TextOf(a.Value())));
  PUT("StartAt", x->SetStartAt(LongOf(a.Value())));
  return o;
}

IDispatch* ServeListTemplate(std::shared_ptr<host::ListTemplate> x) {
  auto* o = new Holder<host::ListTemplate>("ListTemplate", x);
  // The collection has no model class of its own, so its object holds the template again and Item
  // asks that for the level. Inner members write to their own r2: r belongs to the outer call,
  // which has ended by the time Item runs.
  METHOD("ListLevels", {
    auto* c = new Holder<host::ListTemplate>("ListLevels", x);
    c->Def("Item", {[=](const Args& b, VARIANT* r2) {
                      SetObject(r2, ServeListLevel(x->ListLevels(static_cast<int>(b.Long(0)))));
                    },
                    nullptr});
    SetObject(r, c);
  });
  PUT("Name", x->SetName(TextOf(a.Value())));
  return o;
}

IDispatch* ServeParagraph(std::shared_ptr<host::Paragraph> x) {
  auto* o = new Holder<host::Paragraph>("Paragraph", x);
  METHOD("Range", SetObject(r, ServeRange(x->Range())));
  // After the last paragraph the model gives null, and the client gets a null object instead of an
  // error, which is how a loop over Next ends.
  METHOD("Next", {
    auto next = x->Next();
    SetObject(r, next ? ServeParagraph(next) : nullptr);
  });
  return o;
}

IDispatch* ServeParagraphs(std::shared_ptr<host::Paragraphs> x) {
  auto* o = new Holder<host::Paragraphs>("Paragraphs", x);
  GET_LONG("Count", x->Count());
  // The index goes to the model as the client gave it, here and in the other model collections;
  // its base and its bounds are the model's to check.
  METHOD("Item", SetObject(r, ServeParagraph(x->Item(a.Long(0)))));
  PUT("Alignment", x->SetAlignment(LongOf(a.Value())));
  return o;
}

IDispatch* ServeCell(std::shared_ptr<host::Cell> x) {
  auto* o = new Holder<host::Cell>("Cell", x);
  METHOD("Range", SetObject(r, ServeRange(x->Range())));
  PROP_LONG("VerticalAlignment", VerticalAlignment, SetVerticalAlignment);
  return o;
}

IDispatch* ServeCells(std::shared_ptr<host::Cells> x) {
  auto* o = new Holder<host::Cells>("Cells", x);
  GET_LONG("Count", x->Count());
  METHOD("Item", SetObject(r, ServeCell(x->Item(a.Long(0)))));
  PUT("VerticalAlignment", x->SetVerticalAlignment(LongOf(a.Value())));
  return o;
}

IDispatch* ServeRow(std::shared_ptr<host::Row> x) {
  auto* o = new Holder<host::Row>("Row", x);
  METHOD("Range", SetObject(r, ServeRange(x->Range())));
  METHOD("Delete", x->Delete());
  return o;
}

IDispatch* ServeRows(std::shared_ptr<host::Rows> x) {
  auto* o = new Holder<host::Rows>("Rows", x);
  GET_LONG("Count", x->Count());
  METHOD("Item", SetObject(r, ServeRow(x->Item(a.Long(0)))));
  PROP_LONG("Alignment", Alignment, SetAlignment);
  return o;
}

IDispatch* ServeColumn(std::shared_ptr<host::Column> x) {
  auto* o = new Holder<host::Column>("Column", x);
  // The cells of this column only; the same ServeCells also serves the cells of a range.
  METHOD("Cells", SetObject(r, ServeCells(x->Cells())));
  PROP_FLOAT("PreferredWidth", PreferredWidth, SetPreferredWidth);
  return o;
}

IDispatch* ServeColumns(std::shared_ptr<host::Columns> x) {
  auto* o = new Holder<host::Columns>("Columns", x);
  GET_LONG("Count", x->Count());
  METHOD("Item", SetObject(r, ServeColumn(x->Item(a.Long(0)))));
  return o;
}

IDispatch* ServeTable(std::shared_ptr<host::Table> x) {
  auto* o = new Holder<host::Table>("Table", x);
  METHOD("Rows", SetObject(r, ServeRows(x->Rows())));
  METHOD("Columns", SetObject(r, ServeColumns(x->Columns())));
  // The two indices are passed on in the order the client gave them.
  METHOD("Cell", SetObject(r, ServeCell(x->Cell(a.Long(0), a.Long(1)))));
  METHOD("Range", SetObject(r, ServeRange(x->Range())));
  PUT("Style", x->SetStyle(TextOf(a.Value())));
  PROP_BOOL("AllowAutoFit", AllowAutoFit, SetAllowAutoFit);
  METHOD("AutoFitBehavior", x->AutoFitBehavior(static_cast<int>(a.Long(0))));
  return o;
}

IDispatch* ServeTables(std::shared_ptr<host::Tables> x) {
  auto* o = new Holder<host::Tables>("Tables", x);
  GET_LONG("Count", x->Count());
  METHOD("Item", SetObject(r, ServeTable(x->Item(a.Long(0)))));
  return o;
}

IDispatch* ServeInlineShape(std::shared_ptr<host::InlineShape> x) {
  auto* o = new Holder<host::InlineShape>("InlineShape", x);
  METHOD("Range", SetObject(r, ServeRange(x->Range())));
  PROP_FLOAT("Width", Width, SetWidth);
  PROP_FLOAT("Height", Height, SetHeight);
  return o;
}

IDispatch* ServeInlineShapes(std::shared_ptr<host::InlineShapes> x) {
  auto* o = new Holder<host::InlineShapes>("InlineShapes", x);
  GET_LONG("Count", x->Count());
  // The two flags may be left out and then count as false; the test for Missing comes first so
  // that Bool is not called on an absent argument.
  METHOD("AddPicture",
         SetObject(r, ServeInlineShape(x->AddPicture(a.Text(0), !a.Missing(1) && a.Bool(1),
                                                     !a.Missing(2) && a.Bool(2)))));
  return o;
}

IDispatch* ServeHyperlink(std::shared_ptr<host::Hyperlink> x) {
  auto* o = new Holder<host::Hyperlink>("Hyperlink", x);
  METHOD("Range", SetObject(r, ServeRange(x->Range())));
  GET_TEXT("Address", x->Address());
  GET_TEXT("ScreenTip", x->ScreenTip());
  return o;
}

IDispatch* ServeHyperlinks(std::shared_ptr<host::Hyperlinks> x) {
  auto* o = new Holder<host::Hyperlinks>("Hyperlinks", x);
  GET_LONG("Count", x->Count());
  // The anchor must be a Range object of this host, else Unwrap throws before the model is
  // touched. The first two arguments are read outright; the last four may be missing.
  METHOD("Add", {
    auto link = x->Add(Unwrap<host::Range>(a.Object(0)), a.Text(1), a.OptText(2), a.OptText(3),
                       a.OptText(4), a.OptText(5));
    if (Rules()) {  // a HYPERLINK field: " HYPERLINK "address" \l "sub" \o "tip" "
      // The code is built only for its length, as the model keeps no field codes. An address of
      // one letter gives 15 characters: 12 up to the opening quote, the letter, the closing quote
      // and a space.
      std::u16string code = u" HYPERLINK \"" + a.Text(1) + u"\" ";
      if (auto sub = a.OptText(2)) code += u"\\l \"" + *sub + u"\" ";
      if (auto tip = a.OptText(3)) code += u"\\o \"" + *tip + u"\" ";
      auto shown = link->Range();
      auto& fields = gBars->fields;
      // Finds the first field that starts after the new one, so inserting there keeps the list in
      // order of position, on which ToWord and ToModel rely.
      auto at = std::find_if(fields.begin(), fields.end(), [&](const Bars::Field& f) {
        return f.result->Start() > shown->Start();
      });
      // The 2 stands for the begin mark and the separator around the code, so a code of 15
      // characters gives a prefix of 17. The end mark is not part of the prefix; it is counted
      // apart wherever prefix + 1 appears.
      fields.insert(at, {shown, static_cast<long>(code.size()) + 2});
    }
    SetObject(r, ServeHyperlink(link));
  });
  return o;
}

// Start, End and Text speak in Word's terms and translate on each access; x itself stays in model
// positions. A put changes x in place, so objects made from the same x see the move.
IDispatch* ServeRange(std::shared_ptr<host::Range> x) {
  auto* o = new Holder<host::Range>("Range", x);
  // A start put inside a field's code lands at the start of the field's result, so reading it back
  // may give a larger number than was put.
  o->Def("Start", {[=](const Args&, VARIANT* r) { SetLong(r, WordStart(*x)); },
                   [=](const Args& a) { x->SetStart(ToModel(LongOf(a.Value()))); }});
  o->Def("End", {[=](const Args&, VARIANT* r) { SetLong(r, WordEnd(*x)); },
                 [=](const Args& a) { x->SetEnd(ToModel(LongOf(a.Value()))); }});
  // The put runs inside WordEdit, so a field that the replaced span covers whole leaves the field
  // list together with its text.
  o->Def("Text", {[=](const Args&, VARIANT* r) { SetText(r, WordText(*x)); },
                  [=](const Args& a) { WordEdit(*x, [&] { x->SetText(TextOf(a.Value())); }); }});
  // What Text leaves out; the conversions ask for field codes hidden, hidden text shown.
  METHOD("TextRetrievalMode", {
    auto* mode = new Holder<host::Range>("TextRetrievalMode", x);
    mode->Def("IncludeFieldCodes", {nullptr, [](const Args& b) {
                                      // Only a true value is refused: WordText has no field codes
                                      // to show, so false asks for what it does anyway.
                                      if (BoolOf(b.Value()))
                                        throw host::Error("本宿主不显示域代码");
                                    }});
    mode->Def("IncludeHiddenText", {nullptr, [](const Args&) {}});
    SetObject(r, mode);
  });
  METHOD("Font", SetObject(r, ServeFont(x->Font())));
  METHOD("ParagraphFormat", SetObject(r, ServeParagraphFormat(x->ParagraphFormat())));
  METHOD("Shading", SetObject(r, ServeShading(x->Shading())));
  o->Def("Style", {[=](const Args&, VARIANT* r) { SetObject(r, ServeStyle(x->Style())); },
                   [=](const Args& a) {
                     // The variant's type decides what is meant: an object must be a Style of this
                     // host, a 2-byte or 4-byte integer is a built-in style's number, and anything
                     // else is read as a style name.
                     const VARIANT& v = a.Value();
                     if (v.vt == VT_DISPATCH)
                       x->SetStyle(Unwrap<host::Style>(v.pdispVal));
                     else if (v.vt == VT_I4 || v.vt == VT_I2)
                       x->SetBuiltinStyle(LongOf(v), u"");  // a built-in id, no name
                     else
                       x->SetStyle(TextOf(v));
                   }});
  METHOD("Find", SetObject(r, ServeFind(x->Find())));
  METHOD("Paragraphs", SetObject(r, ServeParagraphs(x->Paragraphs())));
  METHOD("ListFormat", {
    auto lf = x->ListFormat();
    auto* lo = new Holder<host::ListFormat>("ListFormat", lf);
    lo->Def("ApplyListTemplate", {[=](const Args& b, VARIANT*) {
                                    // The optional values stay empty when the client leaves an
                                    // argument out, so the model can tell "not given" from false
                                    // or 0.
                                    std::optional<bool> cont;
                                    if (!b.Missing(1)) cont = b.Bool(1);
                                    std::optional<int> applyTo, behavior;
                                    if (!b.Missing(2)) applyTo = static_cast<int>(b.Long(2));
                                    if (!b.Missing(3)) behavior = static_cast<int>(b.Long(3));
                                    lf->ApplyListTemplate(Unwrap<host::ListTemplate>(b.Object(0)),
                                                          cont, applyTo, behavior);
                                  },
                                  nullptr});
    SetObject(r, lo);
  });
  METHOD("Tables", SetObject(r, ServeTables(x->Tables())));
  METHOD("Cells", SetObject(r, ServeCells(x->Cells())));
  METHOD("InlineShapes", SetObject(r, ServeInlineShapes(x->InlineShapes())));
  // The section's page as the host gives it: 90-point side margins around the model's text.
  METHOD("PageSetup", {
    auto* page = new Holder<host::Range>("PageSetup", x);
    page->Def(
        "PageWidth",
        {[=](const Args&, VARIANT* v) { SetFloat(v, x->SectionTextWidth() + 180); }, nullptr});
    page->Def("LeftMargin", {[](const Args&, VARIANT* v) { SetFloat(v, 90); }, nullptr});
    page->Def("RightMargin", {[](const Args&, VARIANT* v) { SetFloat(v, 90); }, nullptr});
    SetObject(r, page);
  });
  METHOD("Hyperlinks", SetObject(r, ServeHyperlinks(x->Hyperlinks())));
  // InsertXML as the COM host uses it for an equation: a one-paragraph package whose
  // m:oMath goes to the model, set apart when it stands in an m:oMathPara.
  METHOD("InsertXML", {
    std::string xml = U8(a.Text(0));
    size_t s = xml.find("<m:oMath>");
    size_t e = xml.rfind("</m:oMath>");
    if (s == std::string::npos || e == std::string::npos || e < s)
      throw host::Error("本宿主的 InsertXML 只接受公式");
    x->InsertEquation(xml.substr(s, e + 10 - s), xml.find("<m:oMathPara>") != std::string::npos);
  });
  PROP_LONG("HighlightColorIndex", HighlightColorIndex, SetHighlightColorIndex);
  // With no argument the range collapses to its start.
  METHOD("Collapse",
         x->Collapse(a.Missing(0) ? host::wdCollapseStart : static_cast<int>(a.Long(0))));
  // Defaults to one character forward. The count is passed on as it is, without going through
  // ToModel, and the model's answer is returned the same way.
  METHOD("MoveEnd",
         SetLong(r, x->MoveEnd(a.Missing(0) ? host::wdCharacter : static_cast<int>(a.Long(0)),
                               a.Missing(1) ? 1 : a.Long(1))));
  // Wrapped like the Text put, since deleting can also take whole fields along; the model's return
  // value is set from inside the edit.
  METHOD("Delete", WordEdit(*x, [&] { SetLong(r, x->Delete()); }));
  // The character after the range (Next(wdCharacter, 1)), nothing at the document's end.
  METHOD("Next", {
    auto* impl = dynamic_cast<model::RangeImpl*>(x.get());
    if (!impl || (!a.Missing(0) && a.Long(0) != host::wdCharacter) ||
        (!a.Missing(1) && a.Long(1) != 1))
      throw host::Error("本宿主的 Next 只给下一个字符");
    const long e = x->End();
    SetObject(r, e < impl->doc().story().Length()
                     ? ServeRange(std::make_shared<model::RangeImpl>(impl->docPtr(), e, e + 1))
                     : nullptr);
  });
  // Needs no WordEdit: it adds text and removes none, so no field can be swallowed.
  METHOD("InsertAfter", x->InsertAfter(a.Text(0)));
  // Takes the separator, rows, columns and, at index 14, the fit behaviour. Anything given at 3 to
  // 13 is an error, raised before the table is made. An argument left out leaves its field of args
  // at the default.
  METHOD("ConvertToTable", {
    host::ConvertToTableArgs args;
    if (!a.Missing(0)) args.Separator = static_cast<int>(a.Long(0));
    args.NumRows = a.OptLong(1);
    args.NumColumns = a.OptLong(2);
    for (size_t i = 3; i < 14; ++i)
      if (!a.Missing(i)) throw host::Error("本宿主不接受 ConvertToTable 的这个参数");
    if (!a.Missing(14)) args.AutoFitBehavior = static_cast<int>(a.Long(14));
    SetObject(r, ServeTable(x->ConvertToTable(args)));
  });
  return o;
}

IDispatch* ServeDocument(std::shared_ptr<host::Document> x, const Bars& bars) {
  auto* o = new Holder<host::Document>("Document", x);
  // Captured as a pointer because capturing the reference with [=] would copy the whole Bars into
  // the lambda; this way Path reads the folder as it is at the time of the call.
  const Bars* b = &bars;
  GET_TEXT("Path", b->documentFolder);
  METHOD("Content", SetObject(r, ServeRange(x->Content())));
  METHOD("Paragraphs", SetObject(r, ServeParagraphs(x->Paragraphs())));
  // Each end is translated by itself. A span wholly inside a field's code becomes empty: with
  // result 5..8 and prefix 20, Range(6, 24) is the model's 5..5.
  METHOD("Range", SetObject(r, ServeRange(x->Range(ToModel(a.Long(0)), ToModel(a.Long(1))))));
  METHOD("Hyperlinks", SetObject(r, ServeHyperlinks(x->Hyperlinks())));
  METHOD("Tables", SetObject(r, ServeTables(x->Tables())));
  // The fields, each with the places of its code and of its result.
  METHOD("Fields", {
    auto* fields = new DispObject("Fields");
    fields->Def("Count", {[](const Args&, VARIANT* r2) {
                            // Without Word's rules there are no fields to count, whatever the list
                            // holds.
                            SetLong(r2, Rules() ? static_cast<long>(gBars->fields.size()) : 0);
                          },
                          nullptr});
    fields->Def(
        "Item",
        {[](const Args& b, VARIANT* r2) {
           // Clients count from 1. Index 0 or a negative one turns into a huge unsigned number, so
           // the single comparison below rejects it along with one past the end.
           const size_t i = static_cast<size_t>(b.Long(0) - 1);
           if (!Rules() || i >= gBars->fields.size()) throw host::Error("集合所要求的成员不存在。");
           // Keeps the index and not the field itself. The places are computed when asked for, so
           // no field may be added or dropped before this one while the object is in use.
           auto* field = new DispObject("Field");
           // Builds a small range object with just Start and End, for the code or for the result.
           auto span = [i](const char* name, bool code) {
             auto* range = new DispObject(name);
             auto at = [i, code](bool end) {
               const auto& f = gBars->fields[i];
               const long begin = FieldBegin(i);
               // The code lies between the begin mark and the separator, both left out. With begin
               // 5 and prefix 20 it spans 6..24, and the result, if three characters long, spans
               // 25..28.
               if (code) return end ? begin + f.prefix - 1 : begin + 1;
               return begin + f.prefix + (end ? f.result->End() - f.result->Start() : 0);
             };
             range->Def("Start",
                        {[=](const Args&, VARIANT* r3) { SetLong(r3, at(false)); }, nullptr});
             range->Def("End", {[=](const Args&, VARIANT* r3) { SetLong(r3, at(true)); }, nullptr});
             return range;
           };
           field->Def("Code",
                      {[=](const Args&, VARIANT* r3) { SetObject(r3, span("FieldCode", true)); },
                       nullptr});
           field->Def("Result",
                      {[=](const Args&, VARIANT* r3) { SetObject(r3, span("FieldResult", false)); },
                       nullptr});
           SetObject(r2, field);
         },
         nullptr});
    SetObject(r, fields);
  });
  return o;
}

// ---- Command bars that record -----------------------------------------------------------

class ButtonHolder : public Holder<ButtonState> {
 public:
  using Holder::Holder;
  // Clears the state's pointer to this object, so a later FireClick finds none and returns 0. The
  // comparison matters when the same button was served again: the older object's end must not
  // clear the pointer to the newer one.
  ~ButtonHolder() override {
    if (obj->object == this) obj->object = nullptr;
  }
};

IDispatch* ServeButton(Bars& bars, std::shared_ptr<ButtonState> b) {
  auto* o = new ButtonHolder("CommandBarButton", b);
  o->OfferEvents(host_com::DIID_CommandBarButtonEvents);
  // A plain pointer without a reference, as counting one would tie the object to its own state.
  // Clicks therefore reach the sinks only while a client holds the button.
  b->object = o;
  // Registers a property whose puts are recorded. bars is captured by reference so that the log
  // and the refusals are the caller's own and not a copy.
  auto prop = [&bars, o](const char* name, std::function<void(VARIANT*)> get,
                         std::function<void(const VARIANT&)> set) {
    o->Def(name, {[=](const Args&, VARIANT* r) { get(r); },
                  [=, &bars](const Args& a) {
                    std::string call = std::string("Button.") + name;
                    // The refusal comes first, so a refused put leaves neither a log entry nor a
                    // change in the button.
                    if (bars.refuse.count(call)) throw host::Error("宿主拒绝了 " + call);
                    bars.log.push_back(call + "=" + U8(TextOf(a.Value())));
                    set(a.Value());
                  }});
  };
  prop(
      "Style", [b](VARIANT* r) { SetLong(r, b->style); },
      [b](const VARIANT& v) { b->style = LongOf(v); });
  prop(
      "Caption", [b](VARIANT* r) { SetText(r, b->caption); },
      [b](const VARIANT& v) { b->caption = TextOf(v); });
  prop(
      "FaceId", [b](VARIANT* r) { SetLong(r, b->faceId); },
      [b](const VARIANT& v) { b->faceId = LongOf(v); });
  prop(
      "TooltipText", [b](VARIANT* r) { SetText(r, b->tooltip); },
      [b](const VARIANT& v) { b->tooltip = TextOf(v); });
  // Acts as a click by the user would: the sinks are called, and what they leave in cancel is
  // dropped.
  o->Def("Execute", {[b](const Args&, VARIANT*) {
                       bool cancel = false;
                       FireClick(*b, cancel);
                     },
                     nullptr});
  return o;
}

IDispatch* ServeBar(Bars& bars, std::shared_ptr<BarState> s) {
  auto* o = new Holder<BarState>("CommandBar", s);
  // Guards the members that need a living bar. The state outlives deletion, so a client's old
  // object can answer with an error; Name does not use the guard and still reads.
  auto alive = [s] {
    if (s->deleted) throw host::Error("此对象已被删除。");
  };
  o->Def("Name", {[=](const Args&, VARIANT* r) { SetText(r, s->name); }, nullptr});
  o->Def("Visible",
         {[=](const Args&, VARIANT* r) {
            alive();
            SetBool(r, s->visible);
          },
          [=, &bars](const Args& a) {
            alive();
            // Checked after alive, so a deleted bar reports its deletion even when the put is also
            // set to be refused.
            if (bars.refuse.count("Bar.Visible")) throw host::Error("宿主拒绝了 Bar.Visible");
            s->visible = BoolOf(a.Value());
            // Logged after the change, with the value as stored; a put that throws leaves no
            // entry.
            bars.log.push_back(std::string("Bar.Visible=") + (s->visible ? "True" : "False"));
          }});
  o->Def("Position", {[=](const Args&, VARIANT* r) {
                        alive();
                        SetLong(r, s->position);
                      },
                      [=, &bars](const Args& a) {
                        alive();
                        if (bars.refuse.count("Bar.Position"))
                          throw host::Error("宿主拒绝了 Bar.Position");
                        s->position = LongOf(a.Value());
                        bars.log.push_back("Bar.Position=" + std::to_string(s->position));
                      }});
  o->Def("Delete", {[=, &bars](const Args&, VARIANT*) {
                      alive();
                      // Only marks the state. It stays in the list of bars, where Count, Item and
                      // Add pass over it, and a second Delete fails in alive.
                      s->deleted = true;
                      bars.log.push_back("Bar(" + U8(s->name) + ").Delete");
                    },
                    nullptr});
  o->Def("Controls",
         {[=, &bars](const Args&, VARIANT* r) {
            alive();
            // Shares the bar's state, so a control added through one Controls object is counted by
            // another.
            auto* c = new Holder<BarState>("CommandBarControls", s);
            c->Def("Count", {[=](const Args&, VARIANT* r2) {
                               SetLong(r2, static_cast<long>(s->controls.size()));
                             },
                             nullptr});
            c->Def("Add", {[=, &bars](const Args& a, VARIANT* r2) {
                             if (bars.refuse.count("Controls.Add"))
                               throw host::Error("宿主拒绝了 Controls.Add");
                             auto b = std::make_shared<ButtonState>();
                             // A missing type counts as 1. The number of arguments is stored
                             // beside it, as the type alone does not show whether one was given.
                             b->type = a.Missing(0) ? 1 : a.Long(0);
                             b->argsToAdd = a.size();
                             // The bar's state owns the button's state from here on, so the button
                             // stays after the client lets go of its object.
                             s->controls.push_back(b);
                             bars.log.push_back("Controls.Add(" + std::to_string(b->type) + ")");
                             SetObject(r2, ServeButton(bars, b));
                           },
                           nullptr});
            SetObject(r, c);
          },
          nullptr});
  return o;
}

}  // namespace

Bars::~Bars() {
  // Another Bars may have been served since; only the one in use resets the pointer, after which
  // positions are no longer translated and Find falls back to its static settings.
  if (gBars == this) gBars = nullptr;
}

// Calls each advised sink in turn and returns how many calls succeeded, which is 0 when no
// automation object exists for the button.
int FireClick(ButtonState& button, bool& cancelDefault) {
  if (!button.object) return 0;
  int reached = 0;
  for (IDispatch* sink : button.object->Sinks()) {
    // Starts from the value so far, so a sink sees what the sinks before it decided and may change
    // it either way.
    VARIANT_BOOL cancel = cancelDefault ? VARIANT_TRUE : VARIANT_FALSE;
    VARIANT args[2];
    // Last first: CancelDefault by reference, then Ctrl.
    args[0].vt = VT_BOOL | VT_BYREF;
    // The sink writes straight into the local cancel, which must stay in place until Invoke
    // returns.
    args[0].pboolVal = &cancel;
    args[1].vt = VT_DISPATCH;
    // Lent for the length of the call, with no AddRef here and no VariantClear after; a sink that
    // keeps the button must take its own reference.
    args[1].pdispVal = button.object;
    DISPPARAMS params{args, nullptr, 2, 0};
    if (SUCCEEDED(sink->Invoke(host_com::kDispidClick, IID_NULL, LOCALE_USER_DEFAULT,
                               DISPATCH_METHOD, &params, nullptr, nullptr, nullptr)))
      ++reached;
    // Read back whether or not the call succeeded, and turned into a plain bool: any value but
    // VARIANT_FALSE cancels.
    cancelDefault = cancel != VARIANT_FALSE;
  }
  return reached;
}

IDispatch* ServeApplication(host::Application& app, Bars& bars) {
  // From here on every range follows these rules, also ranges of an application served earlier.
  gBars = &bars;
  auto* o = new DispObject("Application");
  // Pointers, so that the [=] captures below copy an address and not the application or its bars.
  host::Application* x = &app;
  Bars* b = &bars;
  // A new wrapper at each access, so a client that compares two of them by pointer sees different
  // objects for one document.
  METHOD("ActiveDocument", SetObject(r, ServeDocument(x->ActiveDocument(), *b)));
  METHOD("ActiveWindow", {
    if (!b->window) throw host::Error("该命令无效，因为没有打开的文档。");
    auto* w = new DispObject("Window");
    HWND h = b->window;
    w->Def("Hwnd", {[=](const Args&, VARIANT* r2) {
                      // Window handles have only 32 significant bits even in a 64-bit process, so
                      // narrowing to long loses nothing.
                      SetLong(r2, static_cast<long>(reinterpret_cast<LONG_PTR>(h)));
                    },
                    nullptr});
    SetObject(r, w);
  });
  PROP_BOOL("ScreenUpdating", ScreenUpdating, SetScreenUpdating);
  // The host keeps the status text in UTF-8, so it is converted both ways.
  o->Def("StatusBar", {[=](const Args&, VARIANT* r) { SetText(r, host::Utf16(x->StatusBar())); },
                       [=](const Args& a) { x->SetStatusBar(U8(TextOf(a.Value()))); }});
  o->Def("DefaultTableSeparator",
         {[=](const Args&, VARIANT* r) { SetText(r, x->DefaultTableSeparator()); },
          [=](const Args& a) { x->SetDefaultTableSeparator(TextOf(a.Value())); }});
  METHOD("ListGalleries", {
    auto* g = new DispObject("ListGalleries");
    g->Def("Item", {[=](const Args& b, VARIANT* r2) {
                      // Gallery and template collection objects both hold gal, so a client may
                      // release the gallery and go on using the templates.
                      auto gal = x->ListGalleries(static_cast<int>(b.Long(0)));
                      auto* go = new Holder<host::ListGallery>("ListGallery", gal);
                      go->Def("ListTemplates",
                              {[=](const Args&, VARIANT* r3) {
                                 auto* t = new Holder<host::ListGallery>("ListTemplates", gal);
                                 t->Def("Item", {[=](const Args& c, VARIANT* r4) {
                                                   SetObject(r4,
                                                             ServeListTemplate(gal->ListTemplates(
                                                                 static_cast<int>(c.Long(0)))));
                                                 },
                                                 nullptr});
                                 SetObject(r3, t);
                               },
                               nullptr});
                      SetObject(r2, go);
                    },
                    nullptr});
    SetObject(r, g);
  });
  // The three border defaults can be read but not put.
  METHOD("Options", {
    auto opts = x->Options();
    auto* oo = new Holder<host::Options>("Options", opts);
    oo->Def(
        "DefaultBorderLineStyle",
        {[=](const Args&, VARIANT* r2) { SetLong(r2, opts->DefaultBorderLineStyle()); }, nullptr});
    oo->Def(
        "DefaultBorderLineWidth",
        {[=](const Args&, VARIANT* r2) { SetLong(r2, opts->DefaultBorderLineWidth()); }, nullptr});
    oo->Def("DefaultBorderColor",
            {[=](const Args&, VARIANT* r2) { SetLong(r2, opts->DefaultBorderColor()); }, nullptr});
    SetObject(r, oo);
  });
  METHOD("InchesToPoints", SetFloat(r, x->InchesToPoints(a.Float(0))));
  METHOD("CentimetersToPoints", SetFloat(r, x->CentimetersToPoints(a.Float(0))));

  o->Def("CommandBars", {[=](const Args&, VARIANT* r) {
                           auto* c = new DispObject("CommandBars");
                           c->Def("Count", {[=](const Args&, VARIANT* r2) {
                                              // Deleted bars remain in the list, so its size would
                                              // be too large.
                                              long n = 0;
                                              for (auto& s : b->bars) n += s->deleted ? 0 : 1;
                                              SetLong(r2, n);
                                            },
                                            nullptr});
                           c->Def("Item", {[=](const Args& a, VARIANT* r2) {
                                             std::u16string name = a.Text(0);
                                             // Logged before the search, so a lookup that finds
                                             // nothing leaves an entry too.
                                             b->log.push_back("CommandBars.Item(" + U8(name) + ")");
                                             for (auto& s : b->bars)
                                               if (!s->deleted && s->name == name) {
                                                 // Each lookup gives a new object over the same
                                                 // state; the name must match exactly, and a deleted
                                                 // bar is not found.
                                                 SetObject(r2, ServeBar(*b, s));
                                                 return;
                                               }
                                             throw host::Error("无效的过程调用或参数");
                                           },
                                           nullptr});
                           c->Def("Add",
                                  {[=](const Args& a, VARIANT* r2) {
                                     // Refusal and the check for a duplicate both come before the
                                     // list and the log are touched, so a failed Add leaves no
                                     // trace in either.
                                     if (b->refuse.count("CommandBars.Add"))
                                       throw host::Error("宿主拒绝了 CommandBars.Add");
                                     auto s = std::make_shared<BarState>();
                                     s->name = a.Missing(0) ? u"" : a.Text(0);
                                     s->argsToAdd = a.size();
                                     // Only living bars block a name; once a bar is deleted its
                                     // name may be used again.
                                     for (auto& old : b->bars)
                                       if (!old->deleted && old->name == s->name)
                                         throw host::Error("无效的过程调用或参数");
                                     b->bars.push_back(s);
                                     b->log.push_back("CommandBars.Add(" + U8(s->name) + ")");
                                     SetObject(r2, ServeBar(*b, s));
                                   },
                                   nullptr});
                           SetObject(r, c);
                         },
                         nullptr});
  return o;
}

}  // namespace testhost
