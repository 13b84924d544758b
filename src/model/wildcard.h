// The host's wildcard search syntax (MatchWildcards = true): a pattern compiled once,
// matched over the document text held in two pieces (the halves of a gap buffer).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace model {

// Read-only view of text stored in two contiguous pieces: logical text = a + b.
struct SplitText {
  std::u16string_view a, b;
  size_t size() const { return a.size() + b.size(); }
  char16_t operator[](size_t i) const { return i < a.size() ? a[i] : b[i - a.size()]; }
};

struct WildcardMatch {
  size_t start = 0;
  size_t end = 0;  // just past the last character
};

// How a pattern treats paragraph marks. By default `?`, `*` and negated sets leave them out
// (see below); `marksMatch` is the word processor's own rule, where they match a paragraph
// mark like any other character, so that a search can run into the next paragraph. Patterns
// that must stay inside a paragraph say so (`[!^13]` for `*`) and behave alike either way.
// (The model's text holds table cell and row ends as paragraph marks too, so with
// `marksMatch` a match may also cross them, which the word processor's never does.)
struct WildcardOptions {
  bool marksMatch = false;
};

// Syntax: `?` one character; `*` the shortest run of characters; `[abc]`, `[a-z]`,
// `[!...]` one character of (not of) a set; `(...)` a group; `{n}`, `{n,}`, `{n,m}` and `@`
// (one or more) repeat the previous character, set or group, as many times as they can,
// backing off when the rest fails; `<` and `>` a word start / end; `\` makes the next
// character literal; `^13`, `^t`, `^l`, `^nnn` character codes. Always case-sensitive.
// Neither `?` nor `*` nor a negated set matches a paragraph mark (CR, 13): a match never
// runs across a paragraph or a table cell end unless the pattern names `^13` itself.
//
// Details worth knowing when writing patterns:
//  - `^nnn` reads up to three digits (four when the first is 0, as in `^0150`), a code from
//    1 to 255 in the Windows-1252 code page; write `^13\1` for a paragraph mark then "1".
//  - Word characters are letters (CJK included) and digits, not `_`; `<` and `>` look at the
//    whole text, also past the `limit` / `before` of a search.
//  - A match is never empty: `*` on its own matches one character.
//  - A repeated group must consume something: `(*)@` or `(<){2}` is not a valid pattern.
//  - Counts in `{n,m}` run from 1 to 65535.
class WildcardPattern {
 public:
  // Raises host::Error("The Find What text contains a Pattern Match expression which is not
  // valid") for a malformed or empty pattern, and host::Error("String parameter too long")
  // for one longer than 255 characters.
  static WildcardPattern Compile(std::u16string_view pattern, WildcardOptions options = {});

  // The match with the smallest start in [from, limit) that ends at or before `limit`.
  std::optional<WildcardMatch> FindForward(const SplitText& text, size_t from, size_t limit) const;
  // The match with the greatest start in [floor, before) that ends at or before `before`.
  std::optional<WildcardMatch> FindBackward(const SplitText& text, size_t floor,
                                            size_t before) const;

  ~WildcardPattern();
  WildcardPattern(WildcardPattern&&) noexcept;
  WildcardPattern& operator=(WildcardPattern&&) noexcept;

 private:
  struct Impl;
  explicit WildcardPattern(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace model
