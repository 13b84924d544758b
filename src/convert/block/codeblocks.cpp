#include "convert/block/codeblocks.h"

namespace convert {

namespace {

constexpr char16_t kFence[] = u"```";
constexpr long kFenceLength = 3;

// The text between the fences, each of its lines (empty ones too) after a tab. Lines are
// not counted, so a block of any length converts.
host::Text BlockText(host::Text::const_iterator first, host::Text::const_iterator last) {
  host::Text out;
  out.reserve(static_cast<size_t>(last - first) + 16);
  out.push_back(host::kTab);
  for (auto it = first; it != last; ++it) {
    out.push_back(*it);
    if (*it == host::kParagraphMark) out.push_back(host::kTab);
  }
  return out;
}

void FormatAsCode(host::Document& doc, host::Range& r) {
  auto font = r.Font();
  font->SetName(u"Courier New");
  font->SetItalic(true);
  font->SetSize(10);
  auto para = r.ParagraphFormat();
  para->SetSpaceBefore(6);
  para->SetSpaceAfter(6);
  para->SetLeftIndent(doc.Application().InchesToPoints(0.5f));
  r.Shading()->SetBackgroundPatternColor(host::RGB(240, 240, 240));
}

}  // namespace

void ConvertMarkdownCodeBlocksToWordFormat(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownCodeBlocksToWordFormat", [&] {
    // Fences pair up from the end of the document: the first found closes the last block,
    // the next one opens it. Each search after a collapse finds the nearest fence wholly
    // before the fence or block just handled; the settings carry over to the block's range.
    auto r = doc.Content();
    {
      auto find = r->Find();
      find->ClearFormatting();
      find->SetText(kFence);
      find->SetForward(false);
      find->SetWrap(host::wdFindContinue);
    }
    bool closePending = false;
    long closeStart = 0;
    while (r->Find()->Execute()) {
      if (!closePending) {
        closeStart = r->Start();
        closePending = true;
      } else {
        closePending = false;
        // Only a lone first fence is left: the search came round to the closing fence
        // itself. It stays as typed, and the user is told the block could not be made.
        if (r->Start() + kFenceLength > closeStart) throw host::Error("无效的过程调用或参数");
        r = doc.Range(r->Start(), closeStart + kFenceLength);
        host::Text t = r->GetText();
        r->SetText(BlockText(t.begin() + kFenceLength, t.end() - kFenceLength));
        FormatAsCode(doc, *r);
      }
      r->Collapse(host::wdCollapseEnd);
    }
  });
}

}  // namespace convert
