#include "docx/xml.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "docx/docx.h"
#include "docx/package.h"

namespace docx {

namespace {

// Whitespace that is an element's only content is kept, so a w:t holding one space does not come
// back empty. The doctype option is needed for Check to see a DOCTYPE at all; by default pugixml
// skips it silently.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single |
                                   pugi::parse_doctype | pugi::parse_comments | pugi::parse_pi;

void Check(pugi::xml_document& out, const pugi::xml_parse_result& r, const std::string& file,
           const std::string& part) {
  if (!r)
    throw LoadError(file + ": malformed XML in " + part + " at byte " + std::to_string(r.offset) +
                    ": " + r.description());
  // A DOCTYPE can only stand at the top level, so the document's direct children are enough to
  // look at.
  for (pugi::xml_node n = out.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_doctype)
      throw LoadError(file + ": " + part +
                      " has a DOCTYPE declaration, which a .docx part must not have");
  if (!out.document_element())
    throw LoadError(file + ": malformed XML in " + part + ": no root element");
}

// Where the next character reference to U+0000 (&#0;, &#x0000; ...) at or after `from` has
// its last digit, or npos. XML allows no such character, and pugixml decodes it into a NUL
// that ends the text or attribute value holding it: the rest would be silently lost.
// Comments, CDATA sections and processing instructions hold no references: skipped whole.
size_t NextNulReference(std::string_view s, size_t from) {
  constexpr auto npos = std::string_view::npos;
  // Such references are rare, and "&#" is rarer than "<": the text is searched for one
  // first, at memory speed, and only then walked for the comments and sections around it.
  auto nulAt = [&](size_t at) {  // the last digit of a reference to U+0000 at `at`, or npos
    size_t i = at + 2;
    if (i < s.size() && s[i] == 'x') ++i;
    size_t digits = i;
    while (i < s.size() && s[i] == '0') ++i;
    return i > digits && i < s.size() && s[i] == ';' ? i - 1 : npos;
  };
  size_t first = s.find("&#", from);
  while (first != npos && nulAt(first) == npos) first = s.find("&#", first + 2);
  if (first == npos) return npos;
  for (size_t at = s.find_first_of("&<", from); at != npos; at = s.find_first_of("&<", at + 1)) {
    if (s[at] == '<') {
      for (auto [open, close] : {std::pair<std::string_view, std::string_view>{"<!--", "-->"},
                                 {"<![CDATA[", "]]>"},
                                 {"<?", "?>"}}) {
        if (s.substr(at, open.size()) != open) continue;
        at = s.find(close, at + open.size());
        if (at == npos) return npos;
        break;
      }
      continue;
    }
    if (at + 1 >= s.size() || s[at + 1] != '#') continue;
    if (size_t last = nulAt(at); last != npos) return last;
  }
  return npos;
}

// Turns each reference to U+0000 into one to U+0001, in place and at the same length; the
// readers drop that like any other control character, and the text after it is kept.
// (Parts in UTF-16 are left to the parser.)
void DefuseNulReferences(std::string& bytes) {
  // "&#x0000;" becomes "&#x0001;". As the length stays the same, byte offsets in later parse
  // errors still fit the original input.
  for (size_t at = NextNulReference(bytes, 0); at != std::string::npos;
       at = NextNulReference(bytes, at + 1))
    bytes[at] = '1';
}

// Refuses a part of more elements than one document may hold, before its tree is built
// (which takes about a hundred bytes an element). Start tags are counted: each '<' that is
// not one of "</", "<!" (comments, CDATA) or "<?".
void CheckElementCount(std::string_view s, const std::string& file, const std::string& part) {
  if (s.size() / 3 <= kMaxElements) return;  // "<a>" is the smallest element
  size_t tags = 0, others = 0;
  const char* p = s.data();
  const size_t n = s.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    bool lt = p[i] == '<';
    char next = p[i + 1];
    tags += lt;
    others += lt & (next == '/' || next == '!' || next == '?');
  }
  if (tags - others > kMaxElements)
    throw LoadError(file + ": too large: " + part + " has more than " +
                    std::to_string(kMaxElements / 1000000) +
                    " million XML elements, the most one document may hold");
}

}  // namespace

