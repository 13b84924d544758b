// Escaping text and attribute values for the parts we write: what XML needs escaped, what it
// cannot carry at all, and UTF-16 text turned into UTF-8 on the way. The escapers copy runs
// that need nothing in bulk, so special characters are tried at every place in a run.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "docx/docx.h"
#include "docx/xml.h"
#include "host/text.h"
#include "support/fixture.h"
#include "support/package_files.h"

namespace {

std::string Text(std::string_view utf8) {
  std::string s;
  docx::AppendEscaped(s, utf8);
  return s;
}

std::string Text16(std::u16string_view text) {
  std::string s = "kept";  // written after what is there
  size_t at = s.size();
  s.resize(at + text.size() * docx::kEscapedPerUnit);
  char* end = docx::EscapeTextTo(s.data() + at, text);
  s.resize(static_cast<size_t>(end - s.data()));
  return s.substr(4);
}

std::string Attr(std::string_view value) {
  std::string s;
  docx::AppendAttr(s, "w:val", value);
  return s;
}

struct EscapeCase {
  const char* name;
  std::string utf8;
  std::string text;  // as element text
  std::string attr;  // as attribute value
};

TEST(DocxEscape, TextAndAttributeValues) {
  const EscapeCase cases[] = {
      {"plain", "abc xyz", "abc xyz", "abc xyz"},
      {"empty", "", "", ""},
      {"markup", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
      {"whitespace", "a\tb\nc\rd", "a\tb\nc&#13;d", "a&#9;b&#10;c&#13;d"},
      {"controls dropped", std::string("a\x01\x1F") + '\0' + "b\x7F", "ab\x7F", "ab\x7F"},
      {"UTF-8 kept", "é中😀", "é中😀", "é中😀"},
      {"broken UTF-8 dropped", "a\xC3z\xFF\xE4\xB8", "az", "az"},
      {"noncharacters dropped", "a\xEF\xBF\xBE\xEF\xBF\xBFz", "az", "az"},
      {"encoded surrogate dropped", "a\xED\xA0\x80z", "az", "az"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.utf8), c.text) << c.name;
    EXPECT_EQ(Attr(c.utf8), " w:val=\"" + c.attr + "\"") << c.name;
  }
}

TEST(DocxEscape, Utf16Text) {
  const struct {
    const char* name;
    std::u16string text;
    std::string want;
  } cases[] = {
      {"ASCII and markup", u"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d\"e'f"},
      {"whitespace", u"a\tb\nc\rd", "a\tb\nc&#13;d"},
      {"controls dropped", std::u16string(u"a\u0001\u001F") + u'\0' + u"b\u007F", "ab\x7F"},
      {"two and three bytes", u"\u00E9\u07FF\u0800\u4E2D\uFFFD",
       "\xC3\xA9\xDF\xBF\xE0\xA0\x80中\xEF\xBF\xBD"},
      {"last before the surrogates", u"\uD7FF\uE000", "\xED\x9F\xBF\xEE\x80\x80"},
      {"surrogate pair", u"a\U0001F600b\U0010FFFF", "a😀b\xF4\x8F\xBF\xBF"},
      {"lone high surrogate at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
      {"high surrogate before a non-surrogate", u"\xD83Dx", "\xEF\xBF\xBDx"},
      {"two high surrogates", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD😀"},
      {"lone low surrogate", u"a\xDE00z", "a\xEF\xBF\xBDz"},
      {"noncharacters dropped", u"a\uFFFE\uFFFFz", "az"},
      {"empty", u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Text16(c.text), c.want) << c.name;
}

// One character after another, the way the escapers are meant to behave.
std::string Reference(std::string_view ascii, bool attr) {
  std::string s;
  for (char c : ascii) {
    switch (c) {
      case '&':
        s += "&amp;";
        break;
      case '<':
        s += "&lt;";
        break;
      case '>':
        s += "&gt;";
        break;
      case '"':
        s += attr ? "&quot;" : "\"";
        break;
      case '\t':
        s += attr ? "&#9;" : "\t";
        break;
      case '\n':
        s += attr ? "&#10;" : "\n";
        break;
      case '\r':
        s += "&#13;";
        break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20) s += c;
    }
  }
  return s;
}

TEST(DocxEscape, OneSpecialCharacterAnywhereInALongRun) {
  const std::string filler = "The quick brown fox jumps over the lazy dog 0123456789";
  for (char special : {'&', '<', '>', '"', '\t', '\n', '\r', '\x01', '\'', ' '}) {
    for (size_t length : {1u, 2u, 15u, 16u, 17u, 40u}) {
      for (size_t at = 0; at < length; ++at) {
        std::string s = filler.substr(0, length);
        s[at] = special;
        std::string where = "special " + std::to_string(special) + " at " + std::to_string(at) +
                            " of " + std::to_string(length);
        EXPECT_EQ(Text(s), Reference(s, false)) << where;
        EXPECT_EQ(Attr(s), " w:val=\"" + Reference(s, true) + "\"") << where;
        EXPECT_EQ(Text16(host::Utf16(s)), Reference(s, false)) << where;
        // And next to a character of three bytes, which takes the other way through.
        std::u16string wide = host::Utf16(s) + u"中";
        EXPECT_EQ(Text16(wide), Reference(s, false) + "中") << where;
      }
    }
  }
}

// Run text keeps its spaces only when told to: a leading or trailing space, or two together
// anywhere in the run, must mark the text as preserved; a single space inside need not.
TEST(DocxEscape, WrittenRunsKeepTheirSpaces) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn";  // 40
  const struct {
    std::string text;
    bool preserve;
  } cases[] = {
      {letters, false},
      {"ab cd ef gh ij kl mn op qr st uv wx yz ab cd", false},
      {" " + letters, true},
      {letters + " ", true},
      {"  " + letters, true},
      {letters.substr(0, 7) + "  " + letters.substr(7), true},
      {letters.substr(0, 8) + "  " + letters.substr(8), true},
      {letters.substr(0, 15) + "  " + letters.substr(15), true},
      {letters.substr(0, 16) + "  " + letters.substr(16), true},
      {letters.substr(0, 31) + "  " + letters.substr(31), true},
      {letters + "  z", true},
      {"a", false},
      {" ", true},
  };
  for (const auto& c : cases) {
    fixture::Bench b(c.text);
    std::string path = pkg::ScratchDir("escape-spaces") + "/out.docx";
    docx::Save(*b.doc, path);
    std::string xml = pkg::Entries(path)["word/document.xml"];
    std::string want = (c.preserve ? "<w:t xml:space=\"preserve\">" : "<w:t>") + c.text + "</w:t>";
    EXPECT_NE(xml.find(want), std::string::npos) << "[" << c.text << "]\n" << xml;
  }
}

}  // namespace
