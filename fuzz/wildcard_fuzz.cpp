// Differential fuzzing of the wildcard matcher: the compiled matcher and the plain
// reference matcher must agree on every pattern and text, match or no match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "model/wildcard.h"
#include "support/reference_wildcard.h"

namespace {

// Bytes map onto a small alphabet rich in the syntax, so random inputs mean something.
char16_t Symbol(uint8_t b) {
  static const char16_t kAlphabet[] = u"ab*?@<>[]!-(){},\\^13x\r ";
  return kAlphabet[b % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)];
}

bool Heavy(char16_t c) { return c == u'*' || c == u'@' || c == u'{'; }

// The reference matcher is exponential on many stars and repeats, and on a repeated group
// that holds a repeat of its own ("(a@)@"): it is asked about small ones only.
bool Expensive(const std::u16string& pattern) {
  int heavy = 0;
  for (char16_t c : pattern) heavy += Heavy(c);
  if (heavy > 2) return true;
  std::vector<bool> groups;  // per open group: whether it holds a repeat
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    if (c == u'\\') {
      ++i;
    } else if (c == u'(') {
      groups.push_back(false);
    } else if (c == u')' && !groups.empty()) {
      bool holds = groups.back();
      groups.pop_back();
      if (holds && i + 1 < pattern.size() && (pattern[i + 1] == u'@' || pattern[i + 1] == u'{'))
        return true;
      if (holds && !groups.empty()) groups.back() = true;
    } else if (Heavy(c) && !groups.empty()) {
      groups.back() = true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t split = 1 + data[0] % (size - 1);
  if (split > 24) split = 24;
  std::u16string pattern, text;
  for (size_t i = 1; i < split && i < size; ++i) pattern.push_back(Symbol(data[i]));
  for (size_t i = split; i < size && text.size() < 64; ++i)
    text.push_back(Symbol(data[i]) == u'\\' ? u'a' : Symbol(data[i]));
  std::string fast, slow;
  if (Expensive(pattern)) {
    // The compiled matcher alone: it must end, raise nothing unexpected, and stay within
    // the text.
    try {
      auto p = model::WildcardPattern::Compile(pattern);
      model::SplitText t{text, {}};
      auto m = p.FindForward(t, 0, text.size());
      if (m && (m->start > m->end || m->end > text.size())) std::abort();
    } catch (const host::Error&) {
    }
    return 0;
  }
  std::optional<model::WildcardMatch> a, b;
  try {
    auto p = model::WildcardPattern::Compile(pattern);
    model::SplitText t{text, {}};
    a = p.FindForward(t, 0, text.size());
  } catch (const host::Error& e) {
    fast = e.what();
  }
  try {
    b = model::ReferenceWildcardFind(pattern, text, 0);
  } catch (const host::Error& e) {
    slow = e.what();
  }
  if (fast != slow) std::abort();
  if (fast.empty()) {
    if (a.has_value() != b.has_value()) std::abort();
    if (a && (a->start != b->start || a->end != b->end)) std::abort();
  }
  return 0;
}