void ParseXml(pugi::xml_document& out, const std::string& bytes, const std::string& file,
              const std::string& part) {
  CheckElementCount(bytes, file, part);
  if (NextNulReference(bytes, 0) != std::string::npos) {
    std::string copy = bytes;
    DefuseNulReferences(copy);
    Check(out, out.load_buffer(copy.data(), copy.size(), kParseOptions), file, part);
    return;
  }
  Check(out, out.load_buffer(bytes.data(), bytes.size(), kParseOptions), file, part);
}

void ParseXmlInPlace(pugi::xml_document& out, std::string& bytes, const std::string& file,
                     const std::string& part) {
  CheckElementCount(bytes, file, part);
  DefuseNulReferences(bytes);
  Check(out, out.load_buffer_inplace(bytes.data(), bytes.size(), kParseOptions), file, part);
}

// "w:p" gives "p", and a name without a colon is returned whole. The view points into the tree, so
// it is good only as long as the node is.
std::string_view LocalName(const pugi::xml_node& n) {
  std::string_view s = n.name();
  size_t c = s.find(':');
  return c == std::string_view::npos ? s : s.substr(c + 1);
}

// The empty result for an unprefixed name is also how a default namespace is stored in the
// bindings, so both cases go through the same lookup.
std::string_view Prefix(const pugi::xml_node& n) {
  std::string_view s = n.name();
  size_t c = s.find(':');
  return c == std::string_view::npos ? std::string_view() : s.substr(0, c);
}

namespace {

// strict is only ever raised, not cleared, and may be null when the caller does not care. Both
// relationship namespaces give the same kind and leave it alone.
int KindOfUri(std::string_view uri, bool* strict) {
  if (uri == kNsW) return 1;
  if (uri == kNsWStrict) {
    if (strict) *strict = true;
    return 1;
  }
  if (uri == kNsR || uri == kNsRStrict) return 2;
  return 0;
}

// The prefix an xmlns attribute declares ("" for the default namespace), or false.
bool DeclaredPrefix(std::string_view name, std::string_view* prefix) {
  if (name == "xmlns") {
    *prefix = {};
    return true;
  }
  // "xmlns:" is 6 characters; asking for more rules out a declaration with no prefix after the
  // colon.
  if (name.size() > 6 && name.substr(0, 6) == "xmlns:") {
    *prefix = name.substr(6);
    return true;
  }
  return false;
}

}  // namespace

// The root's bindings are stored without a mark, so no Leave can remove them. Strictness is
// decided here alone; Enter passes null for it.
Names::Names(const pugi::xml_node& root) {
  for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
    std::string_view p;
    if (!DeclaredPrefix(a.name(), &p)) continue;
    int k = KindOfUri(a.value(), &strict_);
    if (k) bindings_.push_back({std::string(p), k});
  }
}

// Searching from the back lets the innermost declaration win. A prefix rebound to some other
// namespace gives 0, the same as one that was never declared.
int Names::KindOf(std::string_view prefix) const {
  for (size_t i = bindings_.size(); i-- > 0;)
    if (bindings_[i].prefix == prefix) return bindings_[i].kind;
  return 0;
}

bool Names::IsW(const pugi::xml_node& n) const { return KindOf(Prefix(n)) == 1; }

// Attributes without a prefix are passed over, since a default namespace does not apply to
// attributes. Declarations made on n itself count only after Enter(n).
pugi::xml_attribute Names::Attr(const pugi::xml_node& n, std::string_view local) const {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    std::string_view s = a.name();
    size_t c = s.find(':');
    if (c == std::string_view::npos) continue;
    if (s.substr(c + 1) == local && KindOf(s.substr(0, c)) == 1) return a;
  }
  return {};
}

pugi::xml_attribute Names::RelAttr(const pugi::xml_node& n, std::string_view local) const {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    std::string_view s = a.name();
    size_t c = s.find(':');
    if (c == std::string_view::npos) continue;
    if (s.substr(c + 1) == local && KindOf(s.substr(0, c)) == 2) return a;
  }
  return {};
}

