// Where the reference links of a text and their definitions are (FindReferenceLinks), apart
// from the step that makes the links.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/char_scan.h"

namespace convert {

struct LinkDefinition {
  long start = 0, end = 0;  // the paragraph, without its mark
  std::u16string address, title;
};

struct ReferenceLink {
  long open = 0;   // the "[" before the text
  long close = 0;  // the "]" after it
  long end = 0;    // past the reference ("[label]" or "[]"), or close + 1
  size_t definition = 0;
};

struct ReferenceLinks {
  std::vector<LinkDefinition> definitions;
  std::vector<ReferenceLink> links;
};

// A label as labels compare: blanks trimmed and collapsed, ASCII letters in lower case.
std::u16string NormalLabel(std::u16string_view label);

namespace reflink {

inline bool Blank(char16_t c) { return c == u' ' || c == u'\t'; }
inline bool LineEnd(char16_t c) { return c == u'\r' || c == u'\a'; }

// A definition paragraph [p, e): up to three spaces, "[label]:", the address (bare or in
// <…>), an optional title in "…", '…' or (…), nothing else.
inline bool ParseDefinition(const std::u16string& t, size_t p, size_t e, std::u16string& label,
                            LinkDefinition& def) {
  size_t i = p;
  while (i < e && i - p < 3 && t[i] == u' ') ++i;
  if (i >= e || t[i] != u'[') return false;
  size_t close = i + 1;
  while (close < e && t[close] != u']' && t[close] != u'[') ++close;
  if (close + 1 >= e || t[close] != u']' || t[close + 1] != u':') return false;
  label = NormalLabel(std::u16string_view(t).substr(i + 1, close - i - 1));
  if (label.empty() || label[0] == u'^') return false;  // "[^1]:" is a footnote's
  i = close + 2;
  while (i < e && Blank(t[i])) ++i;
  if (i >= e) return false;
  size_t a = i;
  if (t[i] == u'<') {
    while (i < e && t[i] != u'>') ++i;
    if (i >= e) return false;
    def.address = t.substr(a + 1, i - a - 1);
    ++i;
  } else {
    while (i < e && t[i] > u' ' && t[i] != 0xFFFC) ++i;
    def.address = t.substr(a, i - a);
  }
  if (def.address.empty()) return false;
  size_t gap = i;
  while (i < e && Blank(t[i])) ++i;
  if (i < e) {
    char16_t q = t[i];
    char16_t qe = q == u'(' ? u')' : q;
    if (i == gap || (q != u'"' && q != u'\'' && q != u'(')) return false;
    size_t s = i + 1;
    size_t k = t.find(qe, s);
    if (k == std::u16string::npos || k >= e) return false;
    def.title = t.substr(s, k - s);
    i = k + 1;
    while (i < e && Blank(t[i])) ++i;
    if (i < e) return false;
  }
  def.start = static_cast<long>(p);
  def.end = static_cast<long>(e);
  return true;
}

}  // namespace reflink

// The definitions and the links that use them; `literal(s, e)` tells whether [s, e) holds
// code.
template <typename Literal>
ReferenceLinks FindReferenceLinks(const std::u16string& t, Literal&& literal) {
  using namespace reflink;
  ReferenceLinks out;
  std::map<std::u16string, size_t> byLabel;
  std::vector<bool> isDefinition;  // per paragraph, in order
  std::vector<std::pair<size_t, size_t>> paras;
  for (size_t p = 0; p <= t.size();) {
    size_t e = host::NextOf(t, p, {u'\r', u'\a', u'\r', u'\a'});
    paras.push_back({p, e});
    std::u16string label;
    LinkDefinition def;
    bool d = ParseDefinition(t, p, e, label, def) &&
             !literal(static_cast<long>(p), static_cast<long>(e));
    isDefinition.push_back(d);
    // The first definition of a label counts, as in CommonMark.
    if (d && byLabel.emplace(label, out.definitions.size()).second)
      out.definitions.push_back(std::move(def));
    if (e >= t.size()) break;
    p = e + 1;
  }
  if (out.definitions.empty()) return out;

  for (size_t n = 0; n < paras.size(); ++n) {
    if (isDefinition[n]) continue;
    auto [p, e] = paras[n];
    for (size_t i = p; i < e; ++i) {
      i = std::min(e, host::NextOf(t, i, {u'[', u'[', u'[', u'['}));
      if (i >= e) break;
      // A picture's, an escaped bracket, or the label of a reference not taken (a picture's).
      if (i > p && (t[i - 1] == u'!' || t[i - 1] == u'\\' || t[i - 1] == u']')) continue;
      size_t close = i + 1;
      while (close < e && t[close] != u']' && t[close] != u'[') ++close;
      if (close >= e || t[close] != u']') continue;  // a "[" inside: start again from it
      if (close == i + 1 || t[i + 1] == u'^') continue;  // empty, or a footnote's
      size_t end = close + 1;
      std::u16string label = NormalLabel(std::u16string_view(t).substr(i + 1, close - i - 1));
      if (end < e && (t[end] == u'(' || t[end] == u':')) continue;  // an inline link's
      bool full = false;
      if (end < e && t[end] == u'[') {
        size_t k = end + 1;
        while (k < e && t[k] != u']' && t[k] != u'[') ++k;
        if (k < e && t[k] == u']') {
          if (k > end + 1) label = NormalLabel(std::u16string_view(t).substr(end + 1, k - end - 1));
          end = k + 1;
          full = true;
        }
      }
      auto found = byLabel.find(label);
      // The text may hold code; the brackets and the label may not.
      if (found == byLabel.end() || label.empty() ||
          literal(static_cast<long>(i), static_cast<long>(i) + 1) ||
          literal(static_cast<long>(close), static_cast<long>(end))) {
        // An undefined reference stays as typed, both its brackets.
        if (full) i = end - 1;
        continue;
      }
      out.links.push_back({static_cast<long>(i), static_cast<long>(close), static_cast<long>(end),
                           found->second});
      i = end - 1;
    }
  }
  return out;
}

}  // namespace convert
