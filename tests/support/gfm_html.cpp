#include "support/gfm_html.h"

#include "host/text.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <set>

namespace gfm {

namespace {

void PutUtf8(std::string& out, uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
  host::AppendUtf8(out, cp);
}

}  // namespace

std::string DecodeEntities(std::string_view t) {
  static const std::map<std::string_view, std::string_view> kNamed = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    size_t semi = t[i] == '&' ? t.find(';', i) : std::string_view::npos;
    if (semi == std::string_view::npos || semi - i > 10) {
      out.push_back(t[i]);
      continue;
    }
    std::string_view name = t.substr(i + 1, semi - i - 1);
    if (auto it = kNamed.find(name); it != kNamed.end()) {
      out += it->second;
      i = semi;
      continue;
    }
    if (name.size() >= 2 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      std::string_view digits = name.substr(hex ? 2 : 1);
      uint32_t cp = 0;
      bool ok = !digits.empty();
      for (char c : digits) {
        int d = c >= '0' && c <= '9'          ? c - '0'
                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                              : -1;
        if (d < 0 || cp > 0x10FFFF) {
          ok = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      }
      if (ok) {
        PutUtf8(out, cp);
        i = semi;
        continue;
      }
    }
    out.push_back(t[i]);
  }
  return out;
}

namespace {

struct Tag {
  std::string name;  // lower case, without "/"
  bool closing = false;
  std::map<std::string, std::string> attrs;  // values with their entities decoded
};

Tag ParseTag(std::string_view text) {
  Tag tag;
  size_t i = 1;
  if (i < text.size() && text[i] == '/') {
    tag.closing = true;
    ++i;
  }
  while (i < text.size() &&
         (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '!' || text[i] == '-'))
    tag.name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++]))));
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t n = i;
    while (n < text.size() && !std::isspace(static_cast<unsigned char>(text[n])) &&
           text[n] != '=' && text[n] != '>' && text[n] != '/')
      ++n;
    if (n == i) {
      ++i;
      continue;
    }
    std::string key(text.substr(i, n - i));
    std::string value;
    i = n;
    if (i < text.size() && text[i] == '=') {
      ++i;
      char q = i < text.size() ? text[i] : 0;
      if (q == '"' || q == '\'') {
        size_t end = text.find(q, i + 1);
        if (end == std::string_view::npos) end = text.size();
        value = DecodeEntities(text.substr(i + 1, end - i - 1));
        i = end + 1;
      }
    }
    tag.attrs[key] = value;
  }
  return tag;
}

// The tags cmark-gfm writes for Markdown (with its table, strikethrough, autolink and task
// list extensions).
const std::set<std::string>& MarkdownTags() {
  static const std::set<std::string> kTags = {
      "p",   "h1", "h2",    "h3",    "h4",    "h5", "h6",     "blockquote", "ul",
      "ol",  "li", "hr",    "pre",   "code",  "em", "strong", "del",        "a",
      "img", "br", "table", "thead", "tbody", "tr", "th",     "td",         "input"};
  return kTags;
}

class HtmlReader {
 public:
  HtmlReader(std::string_view html, std::string_view markdown) : html_(html), markdown_(markdown) {}

  Blocks Read() {
    for (size_t i = 0; i < html_.size();) {
      if (html_[i] != '<') {
        size_t next = html_.find('<', i);
        if (next == std::string_view::npos) next = html_.size();
        Text(DecodeEntities(html_.substr(i, next - i)));
        i = next;
        continue;
      }
      size_t end = TagEnd(i);
      if (end == std::string_view::npos) {  // not a tag after all
        Text("<");
        ++i;
        continue;
      }
      std::string_view text = html_.substr(i, end - i);
      Tag tag = ParseTag(text);
      if (IsRawHtml(text, tag))
        RawHtml(text);
      else
        MarkdownTag(tag);
      i = end;
    }
    EndText();
    return std::move(out_);
  }