pugi::xml_node Names::Child(const pugi::xml_node& n, std::string_view local) const {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (IsW(c, local)) return c;
  return {};
}

// Call Leave only when this returned true, because otherwise no mark was pushed and Leave would
// undo an outer element's bindings.
bool Names::Enter(const pugi::xml_node& n) {
  bool any = false;
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    std::string_view p;
    if (!DeclaredPrefix(a.name(), &p)) continue;
    int k = KindOfUri(a.value(), nullptr);
    if (k == 0 && KindOf(p) == 0) continue;  // neither binds nor shadows one we track
    // One mark per element, taken before its first binding. With 2 bindings in place and 2
    // declared here, the mark is 2 and Leave cuts the list from 4 back to 2.
    if (!any) marks_.push_back(bindings_.size());
    any = true;
    bindings_.push_back({std::string(p), k});
  }
  return any;
}

void Names::Leave() {
  bindings_.resize(marks_.back());
  marks_.pop_back();
}

namespace {}  // namespace

bool NeedsCanonicalPrefixes(std::string_view bytes, std::vector<std::string>* declared) {
  // Two rounds: the first only looks; the rare part that needs it is read for its prefixes.
  for (int round = 0; round < 2; ++round) {
    bool needed = false;
    for (size_t at = bytes.find("xmlns:"); at != std::string_view::npos;
         at = bytes.find("xmlns:", at + 6)) {
      size_t i = at + 6;
      size_t eq = bytes.find_first_of("= \t\r\n", i);
      if (eq == std::string_view::npos) break;
      std::string_view prefix = bytes.substr(i, eq - i);
      if (round == 1) declared->emplace_back(prefix);
      if (prefix != "w" && prefix != "r") continue;
      size_t q = bytes.find_first_of("\"'", eq);
      size_t end = q == std::string_view::npos ? q : bytes.find(bytes[q], q + 1);
      if (end == std::string_view::npos) break;  // malformed: the parser says so
      bool strict = false;
      int kind = KindOfUri(bytes.substr(q + 1, end - q - 1), &strict);
      needed = needed || kind != (prefix == "w" ? 1 : 2);
    }
    if (!needed) return false;
    if (round == 1) return true;
  }
  return true;
}

