// Bullet items: "- ", "* " or "+ " at the start of a paragraph (level 1) or after an indent of
// two columns or more (level 2): answers indent nested items by two, three or four spaces or a
// tab, and every such depth reads as the second level. Consecutive items of a level form a
// run; a run loses its markers and then takes the level's bullet template, left indent and
// 6 pt space after, as one list. Task items ("- [x] ", "- [ ] ") are left to the task step,
// which gives them their box symbols in place of a bullet.
#include <memory>
#include <utility>
#include <vector>

#include "convert/block/lists.h"
#include "convert/literal.h"

namespace convert {

namespace {

struct Level {
  bool nested;         // level 1 stands at the paragraph's start, level 2 is indented
  int bulletTemplate;  // in the bullet gallery
  float indentInches;
};

constexpr Level kLevels[] = {{false, 1, 0.25f}, {true, 2, 0.5f}};

// The leading spaces and tabs of `t`: how many characters, and how many columns they span
// (a tab reaches the next multiple of four).
struct Indent {
  size_t chars = 0;
  size_t columns = 0;
};

Indent LeadingIndent(const host::Text& t) {
  Indent in;
  for (; in.chars < t.size(); ++in.chars) {
    if (t[in.chars] == u' ')
      ++in.columns;
    else if (t[in.chars] == host::kTab)
      in.columns += 4 - in.columns % 4;
    else
      break;
  }
  return in;
}

bool IsTaskBox(const host::Text& t, size_t at) {
  return t.size() >= at + 4 && t[at] == u'[' && t[at + 2] == u']' && t[at + 3] == u' ' &&
         (t[at + 1] == u' ' || t[at + 1] == u'x' || t[at + 1] == u'X');
}

// The paragraph's whole text, mark included and nothing trimmed, is the level's indent, a
// marker, a space and anything but a task box. One leading space is no indent and no item.
bool IsItem(const host::Text& t, const Level& level) {
  Indent in = LeadingIndent(t);
  if (level.nested ? in.columns < 2 : in.chars != 0) return false;
  size_t m = in.chars;
  if (t.size() < m + 2) return false;
  char16_t c = t[m];
  return (c == u'-' || c == u'*' || c == u'+') && t[m + 1] == u' ' &&
         !(c == u'-' && IsTaskBox(t, m + 2));
}

// What goes before an item's text: the indent, the marker and every space after it.
size_t MarkerLength(const host::Text& t) {
  size_t n = LeadingIndent(t).chars + 2;
  while (n < t.size() && t[n] == u' ') ++n;
  return n;
}

// Takes the markers off a run's paragraphs and makes them one list of the level. Only the
// marker characters are deleted: the item texts keep the formatting earlier steps gave them
// and any picture or field they hold, which writing the run's text anew would lose.
void CloseRun(host::Document& doc, host::Range& run, const Level& level) {
  auto paragraphs = run.Paragraphs();
  long n = paragraphs->Count();
  auto p = paragraphs->Item(1);
  std::vector<host::SpanEdit> markers;
  for (long k = 1; k <= n && p; ++k, p = p->Next()) {
    auto r = p->Range();
    host::Text t = r->GetText();
    long cut = static_cast<long>(MarkerLength(t));
    markers.push_back({r->Start(), r->Start() + cut, {}});
  }
  doc.ReplaceSpans(markers);
  host::Application& app = doc.Application();
  run.ListFormat()->ApplyListTemplate(
      app.ListGalleries(host::wdBulletGallery)->ListTemplates(level.bulletTemplate));
  auto format = run.ParagraphFormat();
  format->SetLeftIndent(app.InchesToPoints(level.indentInches));
  format->SetSpaceAfter(6);
}

// One pass over all paragraphs for one level. A run that reaches the last paragraph is
// closed by its own pass with its own level's settings, like every other run.
void Pass(host::Document& doc, const Level& level) {
  std::shared_ptr<host::Range> run;  // the open run, from its first paragraph to its last
  host::Text t;
  for (auto p = FirstParagraph(doc); p; p = p->Next()) {
    p->ReadText(t);
    std::shared_ptr<host::Range> r = IsItem(t, level) ? p->Range() : nullptr;
    if (r && !LeadIsLiteral(doc, *r, t)) {
      if (run)
        run->SetEnd(r->End());
      else
        run = r;
    } else if (run) {
      CloseRun(doc, *run, level);
      run.reset();
    }
  }
  if (run) CloseRun(doc, *run, level);
}

}  // namespace

void ConvertnoNumberedList(host::Document& doc, Context& ctx) {
  Trap(
      ctx,
      [&] {
        for (const Level& level : kLevels) Pass(doc, level);
      },
      [](const std::string& d) { return "Error in ConvertnoNumberedList: " + d; });
}

}  // namespace convert
