#include "convert/inline/emphasis.h"

#include <set>
#include <vector>

namespace convert {

namespace {

// One family member: its patterns (searched in order on one range), the marker length cut
// from each end, the formatting set on what remains and the name its errors carry.
struct Emphasis {
  std::vector<std::u16string> patterns;
  size_t cut;
  void (*format)(host::Font&);
  const char* errorName;
  bool leaveFences = false;
};

// A back-tick that belongs to a run of three or more is part of a code fence.
bool InFence(host::Document& doc, long pos) {
  long from = std::max(0L, pos - 2);
  auto r = doc.Range(from, pos + 3);
  std::u16string t = r->GetText();
  long at = pos - from;
  if (at >= static_cast<long>(t.size()) || t[static_cast<size_t>(at)] != u'`') return false;
  long left = at, right = at;
  while (left > 0 && t[static_cast<size_t>(left - 1)] == u'`') --left;
  while (right + 1 < static_cast<long>(t.size()) && t[static_cast<size_t>(right + 1)] == u'`') ++right;
  return right - left + 1 >= 3;
}

void Convert(host::Document& doc, Context& ctx, const Emphasis& e) {
  TrapAs(ctx, e.errorName, [&] {
    auto r = doc.Content();
    for (const auto& pattern : e.patterns) {
      auto find = r->Find();
      find->ClearFormatting();
      find->SetText(pattern);
      find->SetMatchWildcards(true);
      find->SetForward(true);
      find->SetWrap(host::wdFindContinue);
      std::set<long> skipped;
      while (find->Execute()) {
        if (!find->Found()) break;
        if (e.leaveFences && (InFence(doc, r->Start()) || InFence(doc, r->End() - 1))) {
          // A fence's back-ticks are the code-block step's; once the search comes round to
          // one it already passed, nothing else is left to convert.
          if (!skipped.insert(r->Start()).second) break;
          continue;
        }
        std::u16string t = r->GetText();
        r->SetText(t.substr(e.cut, t.size() - 2 * e.cut));
        auto font = r->Font();
        e.format(*font);
      }
    }
  });
}

}  // namespace

void ConvertBoldAndItalic(host::Document& doc, Context& ctx) {
  static const Emphasis e{{u"\\*\\*\\*(*)\\*\\*\\*", u"___(*)___"}, 3,
                          [](host::Font& f) {
                            f.SetBold(true);
                            f.SetItalic(true);
                          },
                          "ConvertBoldAndItalic"};
  Convert(doc, ctx, e);
}

void ConvertBold(host::Document& doc, Context& ctx) {
  static const Emphasis e{{u"\\*\\*(*)\\*\\*", u"__(*)__"}, 2,
                          [](host::Font& f) { f.SetBold(true); }, "ConvertBold"};
  Convert(doc, ctx, e);
}

void ConvertStrikeThrough(host::Document& doc, Context& ctx) {
  static const Emphasis e{{u"~~(*)~~"}, 2,
                          [](host::Font& f) {
                            f.SetScaling(100);
                            f.SetStrikeThrough(true);
                          },
                          "ConvertStrikeThrough"};
  Convert(doc, ctx, e);
}

void ConvertItalic(host::Document& doc, Context& ctx) {
  static const Emphasis e{{u"\\*(*)\\*", u"_(*)_"}, 1,
                          [](host::Font& f) { f.SetItalic(true); }, "ConvertItalic"};
  Convert(doc, ctx, e);
}

void ConvertInlineCode(host::Document& doc, Context& ctx) {
  // Errors report under the italic routine's name, as the dialog's option for both does.
  static const Emphasis e{{u"`(*)`"}, 1, [](host::Font& f) { f.SetScaling(150); },
                          "ConvertItalic", true};
  Convert(doc, ctx, e);
}

}  // namespace convert
