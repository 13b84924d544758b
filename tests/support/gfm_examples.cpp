/*
 * Parses a JSON file of examples into a tree of Value nodes and copies four members of each entry
 * into an Example; it also reads and writes a plain list of integers. Reader is a recursive
 * descent parser: Document calls Read, which calls itself for nested values, and all of its
 * methods advance the shared position i_. Text the Reader rejects goes through Fail, which throws
 * with the byte reached, so no partial tree is returned. ReadNumbers and NumbersText don't use the
 * Reader and are inverses for any set of ints.
 */
#include "support/gfm_examples.h"

#include "host/text.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace gfm {

namespace {

// Just enough JSON for the examples file: objects, arrays, strings, numbers and the three
// words. No JSON library is among the project's dependencies, and this file is all that
// needs one.
struct Value {
  // Says which field below carries the value; a Bool has no field of its own and is kept in number
  // as 1 or 0.
  enum Type { Null, Bool, Number, String, Array, Object } type = Null;
  double number = 0;
  std::string text;
  std::vector<Value> items;
  std::map<std::string, Value> members;
};

class Reader {
 public:
  explicit Reader(const std::string& s) : s_(s) {}

  // Only blanks may follow the top value, so a file with something appended is refused, not read
  // up to that point.
  Value Document() {
    Value v = Read();
    Blanks();
    if (i_ != s_.size()) Fail("text after the value");
    return v;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("examples.json at byte " + std::to_string(i_) + ": " + what);
  }
  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r'))
      ++i_;
  }
  // Skips blanks, then steps past c only if it is next. On false the next character is still
  // unread, so a caller can go on to try something else, as Read does after testing for an empty
  // list.
  bool Take(char c) {
    Blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected '") + c + "'");
  }

  Value Read() {
    Blanks();
    if (i_ >= s_.size()) Fail("unexpected end");
    Value v;
    char c = s_[i_];
    if (c == '{') {
      ++i_;
      v.type = Value::Object;
      if (Take('}')) return v;
      do {
        // String does not skip blanks itself and wants the quote at i_, so they must be passed
        // here.
        Blanks();
        std::string key = String();
        Expect(':');
        // A key given twice keeps its last value.
        v.members[key] = Read();
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++i_;
      v.type = Value::Array;
      if (Take(']')) return v;
      // After a comma another value must follow: "[1,]" fails in Read at the "]".
      do v.items.push_back(Read());
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      v.type = Value::String;
      v.text = String();
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i_ + 1;
      while (end < s_.size() &&
             std::string_view("0123456789.eE+-").find(s_[end]) != std::string_view::npos)
        ++end;
      v.type = Value::Number;
      v.number = std::stod(s_.substr(i_, end - i_));
      i_ = end;
    } else if (Word("true")) {
      v.type = Value::Bool;
      v.number = 1;
    } else if (Word("false")) {
      v.type = Value::Bool;
    } else if (!Word("null")) {
      Fail("unexpected character");
    }
    return v;
  }

  // Moves i_ only on a full match, so Read can try the three words one after another from the same
  // place.
  bool Word(std::string_view w) {
    if (s_.compare(i_, w.size(), w) != 0) return false;
    i_ += w.size();
    return true;
  }

  unsigned Hex4() {
    if (i_ + 4 > s_.size()) Fail("short \\u escape");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<unsigned>(c - 'A' + 10);
      else
        Fail("bad \\u escape");
    }
    return v;
  }

  static void PutUtf8(std::string& out, uint32_t cp) { host::AppendUtf8(out, cp); }


  // Expects i_ at the opening quote and leaves it just past the closing one. Bytes outside escapes
  // are copied unchanged, so UTF-8 in the file stays as it is.
  std::string String() {
    if (i_ >= s_.size() || s_[i_] != '"') Fail("expected a string");
    ++i_;
    std::string out;
    for (;;) {
      if (i_ >= s_.size()) Fail("unterminated string");
      char c = s_[i_++];
      if (c == '"') return out;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (i_ >= s_.size()) Fail("unterminated escape");
      char e = s_[i_++];
      switch (e) {
        case 'n':
          out.push_back('\n');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case '/':
        case '\\':
        case '"':
          out.push_back(e);
          break;
        case 'u': {
          uint32_t cp = Hex4();
          // A character beyond the BMP comes as a pair of escapes.
          if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(i_, 2, "\\u") == 0) {
            i_ += 2;
            uint32_t low = Hex4();
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          PutUtf8(out, cp);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }

  // A reference, not a copy: the text must outlive the Reader, which is why LoadExamples holds it
  // in a local variable.
  const std::string& s_;
  size_t i_ = 0;
};

// A value that is no object has no members, so it ends in the same error as a missing key.
const Value& Member(const Value& v, const std::string& key) {
  auto it = v.members.find(key);
  if (it == v.members.end()) throw std::runtime_error("examples.json: no \"" + key + "\"");
  return it->second;
}

}  // namespace

std::vector<Example> LoadExamples(const std::string& path) {
  // Binary mode keeps line ends untranslated, so the byte offsets in Fail's messages match the
  // file.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  Value root = Reader(text).Document();
  std::vector<Example> out;
  for (const Value& e : Member(root, "examples").items) {
    Example x;
    x.number = static_cast<int>(Member(e, "example").number);
    x.section = Member(e, "section").text;
    x.markdown = Member(e, "markdown").text;
    x.html = Member(e, "html").text;
    out.push_back(std::move(x));
  }
  return out;
}

std::set<int> ReadNumbers(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::set<int> out;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    size_t used = 0;
    int v = 0;
    try {
      v = std::stoi(line, &used);
    } catch (const std::exception&) {
      // Text that is no number and a number too large for int both throw in stoi; zero sends them
      // to the error below, which names the file and line.
      used = 0;
    }
    // stoi stops at the first character it can't use, so the rest is checked too: "12 34" gives
    // used = 2 and is refused for the "3", while "12" with a trailing carriage return passes.
    if (used == 0 || line.find_first_not_of(" \t\r", used) != std::string::npos)
      throw std::runtime_error(path + ":" + std::to_string(n) + ": not a number: " + line);
    out.insert(v);
  }
  return out;
}

// The set makes the output ascending and free of duplicates, whatever the order in which the
// numbers were added.
std::string NumbersText(const std::set<int>& numbers) {
  std::string out;
  for (int n : numbers) out += std::to_string(n) + "\n";
  return out;
}

}  // namespace gfm