void CanonicalPrefixes(pugi::xml_document& doc, const std::vector<std::string>& declared) {
  pugi::xml_node root = doc.document_element();
  if (!root) return;
  // Each prefix's bindings, innermost last, and the prefixes bound on entering each open
  // element, to undo on leaving it: every lookup takes the same time however deep the part
  // nests or however many declarations it makes.
  std::unordered_map<std::string, std::vector<std::string>> bound;
  std::vector<std::string> undo;
  std::vector<size_t> marks;
  std::unordered_map<std::string, std::string> fresh;  // uri -> its new prefix
  std::unordered_set<std::string> taken(declared.begin(), declared.end());
  int nextFresh = 1;
  std::string wUri, rUri;
  auto lookup = [&](std::string_view prefix) -> std::string_view {
    if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
    auto it = bound.find(std::string(prefix));
    return it == bound.end() || it->second.empty() ? std::string_view() : it->second.back();
  };
  // The prefix a name in `uri` written with `prefix` takes.
  auto rename = [&](std::string_view prefix, std::string_view uri) -> std::string {
    bool strict = false;
    int kind = uri.empty() ? 0 : KindOfUri(uri, &strict);
    if (kind == 1) {
      if (wUri.empty()) wUri = uri;
      return "w";
    }
    if (kind == 2) {
      if (rUri.empty()) rUri = uri;
      return "r";
    }
    // A prefix bound to nothing stays as it was.
    if ((prefix != "w" && prefix != "r") || uri.empty()) return std::string(prefix);
    auto [it, isNew] = fresh.emplace(std::string(uri), "");
    if (isNew) {
      do it->second = std::string(prefix) + "x" + std::to_string(nextFresh++);
      while (!taken.insert(it->second).second);
    }
    return it->second;
  };
  auto qualified = [](const std::string& prefix, std::string_view local) {
    return prefix.empty() ? std::string(local) : prefix + ":" + std::string(local);
  };
  auto enter = [&](pugi::xml_node n) {
    marks.push_back(undo.size());
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      std::string_view p;
      if (!DeclaredPrefix(a.name(), &p)) continue;
      bound[std::string(p)].emplace_back(a.value());
      undo.emplace_back(p);
    }
    std::string_view name = n.name();
    size_t colon = name.find(':');
    std::string_view prefix = colon == std::string_view::npos ? "" : name.substr(0, colon);
    std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    std::string renamed = rename(prefix, lookup(prefix));
    if (renamed != prefix) n.set_name(qualified(renamed, local).c_str());
    for (pugi::xml_attribute a = n.first_attribute(), next; a; a = next) {
      next = a.next_attribute();
      std::string_view an = a.name();
      std::string_view declared;
      if (DeclaredPrefix(an, &declared)) {
        bool strict = false;
        int kind = KindOfUri(a.value(), &strict);
        // The namespaces "w" and "r" stand for are declared once, on the root.
        if (kind != 0) {
          n.remove_attribute(a);
        } else if (declared == "w" || declared == "r") {
          a.set_name(("xmlns:" + rename(declared, a.value())).c_str());
        }
        continue;
      }
      size_t c = an.find(':');
      if (c == std::string_view::npos) continue;  // an attribute without a prefix has no namespace
      std::string_view ap = an.substr(0, c);
      std::string ar = rename(ap, lookup(ap));
      if (ar != ap) a.set_name(qualified(ar, an.substr(c + 1)).c_str());
    }
  };
  auto leave = [&] {
    for (; undo.size() > marks.back(); undo.pop_back()) bound[undo.back()].pop_back();
    marks.pop_back();
  };
  // Depth first without recursion: a part may nest a million elements deep.
  pugi::xml_node n = root;
  while (n) {
    enter(n);
    pugi::xml_node child = n.first_child();
    while (child && child.type() != pugi::node_element) child = child.next_sibling();
    if (child) {
      n = child;
      continue;
    }
    for (;;) {
      leave();
      if (n == root) {
        n = pugi::xml_node();
        break;
      }
      pugi::xml_node sib = n.next_sibling();
      while (sib && sib.type() != pugi::node_element) sib = sib.next_sibling();
      if (sib) {
        n = sib;
        break;
      }
      n = n.parent();
    }
  }
  if (!rUri.empty()) root.prepend_attribute("xmlns:r") = rUri.c_str();
  root.prepend_attribute("xmlns:w") = (wUri.empty() ? kNsW : wUri.c_str());
}

namespace {

struct StringWriter : pugi::xml_writer {
  std::string* out;
  void write(const void* data, size_t size) override {
    out->append(static_cast<const char*>(data), size);
  }
};

}  // namespace

std::string Serialize(const pugi::xml_node& n) {
  std::string s;
  StringWriter w;
  w.out = &s;
  // Prefixes declared on an ancestor are not repeated in the result, so the markup only makes
  // sense where the same declarations are in force.
  n.print(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return s;
}

std::string SerializeAttrs(const pugi::xml_node& n) {
  std::string s;
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    AppendAttr(s, a.name(), a.value());
  return s;
}

std::string SerializeAttrsExcept(const pugi::xml_node& n,
                                 const std::vector<pugi::xml_attribute>& skip) {
  std::string s;
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    bool skipped = false;
    // This compares attribute handles, not names: an attribute is left out only if it is the very
    // one in skip. An empty handle from a failed lookup matches nothing and does no harm.
    for (const auto& k : skip) skipped = skipped || k == a;
    if (!skipped) AppendAttr(s, a.name(), a.value());
  }
  return s;
}

namespace {

// Length of the UTF-8 sequence at s[i] and its code point; 0 for a broken sequence.
size_t Utf8At(std::string_view s, size_t i, char32_t* cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The leading bits give the length and the rest starts the code point. C3 A9 has length 2 and
  // yields (3 << 6) | 0x29 = 0xE9. A stray continuation byte gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc >> 6) != 2) return 0;
    v = (v << 6) | (cc & 0x3F);
  }
  *cp = v;
  return n;
}

