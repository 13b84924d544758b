#include "convert/media/links.h"

#include <algorithm>
#include <set>

#include "convert/literal.h"
#include "convert/media/scan.h"

namespace convert {

namespace {

using scan::InStr;
using scan::InStrRev;
using scan::Mid;

const std::u16string kLinkPattern = u"\\[*\\]\\(*\\)";

// How far past a match the closing parenthesis of an address holding "(" is looked for.
constexpr long kAddressReach = 2048;

// The position (from 1) of the ")" that closes the "(" at `open` in `t`: parentheses pair
// as they nest, except inside a quoted tip. 0 when `t` ends first.
long BalancedClose(std::u16string_view t, long open) {
  int depth = 0;
  bool quoted = false;
  for (long i = open; i <= static_cast<long>(t.size()); ++i) {
    char16_t c = t[static_cast<size_t>(i - 1)];
    if (c == host::kParagraphMark) return 0;
    if (c == u'"' && (quoted || t[static_cast<size_t>(i - 2)] == u' ')) quoted = !quoted;
    if (quoted) continue;
    if (c == u'(') ++depth;
    if (c == u')' && --depth == 0) return i;
  }
  return 0;
}

// The ")" that ends the address of the match `t` (range `r`, at document position `a`),
// whose "](" stands at k (from 1). An address may hold parentheses that pair: the
// match ends at the first ")", so the address goes on past it to the one that closes its
// "(", and `t` takes what lies between.
long AddressClose(host::Document& doc, host::Range& r, std::u16string& t, long k, long a) {
  long close = InStr(k + 2, t, u")");
  if (long balanced = BalancedClose(t, k + 1); balanced > 0) {
    close = balanced;
  } else if (close > 0) {
    long end = r.End();
    long docEnd = doc.Content()->End();
    std::u16string more = doc.Range(end, std::min(end + kAddressReach, docEnd))->GetText();
    balanced = BalancedClose(t + more, k + 1);
    if (balanced > 0 && !IsLiteral(doc, end, a + balanced)) {
      close = balanced;
      t += more.substr(0, static_cast<size_t>(close) - t.size());
    }
  }
  return close;
}

// The address between "(" (after k) and `close`, and into `tip` the quoted tip after it.
std::u16string AddressAndTip(const std::u16string& t, long k, long close, std::u16string* tip) {
  std::u16string address = Mid(t, k + 2, close - k - 2);
  long u = InStr(k + 1, t, u"\"");
  if (u > 0) {
    long v = InStr(u + 1, t, u"\"");
    if (v > 0) *tip = Mid(t, u + 1, v - u - 1);
    // The character before the quote is taken for the blank that separates address and
    // tip. A quote right after "(" leaves no address at all.
    address = u - k - 3 > 0 ? address.substr(0, static_cast<size_t>(u - k - 3)) : u"";
  }
  return address;
}

}  // namespace

void ConvertMarkdownLinks(host::Document& doc, Context& ctx) {
  TrapAs(ctx, "ConvertMarkdownLinks", [&] {
    auto r = doc.Content();
    auto find = scan::WildcardSearch(*r, kLinkPattern);
    // Starts of matches left as they were since the last link made. Coming back round to
    // one means every match left is one of them, so the loop ends.
    std::set<long> passed;
    while (find->Execute()) {
      std::u16string tip;
      std::u16string t = r->GetText();
      long a = r->Start();
      if (long after = scan::AfterLastMark(t); after >= 0) {
        if (!passed.insert(a).second) break;
        r->SetStart(a + after);
        r->SetEnd(a + after);
        continue;
      }
      long k = InStr(1, t, u"](");
      long p = InStrRev(t, u"[", k);
      long q = InStrRev(t, u"![", k);
      // Brackets in code are the code's.
      bool inCode =
          p > 0 && (IsLiteral(doc, a + p - 1, a + p) || IsLiteral(doc, a + k - 1, a + k + 1) ||
                    IsLiteral(doc, r->End() - 1, r->End()));
      // A picture's "!" may stand just before the match (a picture the picture steps kept).
      bool picture =
          (q > 0 && q + 1 == p) || (p == 1 && a > 0 && doc.Range(a - 1, a)->GetText() == u"!");
      if (picture || inCode) {
        // The bracket is a picture's: that markup is the picture steps' to convert (or to
        // leave). Step past it and go on with the links after it.
        if (!passed.insert(a).second) break;
        long end = r->End();
        r->SetStart(end);
        r->SetEnd(end);
        continue;
      }
      std::u16string text = Mid(t, p + 1, k - p - 1);
      long n = static_cast<long>(text.size());
      long close = AddressClose(doc, *r, t, k, a);
      std::u16string address = AddressAndTip(t, k, close, &tip);
      long before = doc.Content()->End();
      if (n > 0) {
        // The markup around the link text goes and the text itself becomes the link, so it
        // keeps its formatting (bold, italic, code) character by character.
        doc.Range(a + k - 1, a + close)->Delete();
        doc.Range(a + p - 1, a + p)->Delete();
        doc.Hyperlinks()->Add(doc.Range(a + p - 1, a + p - 1 + n), address, u"", tip, std::nullopt);
      } else {
        // Text of the match before the link's own bracket stays as it is.
        r->SetStart(a + p - 1);
        r->SetEnd(a + close);
        doc.Hyperlinks()->Add(r, address, u"", tip, text);
      }
      // Each link made shortens the document, which is what makes the loop end. A host that
      // kept the markup (for an empty link text, say) would have it found again on every
      // search: step past it like a match left alone.
      if (doc.Content()->End() >= before) {
        if (!passed.insert(a).second) break;
        long end = a + static_cast<long>(t.size());
        r->SetStart(end);
        r->SetEnd(end);
        continue;
      }
      passed.clear();
      r->SetStart(a + p - 1 + n);
      r->SetEnd(a + p - 1 + n);
    }
  });
}

}  // namespace convert
