#include "model/wildcard.h"

#include "model/search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "support/reference_wildcard.h"
#include "host/text.h"

namespace model {
namespace {

std::u16string U(std::string_view utf8) { return host::Utf16(utf8); }

SplitText Whole(std::u16string_view t) { return SplitText{t, {}}; }

std::string Show(const std::optional<WildcardMatch>& m) {
  if (!m) return "none";
  return "[" + std::to_string(m->start) + "," + std::to_string(m->end) + ")";
}

// The text with every match a left-to-right walk finds marked «like this».
template <typename Find>
std::string Marked(std::u16string_view text, Find find) {
  std::u16string out;
  size_t done = 0;
  while (auto m = find(done)) {
    out.append(text.substr(done, m->start - done));
    out += u"«" + std::u16string(text.substr(m->start, m->end - m->start)) + u"»";
    done = m->end;
  }
  out.append(text.substr(done));
  return host::Utf8(out);
}

std::string MarkedByPattern(std::string_view pattern, std::u16string_view text) {
  WildcardPattern p = WildcardPattern::Compile(U(pattern));
  return Marked(text, [&](size_t from) { return p.FindForward(Whole(text), from, text.size()); });
}

std::string MarkedByReference(std::string_view pattern, std::u16string_view text) {
  std::u16string p = U(pattern);
  return Marked(text, [&](size_t from) { return ReferenceWildcardFind(p, text, from); });
}

TEST(WildcardTest, MatchesTheHostSyntax) {
  struct Case {
    const char* pattern;
    const char* text;
    const char* marked;
  };
  const Case kCases[] = {
      // `?` is one character, never a paragraph mark.
      {"s?t", "sat set sit s\rt st", "«sat» «set» «sit» s\rt st"},
      // `*` is the shortest run, so two words give two matches; it stops at paragraph marks.
      {"s*d", "sad started", "«sad» «started»"},
      {"s*d", "sa\rd sod", "sa\rd «sod»"},
      {"*", "ab", "«a»«b»"},       // never an empty match
      {"a*", "ab a", "«a»b «a»"},  // the star stays empty
      // Word boundaries; `_` is not a word character, CJK letters are.
      {"<(inter)", "interest winter inter", "«inter»est winter «inter»"},
      {"(in)>", "within inner pin", "with«in» inner p«in»"},
      {"<cat>", "cat_ cats 中cat cat中 cat", "«cat»_ cats 中cat cat中 «cat»"},
      {"<[0-9]@>", "a1 22 x3 4", "a1 «22» x3 «4»"},
      // Accented letters and a supplementary ideograph are letters; emoji are not.
      {"<[! ]@>", "café naïve 😀 𠀀x", "«café» «naïve» 😀 «𠀀x»"},
      {"<?>", "a\u00A0b", "«a»\u00A0«b»"},  // a no-break space is not
      // Sets, ranges and negated sets; a negated set never matches a paragraph mark.
      {"w[io]n", "win won wan", "«win» «won» wan"},
      {"[r-t]ight", "right sight tight light", "«right» «sight» «tight» light"},
      {"t[!a-m]ck", "tack tick tock tuck", "tack tick «tock» «tuck»"},
      {"a[!b]c", "a\rc abc axc", "a\rc abc «axc»"},
      {"[*-]", "a-b*", "a«-»b«*»"},
      {"[\\]]", "a]", "a«]»"},
      {"[^13]", "a\rb", "a«\r»b"},
      // Counts and `@`, greedy but backing off for the rest of the pattern.
      {"fe{2}d", "fed feed feeed", "fed «feed» feeed"},
      {"fe{1,}d", "fd fed feed", "fd «fed» «feed»"},
      {"10{1,3}", "1 10 100 10000", "1 «10» «100» «1000»0"},
      {"lo@t", "lot loot lt", "«lot» «loot» lt"},
      {"a@ab", "aaab", "«aaab»"},
      {"?@", "ab\rc", "«ab»\r«c»"},
      {"(ab){2}", "ab abab ababab", "ab «abab» «abab»ab"},
      {"(a@b)@c", "abaabc abab", "«abaabc» abab"},
      {"(a[bc]){1,2}d", "abacd acd ad", "«abacd» «acd» ad"},
      {"(a{1,2}){1,2}b", "aaaaab", "a«aaaab»"},  // at most four a's before the b
      // Escapes, including the Markdown delimiters the conversions look for.
      {"\\*\\*(*)\\*\\*", "a **bold** and **more**", "a «**bold**» and «**more**»"},
      {"\\*\\*(*)\\*\\*", "**a\rb** **c**", "**a\rb«** **»c**"},
      {"~~(*)~~", "~~gone~~ ~~x\r~~", "«~~gone~~» ~~x\r~~"},
      {"`(*)`", "use `code` here", "use «`code`» here"},
      {"___(*)___", "___both___", "«___both___»"},
      {"\\[(*)\\]\\((*)\\)", "[a] [b](c)", "«[a] [b](c)»"},
      {"\\<\\>\\?\\@\\{\\}\\\\", "<>?@{}\\", "«<>?@{}\\»"},
      // Character codes; a pattern names a paragraph mark to cross one.
      {"^13", "a\rb", "a«\r»b"},
      {"a^13b", "a\rb", "«a\rb»"},
      {"^t", "a\tb", "a«\t»b"},
      {"^l^11", "\v\v", "«\v\v»"},
      {"^^", "a^b", "a«^»b"},
      {"^0150", "1–2", "1«–»2"},
      {"^13\\1", "\r1\r2", "«\r1»\r2"},
      {"^131", "\r1ƒ", "\r1«ƒ»"},  // three digits: 131 is ƒ
      // Case matters.
      {"Bold", "bold Bold BOLD", "bold «Bold» BOLD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    std::u16string text = U(c.text);
    EXPECT_EQ(MarkedByPattern(c.pattern, text), c.marked);
    EXPECT_EQ(MarkedByReference(c.pattern, text), c.marked);
  }
}

// Both matchers raise the host's own error, with its own wording.
void ExpectRejected(const std::u16string& pattern, const std::string& description) {
  try {
    WildcardPattern::Compile(pattern);
    ADD_FAILURE() << "Compile accepted it";
  } catch (const host::Error& e) {
    EXPECT_EQ(e.Description(), description);
  }
  try {
    ReferenceWildcardFind(pattern, u"abc", 0);
    ADD_FAILURE() << "ReferenceWildcardFind accepted it";
  } catch (const host::Error& e) {
    EXPECT_EQ(e.Description(), description);
  }
}

// The word processor's own rule: `?`, `*` and negated sets take a paragraph mark like any
// character, so "**a" ending one paragraph and "b**" starting the next make one match; a
// pattern that says `[!^13]` stays inside its paragraph under either rule.
TEST(WildcardTest, WithTheHostsRuleParagraphMarksMatchLikeAnyCharacter) {
  struct Case {
    const char* pattern;
    const char* text;
    const char* modelRule;
    const char* hostRule;
  };
  const Case kCases[] = {
      {"\\*\\**\\*\\*", "**a\rb**", "**a\rb**", "«**a\rb**»"},
      {"a?b", "a\rb", "a\rb", "«a\rb»"},
      {"a[!x]b", "a\rb", "a\rb", "«a\rb»"},
      {"\\*\\*[!^13]@\\*\\*", "**a\rb** **c**", "**a\rb«** **c**»", "**a\rb«** **c**»"},
      {"<*>", "ab\rcd", "«ab»\r«cd»", "«ab»\r«cd»"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    std::u16string text = U(c.text);
    for (bool marksMatch : {false, true}) {
      WildcardPattern p = WildcardPattern::Compile(U(c.pattern), {marksMatch});
      std::string got =
          Marked(text, [&](size_t from) { return p.FindForward(Whole(text), from, text.size()); });
      EXPECT_EQ(got, marksMatch ? c.hostRule : c.modelRule) << "marksMatch " << marksMatch;
    }
  }
}

TEST(WildcardTest, RejectsMalformedPatterns) {
  const char* const kMalformed[] = {
      "",      "(",      "a)",    "(a",   "()",       "[",      "[ab", "a]",   "[]",
      "[!]",   "[z-a]",  "[a-",   "{",    "a{",       "a}",     "a{}", "a{0}", "a{0,2}",
      "a{,2}", "a{3,2}", "a{1,2", "a{x}", "a{65536}", "@",      "{2}", "(@a)", "*@",
      "<@",    "a@@",    "a{2}@", "(*)@", "(<){2}",   "((*))@", "\\",  "a\\",  "[\\",
      "^",     "^x",     "^0",    "^256", "[^x]",     "[^]"};
  for (const char* pattern : kMalformed) {
    SCOPED_TRACE(pattern);
    ExpectRejected(U(pattern),
                   "The Find What text contains a Pattern Match expression which is not valid");
  }
  ExpectRejected(std::u16string(256, u'a'), "String parameter too long");

  // The longest pattern allowed, and the edge cases that are fine.
  for (std::string ok : {std::string(255, 'a'), std::string("a{65535}"), std::string("[-a-]"),
                         std::string("[!!]"), std::string("(*a)@"), std::string("(<a)@")}) {
    SCOPED_TRACE(ok);
    EXPECT_NO_THROW(WildcardPattern::Compile(U(ok)));
    EXPECT_NO_THROW(ReferenceWildcardFind(U(ok), u"abc", 0));
  }
}

TEST(WildcardTest, SearchesWithinLimits) {
  const std::u16string text = u"ab ab ab";
  WildcardPattern p = WildcardPattern::Compile(u"ab");
  WildcardPattern star = WildcardPattern::Compile(u"a*b");
  WildcardPattern word_end = WildcardPattern::Compile(u"a>");
  struct Case {
    const WildcardPattern* pattern;
    bool forward;
    size_t from, to;  // [from, limit) forward, [floor, before) backward
    std::string expected;
  };
  const Case kCases[] = {
      {&p, true, 0, 8, "[0,2)"},
      {&p, true, 1, 8, "[3,5)"},
      {&p, true, 3, 4, "none"},
      {&p, true, 6, 100, "[6,8)"},
      {&p, true, 9, 100, "none"},
      {&p, false, 0, 8, "[6,8)"},
      {&p, false, 0, 7, "[3,5)"},
      {&p, false, 4, 8, "[6,8)"},
      {&p, false, 4, 7, "none"},
      {&star, true, 0, 4, "[0,2)"},
      {&star, false, 0, 4, "[0,2)"},
      {&star, false, 0, 100, "[6,8)"},
      // The text past the limit still decides where words end.
      {&word_end, true, 0, 1, "none"},
      {&word_end, false, 0, 1, "none"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.forward ? " forward " : " backward ") +
                 std::to_string(c.to));
    auto m = c.forward ? c.pattern->FindForward(Whole(text), c.from, c.to)
                       : c.pattern->FindBackward(Whole(text), c.from, c.to);
    EXPECT_EQ(Show(m), c.expected);
  }
}

TEST(WildcardTest, SplitTextIsTheSameAsContiguous) {
  const std::u16string text = U("**a** x ~~b~~\r**c\rd** in**ter** `e` 中文 ab_ab");
  for (const char* pattern :
       {"\\*\\*(*)\\*\\*", "~~(*)~~", "<*>", "[a-e]@", "(in)>", "?^13?", "`(*)`", "(ab)@"}) {
    SCOPED_TRACE(pattern);
    WildcardPattern p = WildcardPattern::Compile(U(pattern));
    for (size_t split = 0; split <= text.size(); ++split) {
      SplitText halves{std::u16string_view(text).substr(0, split),
                       std::u16string_view(text).substr(split)};
      for (size_t at = 0; at <= text.size(); ++at) {
        ASSERT_EQ(Show(p.FindForward(halves, at, text.size())),
                  Show(p.FindForward(Whole(text), at, text.size())))
            << "split " << split << " from " << at;
        ASSERT_EQ(Show(p.FindBackward(halves, 0, at)), Show(p.FindBackward(Whole(text), 0, at)))
            << "split " << split << " before " << at;
      }
    }
  }
}

// Documents have paragraphs of megabytes; the search must neither recurse per character nor
// rescan the paragraph from every start.
TEST(WildcardTest, HandlesLongParagraphs) {
  const size_t kN = size_t{1} << 18;
  auto repeat = [](std::u16string_view unit, size_t n) {
    std::u16string s;
    for (size_t i = 0; i < n; ++i) s += unit;
    return s;
  };
  struct Case {
    const char* pattern;
    std::u16string text;
    std::string forward;
    std::string backward;
  };
  const Case kCases[] = {
      {"a*b", u"a" + repeat(u"x", kN) + u"\rb", "none", "none"},
      {"*^13", repeat(u"x", kN) + u"\r", "[0," + std::to_string(kN + 1) + ")",
       "[" + std::to_string(kN) + "," + std::to_string(kN + 1) + ")"},
      {"\\*\\*(*)\\*\\*", u"**" + repeat(u"x", kN) + u"**", "[0," + std::to_string(kN + 4) + ")",
       "[0," + std::to_string(kN + 4) + ")"},
      {"\\[(*)\\]\\((*)\\)", repeat(u"[a ", kN / 3), "none", "none"},
      {"x@y", repeat(u"x", kN), "none", "none"},
      {"(xy)@z", repeat(u"xy", kN / 2), "none", "none"},
      {"?{3}y", repeat(u"x", kN), "none", "none"},
      {"(x@)@y", repeat(u"x", 2000), "none", "none"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    WildcardPattern p = WildcardPattern::Compile(U(c.pattern));
    EXPECT_EQ(Show(p.FindForward(Whole(c.text), 0, c.text.size())), c.forward);
    EXPECT_EQ(Show(p.FindBackward(Whole(c.text), 0, c.text.size())), c.backward);
  }
}

// A small deterministic generator, the same on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  size_t Below(size_t n) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<size_t>((state_ >> 33) % n);
  }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

 private:
  uint64_t state_;
};

// Patterns from a small grammar (sequences of atoms, stars, word boundaries and groups,
// maybe repeated), one in six then broken by a stray token. Returns whether the sequence
// has a `*` or a repeat; `nested` is set for one inside a repeated group, which the
// reference matcher explores exponentially, so those get shorter texts.
bool AddSequence(Random& rng, int depth, std::vector<std::string>* out, bool* nested) {
  static const char* const kAtoms[] = {"a",    "b",     "c",     " ",      "?",   "?",
                                       "[ab]", "[!a ]", "[a-c]", "[^13b]", "\\*", "^13",
                                       "^t",   "^^",    "中",    "_",      "a",   "b"};
  static const char* const kRepeats[] = {"@", "{1,2}", "{2}", "{1,}", "{2,3}"};
  bool varies = false;
  for (size_t n = 1 + rng.Below(4); n > 0; --n) {
    size_t kind = rng.Below(10);
    bool repeat = rng.Below(10) < 3;
    if (kind < 6) {
      out->push_back(rng.Pick(kAtoms));
    } else if (kind == 6 || (kind > 7 && depth >= 2)) {
      out->push_back("*");
      repeat = false;
    } else if (kind == 7) {
      out->push_back(rng.Below(2) ? "<" : ">");
      repeat = false;
    } else {
      out->push_back("(");
      bool inner = AddSequence(rng, depth + 1, out, nested);
      out->push_back(")");
      varies = varies || inner;
      if (repeat && inner) *nested = true;
    }
    if (repeat) out->push_back(rng.Pick(kRepeats));
    varies = varies || repeat || out->back() == "*";
  }
  return varies;
}

struct RandomCase {
  std::u16string pattern;
  size_t max_text = 24;
};

RandomCase RandomPattern(Random& rng) {
  static const char* const kBreakers[] = {"(",     ")",  "[", "]",  "{",     "}",  "@", "{0}",
                                          "[c-a]", "\\", "^", "^0", "{2,1}", "[]", "*@"};
  std::vector<std::string> tokens;
  bool nested = false;
  AddSequence(rng, 0, &tokens, &nested);
  if (rng.Below(6) == 0) {
    tokens.insert(tokens.begin() + rng.Below(tokens.size() + 1), rng.Pick(kBreakers));
  }
  std::string p;
  for (const std::string& t : tokens) p += t;
  return RandomCase{U(p), nested ? size_t{12} : size_t{24}};
}

std::u16string RandomText(Random& rng, size_t max_length) {
  static const char* const kChars[] = {"a", "b", "c",  " ", "*", "\r", "\t",
                                       "^", "(", "中", "_", "a", "b",  "a"};
  std::string t;
  for (size_t n = rng.Below(max_length + 1); n > 0; --n) t += rng.Pick(kChars);
  return U(t);
}

std::optional<std::string> ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const host::Error& e) {
    return e.Description();
  }
  return std::nullopt;
}

