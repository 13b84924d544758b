// Bullet items: "- ", "* " or "+ " at the start of a paragraph (level 1) or after exactly two
// spaces (level 2). Consecutive items of a level form a run; a run loses its markers and
// then takes the level's bullet template, left indent and 6 pt space after, as one list.
#include <memory>

#include "convert/block/lists.h"
#include "convert/literal.h"

namespace convert {

namespace {

struct Level {
  size_t indent;       // spaces before the marker
  int bulletTemplate;  // in the bullet gallery
  float indentInches;
};

constexpr Level kLevels[] = {{0, 1, 0.25f}, {2, 2, 0.5f}};

// The paragraph's whole text, mark included and nothing trimmed, is `indent` spaces, a
// marker, a space and anything after.
bool IsItem(const host::Text& t, size_t indent) {
  if (t.size() < indent + 2) return false;
  for (size_t i = 0; i < indent; ++i)
    if (t[i] != u' ') return false;
  char16_t m = t[indent];
  return (m == u'-' || m == u'*' || m == u'+') && t[indent + 1] == u' ';
}

// What goes before an item's text: the indent, the marker and every space after it.
size_t MarkerLength(const host::Text& t, size_t indent) {
  size_t n = indent + 2;
  while (n < t.size() && t[n] == u' ') ++n;
  return n;
}

// Takes the markers off a run's paragraphs and makes them one list of the level. Only the
// marker characters are deleted: the item texts keep the formatting earlier steps gave them
// and any picture or field they hold, which writing the run's text anew would lose.
void CloseRun(host::Document& doc, host::Range& run, const Level& level) {
  auto paragraphs = run.Paragraphs();
  long n = paragraphs->Count();
  for (long k = 1; k <= n; ++k) {
    auto r = paragraphs->Item(k)->Range();
    host::Text t = r->GetText();
    long cut = static_cast<long>(MarkerLength(t, level.indent));
    doc.Range(r->Start(), r->Start() + cut)->Delete();
  }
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
  auto paragraphs = doc.Paragraphs();
  long count = paragraphs->Count();
  std::shared_ptr<host::Range> run;  // the open run, from its first paragraph to its last
  for (long i = 1; i <= count; ++i) {
    auto r = paragraphs->Item(i)->Range();
    host::Text t = r->GetText();
    if (IsItem(t, level.indent) && !LeadIsLiteral(doc, *r, t)) {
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
