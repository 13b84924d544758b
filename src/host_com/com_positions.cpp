#include "host_com/com_positions.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/ignoring.h"
#include "host/text.h"

namespace host_com {

namespace {

using Spans = std::vector<std::pair<long, long>>;

// Field codes hidden, hidden text shown, whatever the user's view: Text then leaves out
// exactly the positions of the fields' codes and marks. A host without the mode reads as it
// reads; the layout below still places its text.
void AskPlainText(const Disp& range) {
  host::Ignoring([&] {
    Disp mode = range.Obj(L"TextRetrievalMode");
    mode.Put(L"IncludeFieldCodes", Variant::Bool(false));
    mode.Put(L"IncludeHiddenText", Variant::Bool(true));
  });
}

// The positions every field hides: its begin mark, code and separator before its result, and
// its end mark after it (a field without a result hides its marks and code). Sorted, merged.
Spans HiddenByFields(const Disp& document) {
  Spans spans;
  Disp fields = document.Obj(L"Fields");
  const long n = fields.GetLong(L"Count");
  for (long i = 1; i <= n; ++i) {
    Disp f = fields.Obj(L"Item", {Variant::Long(i)});
    Disp code = f.Obj(L"Code");
    const long cs = code.GetLong(L"Start"), ce = code.GetLong(L"End");
    Disp result = f.Obj(L"Result");
    const long rs = result.GetLong(L"Start"), re = result.GetLong(L"End");
    if (rs > ce) {
      spans.push_back({cs - 1, rs});
      spans.push_back({re, re + 1});
    } else {
      spans.push_back({cs - 1, ce + 1});
    }
  }
  std::sort(spans.begin(), spans.end());
  Spans merged;
  for (const auto& s : spans) {
    if (!merged.empty() && s.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  return merged;
}

// Paragraph by paragraph: each one's text from its own start, the fields' hidden positions
// inside it kept apart; a paragraph whose text still does not fill its positions ends with
// its mark where the mark stands, hidden positions before it.
host::Text ByParagraphs(const Disp& document, long end, const Spans& hidden) {
  host::Text out(static_cast<size_t>(std::max(0L, end)), host::kHiddenChar), piece;
  Disp paragraphs = document.Obj(L"Paragraphs");
  Variant v = paragraphs.Get(L"Item", {Variant::Long(1)});
  for (IDispatch* p = v.AsObject(); p;) {
    Disp para(p);
    Disp range = para.Obj(L"Range");
    AskPlainText(range);
    const long s = range.GetLong(L"Start"), e = std::min(range.GetLong(L"End"), end);
    host::Text t = range.GetText(L"Text");
    if (e > s) {
      if (!host::LayOutText(t, s, e, hidden, piece) && !t.empty())
        piece.back() = t.back() == u'\a' ? host::kParagraphMark : t.back();
      std::copy(piece.begin(), piece.end(), out.begin() + s);
    }
    v = para.Get(L"Next");
    p = v.AsObject();
  }
  return out;
}

}  // namespace

host::Text PositionedText(const Disp& document) {
  Disp content = document.Obj(L"Content");
  AskPlainText(content);
  const host::Text text = content.GetText(L"Text");
  const long end = content.GetLong(L"End");
  host::Text out;
  if (host::LayOutText(text, 0, end, {}, out)) return out;
  Spans hidden;
  host::Ignoring([&] { hidden = HiddenByFields(document); });
  if (!hidden.empty() && host::LayOutText(text, 0, end, hidden, out)) return out;
  host::Ignoring([&] { out = ByParagraphs(document, end, hidden); });
  return out;
}

std::optional<FindSettings> ReadFindSettings(const Disp& document) {
  std::optional<FindSettings> out;
  host::Ignoring([&] {
    Disp find = document.Obj(L"Content").Obj(L"Find");
    FindSettings s;
    s.text = find.GetText(L"Text");
    s.replacement = find.Obj(L"Replacement").GetText(L"Text");
    s.wildcards = find.GetBool(L"MatchWildcards");
    s.matchCase = find.GetBool(L"MatchCase");
    s.wholeWord = find.GetBool(L"MatchWholeWord");
    s.soundsLike = find.GetBool(L"MatchSoundsLike");
    s.allWordForms = find.GetBool(L"MatchAllWordForms");
    s.format = find.GetBool(L"Format");
    s.forward = find.GetBool(L"Forward");
    s.wrap = find.GetLong(L"Wrap");
    out = s;
  });
  return out;
}

void RestoreFindSettings(const Disp& document, const FindSettings& s) {
  host::Ignoring([&] {
    Disp find = document.Obj(L"Content").Obj(L"Find");
    // The mode first: the text is read in it.
    host::Ignoring([&] { find.Put(L"MatchWildcards", Variant::Bool(s.wildcards)); });
    host::Ignoring([&] { find.Put(L"Text", Variant::Text(s.text)); });
    host::Ignoring([&] { find.Obj(L"Replacement").Put(L"Text", Variant::Text(s.replacement)); });
    host::Ignoring([&] { find.Put(L"MatchCase", Variant::Bool(s.matchCase)); });
    host::Ignoring([&] { find.Put(L"MatchWholeWord", Variant::Bool(s.wholeWord)); });
    host::Ignoring([&] { find.Put(L"MatchSoundsLike", Variant::Bool(s.soundsLike)); });
    host::Ignoring([&] { find.Put(L"MatchAllWordForms", Variant::Bool(s.allWordForms)); });
    host::Ignoring([&] { find.Put(L"Format", Variant::Bool(s.format)); });
    host::Ignoring([&] { find.Put(L"Forward", Variant::Bool(s.forward)); });
    host::Ignoring([&] { find.Put(L"Wrap", Variant::Long(s.wrap)); });
  });
}

}  // namespace host_com