// Random patterns over a small alphabet against the reference matcher: the same patterns
// are rejected, and every search finds what the plain recursive matcher finds.
TEST(WildcardTest, AgreesWithTheReferenceMatcher) {
  Random rng(20240613);
  size_t valid = 0, found = 0;
  for (int round = 0; round < 5000; ++round) {
    const RandomCase random = RandomPattern(rng);
    const std::u16string& pattern = random.pattern;
    SCOPED_TRACE(host::Utf8(pattern));
    // Every other round with the word processor's rule for paragraph marks.
    const WildcardOptions options{round % 2 == 1};
    std::optional<WildcardPattern> compiled;
    auto compile_error = ErrorOf([&] { compiled = WildcardPattern::Compile(pattern, options); });
    auto reference_error = ErrorOf([&] { ReferenceWildcardFind(pattern, u"", 0, options); });
    ASSERT_EQ(compile_error, reference_error);
    if (compile_error) continue;
    ++valid;
    // Limits are checked against the reference on a cut text, which is only the same search
    // when no word boundary looks past the cut.
    bool looks_past_limit = pattern.find_first_of(u"<>") != std::u16string::npos;
    for (int t = 0; t < 8; ++t) {
      std::u16string text = RandomText(rng, random.max_text);
      SCOPED_TRACE(host::Utf8(text));
      size_t split = rng.Below(text.size() + 1);
      SplitText halves{std::u16string_view(text).substr(0, split),
                       std::u16string_view(text).substr(split)};
      size_t from = rng.Below(text.size() + 1);
      auto expected = ReferenceWildcardFind(pattern, text, from, options);
      found += expected.has_value();
      ASSERT_EQ(Show(compiled->FindForward(halves, from, text.size())), Show(expected));

      size_t limit = from + rng.Below(text.size() - from + 1);
      if (!looks_past_limit) {
        ASSERT_EQ(Show(compiled->FindForward(halves, from, limit)),
                  Show(ReferenceWildcardFind(pattern, text.substr(0, limit), from, options)))
            << "limit " << limit;
      }
      // Backward: the greatest start whose forward match fits before `limit`.
      std::optional<WildcardMatch> last;
      for (size_t s = limit; s-- > from && !last;) {
        auto m = compiled->FindForward(halves, s, limit);
        if (m && m->start == s) last = m;
      }
      ASSERT_EQ(Show(compiled->FindBackward(halves, from, limit)), Show(last))
          << "floor " << from << " before " << limit;
    }
  }
  // Guards the generator itself: it must keep producing valid patterns that match.
  EXPECT_GT(valid, 3000u);
  EXPECT_GT(found, 4000u);
}


