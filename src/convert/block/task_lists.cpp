// Task markers: "- [x] " and "- [ ] " become "■ " and "□ " wherever they stand.
#include "convert/block/lists.h"

namespace convert {

namespace {

void ReplaceAll(host::Find& find, const host::Text& what, const host::Text& with) {
  find.SetText(what);
  find.Replacement()->SetText(with);
  find.SetForward(true);
  find.SetWrap(host::wdFindContinue);
  find.SetFormat(false);
  find.SetMatchCase(false);  // "- [X] " counts as done too
  find.SetMatchWholeWord(false);
  find.SetMatchByte(false);
  find.SetMatchWildcards(false);
  find.SetMatchSoundsLike(false);
  find.SetMatchAllWordForms(false);
  find.Execute(host::wdReplaceAll);
}

}  // namespace

void ConvertMarkdownTaskListWithSymbols(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownTaskListWithSymbols", [&] {
    auto content = doc.Content();
    auto find = content->Find();
    find->ClearFormatting();
    find->Replacement()->ClearFormatting();
    ReplaceAll(*find, u"- [x] ", u"\u25A0 ");
    ReplaceAll(*find, u"- [ ] ", u"\u25A1 ");
  });
}

}  // namespace convert
