#include "convert/block/headings.h"

#include <array>
#include <string>

#include "host/text.h"

namespace convert {

namespace {

// The names a Chinese-language host gives its built-in heading styles 1 to 6.
const std::array<host::Text, 7> kHeadingStyle = {u"",       u"标题 1", u"标题 2", u"标题 3",
                                                 u"标题 4", u"标题 5", u"标题 6"};

bool StartsWith(const host::Text& s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && std::u16string_view(s).substr(0, prefix.size()) == prefix;
}

// Removes every "#" from [start, end) one character at a time, from the end backwards, so
// that an inline object (picture, field) in the rest of the line keeps its identity; writing
// the line back as text would turn it into a bare placeholder character.
void DeleteHashes(host::Document& doc, long start, const host::Text& text) {
  for (long i = static_cast<long>(text.size()); i-- > 0;)
    if (text[static_cast<size_t>(i)] == u'#') doc.Range(start + i, start + i + 1)->Delete();
}

}  // namespace

void ConvertEqualLinesToHeading(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertEqualLinesToHeading", [&] {
    auto paras = doc.Paragraphs();
    // The count and the index are at least 32-bit: a document of more than 32,767
    // paragraphs converts instead of overflowing a 16-bit counter.
    const long n = paras->Count();
    for (long i = 1; i <= n; ++i) {
      // The last paragraph is never taken as an underline.
      if (!(i + 1 < paras->Count())) continue;
      host::Text u = host::TrimSpaces(paras->Item(i + 1)->Range()->GetText());
      int level = 0;
      if (StartsWith(u, u"===")) level = 1;
      if (StartsWith(u, u"-----")) level = 2;
      if (level == 0) continue;
      paras->Item(i)->Range()->SetStyle(kHeadingStyle[static_cast<size_t>(level)]);
      paras->Item(i + 1)->Range()->Delete();
    }
  });
}

void ConvertMarkdownHeadings_Corrected(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownHeadings_Corrected", [&] {
    // Longer markers first, so that "### " is not taken for a level-1 "# " inside it.
    for (int level = 6; level >= 1; --level) {
      const host::Text marker = host::Text(static_cast<size_t>(level), u'#') + u" ";
      for (;;) {
        // Every pass searches the whole document again; the host's search remembers where
        // the marker is known not to occur, so the passes together cost about one read.
        auto r = doc.Content();
        auto find = r->Find();
        find->ClearFormatting();
        find->SetText(marker);
        find->SetForward(true);
        find->SetWrap(host::wdFindContinue);
        find->SetMatchWildcards(false);
        if (!find->Execute()) break;
        r->MoveEnd(host::wdParagraph, 1);
        r->SetStyle(kHeadingStyle[static_cast<size_t>(level)]);
        auto style = r->Style();
        host::Text t = r->GetText();
        if (t.find(host::kObjectChar) == host::Text::npos) {
          host::Text stripped;
          stripped.reserve(t.size());
          for (char16_t c : t)
            if (c != u'#') stripped.push_back(c);
          r->SetText(stripped);
        } else {
          DeleteHashes(doc, r->Start(), t);
        }
        r->SetStyle(style);
        r->Collapse(host::wdCollapseEnd);
      }
    }
  });
}

}  // namespace convert