// Plain searches scan several characters at a time, in both directions: wherever the text's
// gap stands and wherever the search starts or stops, they find what a check of every single
// place finds (case and width folding, whole words).
TEST(PlainSearchTest, FindsWhatACheckOfEveryPlaceFinds) {
  const std::u16string text =
      U("x[^1] ab[^ ``` AB ａｂ ab　ab [^note]\rxx```y Ab aB [[^^ 中文ab ```` end[^");
  struct Case {
    const char* pattern;
    bool matchCase, wholeWord, matchByte;
  };
  for (const Case& c : {Case{"[^", false, false, true}, Case{"```", false, false, true},
                        Case{"ab", false, false, false}, Case{"ab", true, false, true},
                        Case{"ab", false, true, false}, Case{"a", false, false, false},
                        Case{" ", false, false, false}, Case{"end[^", true, false, true}}) {
    SCOPED_TRACE(c.pattern);
    PlainPattern p(U(c.pattern), c.matchCase, c.wholeWord, c.matchByte);
    const size_t n = p.Length();
    // A match starts at s when a search confined to [s, s + n) finds it.
    auto startsAt = [&](size_t s) {
      auto m = p.FindForward(Whole(text), s, s + n);
      return m && m->start == s;
    };
    for (size_t split = 0; split <= text.size(); split += 3) {
      SplitText halves{std::u16string_view(text).substr(0, split),
                       std::u16string_view(text).substr(split)};
      for (size_t from = 0; from <= text.size(); ++from) {
        std::optional<WildcardMatch> first, last;
        for (size_t s = from; s + n <= text.size() && !first; ++s)
          if (startsAt(s)) first = WildcardMatch{s, s + n};
        for (size_t s = from + 1; s-- > 0 && !last;)
          if (s + n <= from && startsAt(s)) last = WildcardMatch{s, s + n};
        ASSERT_EQ(Show(p.FindForward(halves, from, text.size())), Show(first))
            << "split " << split << " from " << from;
        ASSERT_EQ(Show(p.FindBackward(halves, 0, from)), Show(last))
            << "split " << split << " before " << from;
      }
    }
  }
}

}  // namespace
}  // namespace model
