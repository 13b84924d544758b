// Task markers: "- [x] " and "- [ ] " become "■ " and "□ " wherever they stand. A task item
// indented under another item (spaces or tabs before its marker) loses the indent characters
// and takes a left indent instead, so that it reads as nested as it was typed.
#include <array>
#include <vector>

#include "convert/block/lists.h"
#include "convert/literal.h"
#include "host/char_scan.h"

namespace convert {

namespace {

struct Task {
  long from;  // the indent's first character for a nested item, else the dash
  long dash;
  bool done;
};

bool EndsParagraph(char16_t c) { return c == host::kParagraphMark || c == 7; }

}  // namespace

void ConvertMarkdownTaskListWithSymbols(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownTaskListWithSymbols", [&] {
    // "- [x] " (any case) and "- [ ] " outside code, from the last one up so the positions
    // of the ones before stay put.
    const host::Text text = doc.Content()->GetText();
    LiteralIndex literal(doc, static_cast<long>(text.size()));
    std::vector<Task> at;
    constexpr std::array<char16_t, 4> kDash = {u'-', u'-', u'-', u'-'};
    for (size_t i = host::NextOf(text, 0, kDash); i < text.size(); i = host::NextOf(text, i + 1, kDash)) {
      if (i + 6 > text.size() || text[i + 1] != u' ' || text[i + 2] != u'[' || text[i + 4] != u']' ||
          text[i + 5] != u' ')
        continue;
      char16_t box = text[i + 3];
      bool done = box == u'x' || box == u'X';
      if (!done && box != u' ') continue;
      if (literal.Any(static_cast<long>(i), static_cast<long>(i) + 6)) continue;
      size_t from = i;
      while (from > 0 && (text[from - 1] == u' ' || text[from - 1] == host::kTab)) --from;
      bool nested = from < i && (from == 0 || EndsParagraph(text[from - 1]));
      at.push_back({static_cast<long>(nested ? from : i), static_cast<long>(i), done});
    }
    const float nestedIndent = doc.Application().InchesToPoints(0.25f);
    for (auto it = at.rbegin(); it != at.rend(); ++it) {
      doc.Range(it->from, it->dash + 6)->SetText(it->done ? u"\u25A0 " : u"\u25A1 ");
      if (it->from < it->dash)
        doc.Range(it->from, it->from)->ParagraphFormat()->SetLeftIndent(nestedIndent);
    }
  });
}

}  // namespace convert