// Which ASCII characters stand for themselves: in text, and in an attribute value (where
// quotes, tabs and line feeds are written as references, or a reader would normalise them).
struct AsciiClasses {
  // Control characters and the carriage return are false in both tables, so they go through
  // EscapeAscii.
  bool text[128] = {};
  bool attr[128] = {};
  constexpr AsciiClasses() {
    for (int c = 0x20; c < 0x80; ++c) text[c] = attr[c] = c != '&' && c != '<' && c != '>';
    text['\t'] = text['\n'] = true;
    attr['"'] = false;
  }
};
constexpr AsciiClasses kPlain;

// One ASCII character that does not stand for itself, as XML text or attribute value;
// control characters XML does not allow are dropped.
char* EscapeAscii(char* p, unsigned char c, bool attr) {
  // Writes at most 6 bytes, for a quote in an attribute, and at most 5 in text. The 8-byte buffer
  // in AppendEscapedImpl and kEscapedPerUnit rely on these limits.
  auto put = [&p](std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  };
  switch (c) {
    case '&':
      put("&amp;");
      break;
    case '<':
      put("&lt;");
      break;
    case '>':
      put("&gt;");
      break;
    case '"':
      put(attr ? std::string_view("&quot;") : "\"");
      break;
    case '\t':
      put(attr ? std::string_view("&#9;") : "\t");
      break;
    case '\n':
      put(attr ? std::string_view("&#10;") : "\n");
      break;
    // Written as a reference in text too, as an XML parser turns a raw carriage return into a line
    // feed.
    case '\r':
      put("&#13;");
      break;
    default:
      if (c >= 0x20) *p++ = static_cast<char>(c);
  }
  return p;
}

void AppendEscapedImpl(std::string& out, std::string_view s, bool attr) {
  const bool* plain = attr ? kPlain.attr : kPlain.text;
  for (size_t i = 0; i < s.size();) {
    // A run that stands for itself goes in one piece.
    size_t j = i;
    while (j < s.size() && static_cast<unsigned char>(s[j]) < 0x80 &&
           plain[static_cast<unsigned char>(s[j])])
      ++j;
    if (j > i) {
      out.append(s.data() + i, j - i);
      i = j;
      if (i == s.size()) break;
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      char32_t cp = 0;
      size_t n = Utf8At(s, i, &cp);
      if (n == 0) {  // not UTF-8: drop the byte rather than write a part no reader accepts
        ++i;
        continue;
      }
      // Well-formed sequences for code points XML forbids are dropped whole, whereas a broken
      // sequence loses one byte at a time and decoding tries again at the next.
      bool bad = cp == 0xFFFE || cp == 0xFFFF || (cp >= 0xD800 && cp < 0xE000);
      if (!bad) out.append(s.substr(i, n));
      i += n;
      continue;
    }
    char buf[8];
    out.append(buf, static_cast<size_t>(EscapeAscii(buf, c, attr) - buf));
    ++i;
  }
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view utf8) { AppendEscapedImpl(out, utf8, false); }