 private:
  // Past the tag at `i`: its ">" outside quoted values, or a comment's "-->".
  size_t TagEnd(size_t i) const {
    if (html_.compare(i, 4, "<!--") == 0) {
      size_t e = html_.find("-->", i + 4);
      return e == std::string_view::npos ? e : e + 3;
    }
    char quote = 0;
    for (size_t k = i + 1; k < html_.size(); ++k) {
      char c = html_[k];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return k + 1;
      } else if (c == '<') {
        return std::string_view::npos;
      }
    }
    return std::string_view::npos;
  }

  // A tag is raw HTML when it is none that Markdown makes, or when it stands in the
  // Markdown as typed: cmark-gfm passes raw HTML through unchanged, and the tags it makes
  // itself are never typed in these examples. The examples' raw tags are found in order,
  // each after the one before.
  bool IsRawHtml(std::string_view text, const Tag& tag) {
    size_t at = markdown_.find(text, typed_);
    bool typed = at != std::string_view::npos;
    if (typed) typed_ = at + text.size();
    return typed || !MarkdownTags().count(tag.name);
  }

  // Difference (b): raw HTML stays as text, the tag as typed, but for "<br>", which the
  // conversion takes as a break between lines.
  void RawHtml(std::string_view text) {
    std::string lower;
    for (char c : text)
      lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lower == "<br>")
      LineEnds();
    else
      Text(text);
  }

  Style Current() const {
    Style s;
    s.bold = strong_ > 0;
    s.italic = em_ > 0;
    s.strike = del_ > 0;
    s.code = code_ > 0;
    if (!links_.empty()) {
      s.linked = true;
      s.link = links_.back().first;
      s.tip = links_.back().second;
    }
    return s;
  }

  // --- blocks

  // A block of text begins; the first one in a list item carries the item.
  void StartText(Kind kind, int heading = 0) {
    EndText();
    Block b;
    b.kind = kind;
    b.heading = heading;
    b.quote = quote_;
    if (!items_.empty() && items_.back().pending) {
      b.item = items_.back().item;
      items_.back().pending = false;
    }
    out_.push_back(std::move(b));
    textOpen_ = true;
  }

  void EndText() {
    textOpen_ = false;
    lineEnded_ = false;
  }

  // A block that holds no text of its own (a quote, a list, a rule, code, a table) in a list
  // item not yet begun: the item begins with an empty line of its own before it.
  void StartContainer() {
    EndText();
    if (!items_.empty() && items_.back().pending) {
      StartText(Kind::Paragraph);
      EndText();
    }
  }

  // Difference (a): every typed line stays its own paragraph. A soft or hard break in an
  // expected paragraph, heading, list item or quote ends it there; the next line is a
  // paragraph of the same kind in the same quote (an item's later lines are no new item).
  void LineEnds() {
    if (textOpen_) lineEnded_ = true;
  }
  void NextLine() {
    Block b;
    b.kind = out_.back().kind;
    b.heading = out_.back().heading;
    b.quote = out_.back().quote;
    out_.push_back(std::move(b));
    lineEnded_ = false;
  }

  Pieces* Target() {
    if (cellOpen_) return &out_.back().rows.back().back().pieces;
    if (!textOpen_) StartText(Kind::Paragraph);  // an HTML block's text, outside any paragraph
    if (lineEnded_) NextLine();
    return &out_.back().pieces;
  }

  void Text(std::string_view t) {
    if (pre_) {
      preText_ += t;
      return;
    }
    for (size_t i = 0; i <= t.size();) {
      size_t nl = t.find('\n', i);
      if (nl == std::string_view::npos) nl = t.size();
      std::string_view line = t.substr(i, nl - i);
      // Between blocks cmark-gfm writes line ends, which are no text.
      bool blank = line.find_first_not_of(" \t") == std::string_view::npos;
      if (!line.empty() && (textOpen_ || cellOpen_ || !blank))
        AppendText(*Target(), line, Current());
      if (nl == t.size()) break;
      if (!cellOpen_) LineEnds();
      i = nl + 1;
    }
  }

  void Put(Piece p) {
    p.style = Current();
    Target()->push_back(std::move(p));
  }

  void MarkdownTag(const Tag& t) {
    const std::string& n = t.name;
    bool open = !t.closing;
    if (n == "p") {
      open ? StartText(Kind::Paragraph) : EndText();
    } else if (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6') {
      open ? StartText(Kind::Heading, n[1] - '0') : EndText();
    } else if (n == "blockquote") {
      if (open) {
        StartContainer();
        ++quote_;
      } else {
        EndText();
        --quote_;
      }
    } else if (n == "ul" || n == "ol") {
      if (open) {
        StartContainer();
        long start = 1;
        if (auto it = t.attrs.find("start"); it != t.attrs.end()) start = std::stol(it->second);
        lists_.push_back({n == "ol", start});
      } else {
        EndText();
        if (!lists_.empty()) lists_.pop_back();
      }
    } else if (n == "li") {
      EndText();
      if (open) {
        Item item;
        if (!lists_.empty()) {
          item.ordered = lists_.back().ordered;
          item.number = lists_.back().next++;
        }
        item.level = static_cast<int>(lists_.size());
        items_.push_back({item, true});
      } else if (!items_.empty()) {
        StartContainer();  // an empty item is an empty line of its own
        items_.pop_back();
      }
    } else if (n == "hr") {
      StartContainer();
      Block b;
      b.kind = Kind::Rule;
      b.quote = quote_;
      out_.push_back(std::move(b));
    } else if (n == "pre") {
      if (open) {
        StartContainer();
        pre_ = true;
        preText_.clear();
        preInfo_.clear();
      } else {
        pre_ = false;
        Block b;
        b.kind = Kind::Code;
        b.quote = quote_;
        b.info = preInfo_;
        if (!preText_.empty() && preText_.back() == '\n') preText_.pop_back();
        for (size_t i = 0; !preText_.empty() && i <= preText_.size();) {
          size_t nl = preText_.find('\n', i);
          if (nl == std::string::npos) nl = preText_.size();
          b.lines.push_back(preText_.substr(i, nl - i));
          i = nl + 1;
        }
        out_.push_back(std::move(b));
      }
    } else if (n == "code") {
      if (pre_) {
        auto it = t.attrs.find("class");
        if (open && it != t.attrs.end() && it->second.rfind("language-", 0) == 0)
          preInfo_ = it->second.substr(9);
      } else {
        code_ += open ? 1 : (code_ > 0 ? -1 : 0);
      }
    } else if (n == "em") {
      em_ += open ? 1 : (em_ > 0 ? -1 : 0);
    } else if (n == "strong") {
      strong_ += open ? 1 : (strong_ > 0 ? -1 : 0);
    } else if (n == "del") {
      del_ += open ? 1 : (del_ > 0 ? -1 : 0);
    } else if (n == "a") {
      if (open) {
        auto href = t.attrs.find("href");
        auto title = t.attrs.find("title");
        links_.push_back({LinkAddress(href == t.attrs.end() ? "" : href->second),
                          title == t.attrs.end() ? "" : title->second});
      } else if (!links_.empty()) {
        links_.pop_back();
      }
    } else if (n == "img") {
      Piece p;
      p.kind = PieceKind::Image;
      auto get = [&](const char* k) {
        auto it = t.attrs.find(k);
        return it == t.attrs.end() ? std::string() : it->second;
      };
      p.src = get("src");
      p.alt = get("alt");
      p.title = get("title");
      Put(std::move(p));
    } else if (n == "br") {
      LineEnds();
    } else if (n == "input") {
      // Difference (d): a task item's checkbox is the box character the conversion writes.
      Pieces* target = Target();
      AppendText(*target, TaskBox(t.attrs.count("checked") > 0), Current());
      if (!cellOpen_ && out_.back().item) out_.back().item->task = true;
    } else if (n == "table") {
      if (open) {
        StartContainer();
        Block b;
        b.kind = Kind::Table;
        b.quote = quote_;
        out_.push_back(std::move(b));
      }
    } else if (n == "tr") {
      if (open && !out_.empty() && out_.back().kind == Kind::Table) out_.back().rows.emplace_back();
    } else if (n == "th" || n == "td") {
      cellOpen_ =
          open && !out_.empty() && out_.back().kind == Kind::Table && !out_.back().rows.empty();
      if (cellOpen_) {
        Cell c;
        auto it = t.attrs.find("align");
        if (it != t.attrs.end() && it->second == "center") c.align = Align::Center;
        if (it != t.attrs.end() && it->second == "right") c.align = Align::Right;
        out_.back().rows.back().push_back(std::move(c));
      }
    }
    // thead and tbody say nothing the rows do not.
  }

  struct List {
    bool ordered;
    long next;
  };
  struct OpenItem {
    Item item;
    bool pending;  // no block of it yet
  };

  std::string_view html_, markdown_;
  size_t typed_ = 0;  // where the next raw tag is looked for in the Markdown
  Blocks out_;
  bool textOpen_ = false;   // out_.back() takes text
  bool lineEnded_ = false;  // ... and a line of it has ended
  bool cellOpen_ = false;
  int quote_ = 0;
  std::vector<List> lists_;
  std::vector<OpenItem> items_;
  int em_ = 0, strong_ = 0, del_ = 0, code_ = 0;
  std::vector<std::pair<std::string, std::string>> links_;
  bool pre_ = false;
  std::string preText_, preInfo_;
};

}  // namespace

Blocks ReadHtml(std::string_view html, std::string_view markdown) {
  return HtmlReader(html, markdown).Read();
}

}  // namespace gfm
