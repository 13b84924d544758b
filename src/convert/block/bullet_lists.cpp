// Bullet items as the reading found them ("-", "*" or "+"): each loses its marker, the
// indent before it and the blanks of its later lines, and takes its level's bullet template,
// left indent (a quarter inch a level) and 6 pt space after. Consecutive items of a level
// form a run, one list. Task items are left to the task step, which gives them their box
// symbols in place of a bullet.
#include <memory>
#include <vector>

#include "convert/block/list_items.h"
#include "convert/block/lists.h"
#include "convert/reading/reading.h"

namespace convert {

namespace {

// The bullet gallery's template of a level: the first for the top level, the second for
// every level inside it.
int BulletTemplate(int level) { return level <= 1 ? 1 : 2; }

struct Taken {
  long at;  // a place in the item's paragraph
  int level;
};

// Gives a run of items' paragraphs their level's list, as one list.
void CloseRun(host::Document& doc, host::Range& run, int level) {
  host::Application& app = doc.Application();
  run.ListFormat()->ApplyListTemplate(
      app.ListGalleries(host::wdBulletGallery)->ListTemplates(BulletTemplate(level)));
  auto format = run.ParagraphFormat();
  format->SetLeftIndent(app.InchesToPoints(0.25f * static_cast<float>(level)));
  format->SetSpaceAfter(6);
}

}  // namespace

void ConvertnoNumberedList(host::Document& doc, Context& ctx) {
  Trap(
      ctx,
      [&] {
        // First the markers go, item by item in document order; only marker characters are
        // deleted, so the item texts keep the formatting earlier steps gave them and any
        // picture or field they hold. Every later edit stands after the items already taken,
        // so their places hold.
        const Reading& reading = ReadingOf(doc, ctx);
        std::vector<Taken> taken;
        for (const ListItem& item : reading.found().listItems) {
          if (item.ordered || item.task) continue;
          long at = TakeItem(doc, reading, item, item.marker, {});
          if (at >= 0) taken.push_back({at, item.level});
        }
        // Then the lists: a run is the items of one level whose paragraphs follow each other.
        std::shared_ptr<host::Range> run;
        int runLevel = 0;
        for (const Taken& t : taken) {
          auto para = doc.Range(t.at, t.at)->Paragraphs()->Item(1)->Range();
          if (run && runLevel == t.level && para->Start() == run->End()) {
            run->SetEnd(para->End());
            continue;
          }
          if (run) CloseRun(doc, *run, runLevel);
          run = para;
          runLevel = t.level;
        }
        if (run) CloseRun(doc, *run, runLevel);
      },
      [](const std::string& d) { return "Error in ConvertnoNumberedList: " + d; });
}

}  // namespace convert