// Nothing here checks the space left. Per unit the output is at most 5 bytes for an escape, 3 for
// other characters, and 4 for a surrogate pair, which uses two units.
char* EscapeTextTo(char* p, std::u16string_view text) {
  // This is where a document's text goes: one pass, each unit looked at once, writing the
  // UTF-8 form directly.
  const char16_t* s = text.data();
  const char16_t* e = s + text.size();
  while (s < e) {
    unsigned c = *s++;
    if (c < 0x80) {
      if (kPlain.text[c])
        *p++ = static_cast<char>(c);
      else
        p = EscapeAscii(p, static_cast<unsigned char>(c), false);
    } else if (c < 0x800) {
      p[0] = static_cast<char>(0xC0 | (c >> 6));
      p[1] = static_cast<char>(0x80 | (c & 0x3F));
      p += 2;
    } else if (c < 0xD800 || (c >= 0xE000 && c < 0xFFFE)) {
      p[0] = static_cast<char>(0xE0 | (c >> 12));
      p[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      p[2] = static_cast<char>(0x80 | (c & 0x3F));
      p += 3;
    } else if (c < 0xDC00 && s < e && *s >= 0xDC00 && *s < 0xE000) {  // a surrogate pair
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80. The second
      // unit is consumed here too.
      char32_t cp = 0x10000 + ((c - 0xD800) << 10) + (*s++ - 0xDC00);
      p[0] = static_cast<char>(0xF0 | (cp >> 18));
      p[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      p[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      p[3] = static_cast<char>(0x80 | (cp & 0x3F));
      p += 4;
    } else if (c < 0xE000) {  // a lone surrogate: the replacement character
      // Differs from the UTF-8 path, which drops surrogates: here a visible sign of the damaged
      // character stays in the text.
      std::memcpy(p, "\xEF\xBF\xBD", 3);
      p += 3;
    }
    // U+FFFE and U+FFFF are not characters XML allows: dropped.
  }
  return p;
}

// Only the value is escaped; name must already be a valid qualified name. The leading space lets
// pairs follow a tag name or each other directly.
void AppendAttr(std::string& out, std::string_view name, std::string_view value) {
  out.push_back(' ');
  out.append(name);
  out += "=\"";
  AppendEscapedImpl(out, value, true);
  out.push_back('"');
}

std::string Escaped(std::string_view utf8) {
  std::string s;
  AppendEscaped(s, utf8);
  return s;
}

// Anything other than the three off words counts as on, even an empty value.
bool OnOff(const pugi::xml_attribute& val) {
  if (!val) return true;
  std::string_view v = val.value();
  return !(v == "0" || v == "false" || v == "off");
}

std::optional<long> Bounded(std::string_view s, long lo, long hi) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  if (i < s.size() && s[i] == '+') ++i;
  long v = 0;
  auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
  if (ec != std::errc() || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<long> Integer(const pugi::xml_attribute& a) {
  if (!a) return std::nullopt;
  return Bounded(a.value(), INT_MIN, INT_MAX);
}

std::optional<double> Twips(const pugi::xml_attribute& a) {
  if (!a) return std::nullopt;
  const char* s = a.value();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (end == s || !std::isfinite(v)) return std::nullopt;
  std::string_view unit(end);
  if (unit == "pt")
    v *= 20;
  else if (unit == "in")
    v *= 1440;
  else if (unit == "cm")
    v = v * 1440 / 2.54;
  else if (unit == "mm")
    v = v * 144 / 2.54;
  else if (unit == "pc" || unit == "pi")
    v *= 240;
  else if (!unit.empty())
    return std::nullopt;
  if (std::fabs(v) > 2.0 * kMaxPageTwips) return std::nullopt;
  return v;
}

// The bytes change order, since red is the lowest byte of the result: "FF8000" gives 255 + 128 *
// 256 + 0 = 33023. Digits may be in either case, but a leading # makes the length wrong and gives
// nullopt.
std::optional<long> HexColor(std::string_view s) {
  if (s == "auto") return -16777216L;  // wdColorAutomatic
  if (s.size() != 6) return std::nullopt;
  long v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + d;
  }
  long r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
  return r + g * 256 + b * 65536;
}

// The reverse of HexColor: 33023 gives "FF8000". Any negative value becomes "auto", and bits above
// the lowest 24 are ignored.
std::string ColorHex(long rgb) {
  if (rgb == -16777216L || rgb < 0) return "auto";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02lX%02lX%02lX", rgb & 0xFF, (rgb >> 8) & 0xFF,
                (rgb >> 16) & 0xFF);
  return buf;
}

// The wrapper gives several sibling elements, or none, a single root, so callers find them as
// children of f. Prefixes need no declaration because pugixml does not resolve namespaces. Unlike
// ParseXml, this does not throw on malformed input.
void ParseFragment(pugi::xml_document& out, std::string_view fragment) {
  std::string wrapped = "<f>";
  wrapped.append(fragment);
  wrapped += "</f>";
  out.load_buffer(
      wrapped.data(), wrapped.size(),
      pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_comments | pugi::parse_pi,
      pugi::encoding_utf8);
}

}  // namespace docx
