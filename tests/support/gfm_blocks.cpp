#include "support/gfm_blocks.h"

#include "support/fixture.h"

#include <algorithm>

namespace gfm {

void AppendText(Pieces& pieces, std::string_view text, const Style& style) {
  if (text.empty()) return;
  if (!pieces.empty() && pieces.back().kind == PieceKind::Text && pieces.back().style == style) {
    pieces.back().text += text;
    return;
  }
  Piece p;
  p.text = text;
  p.style = style;
  pieces.push_back(std::move(p));
}

std::string LinkAddress(std::string_view address) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < address.size(); ++i) {
    int hi = address[i] == '%' && i + 2 < address.size() ? hex(address[i + 1]) : -1;
    int lo = hi >= 0 ? hex(address[i + 2]) : -1;
    if (lo >= 0) {
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(address[i]);
    }
  }
  return out;
}

namespace {

std::string Visible(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out.push_back(c);
  }
  return out;
}

std::vector<std::string> Tags(const Style& s) {
  std::vector<std::string> t;
  if (s.linked) t.push_back("a=" + s.link + (s.tip.empty() ? "" : "|" + s.tip));
  if (s.bold) t.push_back("b");
  if (s.italic) t.push_back("i");
  if (s.strike) t.push_back("s");
  if (s.code) t.push_back("code");
  return t;
}

}  // namespace

std::string Describe(const Pieces& pieces) {
  std::string out;
  std::vector<std::string> open;
  for (const Piece& p : pieces) {
    auto want = Tags(p.style);
    fixture::SwitchTags(open, want, out);
    switch (p.kind) {
      case PieceKind::Text:
        out += Visible(p.text);
        break;
      case PieceKind::Picture:
        out += "{picture}";
        break;
      case PieceKind::Image:
        out += "{img " + p.src + " alt=" + p.alt + "}";
        break;
      case PieceKind::Markup:
        out += "{markup of img " + p.src + ", reported}";
        break;
    }
  }
  fixture::SwitchTags(open, {}, out);
  return out;
}

namespace {

// Everything about a block but its content: two blocks of one shape differ only in text.
std::string Shape(const Block& b) {
  std::string out;
  if (b.item) {
    const Item& it = *b.item;
    if (it.task)
      out = "task item";
    else if (it.ordered)
      out = "ordered item " + std::to_string(it.number);
    else
      out = "bullet item";
    out += " level " + std::to_string(it.level);
  }
  std::string kind;
  switch (b.kind) {
    case Kind::Paragraph:
      kind = b.item ? "" : "paragraph";
      break;
    case Kind::Heading:
      kind = "heading " + std::to_string(b.heading);
      break;
    case Kind::Code:
      kind = "code block";
      break;
    case Kind::Rule:
      kind = "rule";
      break;
    case Kind::Table:
      kind = "table";
      break;
  }
  if (!kind.empty()) out += (out.empty() ? "" : " ") + kind;
  if (b.quote) out += " in quote " + std::to_string(b.quote);
  return out;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\\n" : "") + Visible(lines[i]);
  return out;
}

const char* AlignName(Align a) {
  switch (a) {
    case Align::Left:
      return "left";
    case Align::Center:
      return "center";
    case Align::Right:
      return "right";
  }
  return "";
}

}  // namespace

std::string Describe(const Block& b) {
  std::string out = Shape(b);
  switch (b.kind) {
    case Kind::Paragraph:
    case Kind::Heading:
      out += ": \"" + Describe(b.pieces) + "\"";
      break;
    case Kind::Code:
      if (!b.info.empty()) out += " [" + b.info + "]";
      out += ": \"" + Lines(b.lines) + "\"";
      break;
    case Kind::Rule:
      break;
    case Kind::Table:
      out += ":";
      for (const auto& row : b.rows) {
        out += " |";
        for (const Cell& c : row) {
          out += " " + Describe(c.pieces);
          if (c.align != Align::Left) out += std::string(" {") + AlignName(c.align) + "}";
          out += " |";
        }
      }
      break;
  }
  return out;
}

std::string Describe(const Blocks& blocks) {
  std::string out;
  for (const Block& b : blocks) out += Describe(b) + "\n";
  return out;
}

// ---------------------------------------------------------------------------------------
// Pictures

namespace {

std::string Trimmed(std::string_view s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b + 1 - a));
}

// A reported address as the example's src names it: the markup's angle brackets and
// escapes do not count.
std::string ReportedAddress(std::string_view markup) {
  std::string t = Trimmed(markup);
  if (t.size() >= 2 && t.front() == '<' && t.back() == '>') t = t.substr(1, t.size() - 2);
  return LinkAddress(t);
}

}  // namespace

void SettleImages(Blocks& expected, std::vector<std::string> reported) {
  for (std::string& r : reported) r = ReportedAddress(r);
  auto keptAsTyped = [&](const Piece& img) {
    auto it = std::find(reported.begin(), reported.end(), LinkAddress(img.src));
    if (it == reported.end()) return false;
    reported.erase(it);
    return true;
  };
  auto settleInPlace = [&](Pieces& pieces) {
    for (Piece& p : pieces)
      if (p.kind == PieceKind::Image)
        p.kind = keptAsTyped(p) ? PieceKind::Markup : PieceKind::Picture;
  };
  for (size_t k = 0; k < expected.size(); ++k) {
    Block& b = expected[k];
    for (auto& row : b.rows)
      for (Cell& c : row) settleInPlace(c.pieces);
    for (size_t i = 0; i < b.pieces.size(); ++i) {
      Piece& p = b.pieces[i];
      if (p.kind != PieceKind::Image) continue;
      if (keptAsTyped(p)) {
        p.kind = PieceKind::Markup;
        continue;
      }
      p.kind = PieceKind::Picture;
      const std::string& caption = p.title.empty() ? p.alt : p.title;
      if (caption.empty()) continue;
      // The caption ends the paragraph the picture stood in; the picture and what followed
      // it make the next one, of the same kind (the list item, if any, began before).
      Block rest = b;
      rest.item.reset();
      rest.pieces.assign(b.pieces.begin() + static_cast<long>(i), b.pieces.end());
      b.pieces.resize(i);
      AppendText(b.pieces, caption, Style{});
      expected.insert(expected.begin() + static_cast<long>(k) + 1, std::move(rest));
      break;  // the rest, now the next block, is settled in its turn
    }
  }
}

// ---------------------------------------------------------------------------------------
// Comparison

namespace {

// One character, or one picture or markup piece, of a block's text.
struct Unit {
  std::string_view ch;
  const Style* style;
  const Piece* special;  // not Text
};

std::vector<Unit> Units(const Pieces& pieces) {
  std::vector<Unit> out;
  for (const Piece& p : pieces) {
    if (p.kind != PieceKind::Text) {
      out.push_back({{}, &p.style, &p});
      continue;
    }
    std::string_view t = p.text;
    for (size_t i = 0; i < t.size();) {
      size_t n = 1;
      while (i + n < t.size() && (static_cast<unsigned char>(t[i + n]) & 0xC0) == 0x80) ++n;
      out.push_back({t.substr(i, n), &p.style, nullptr});
      i += n;
    }
  }
  return out;
}

bool SameUnit(const Unit& e, const Unit& a) {
  if (!e.special && !a.special) return e.ch == a.ch && *e.style == *a.style;
  // A picture's look is its link.
  return e.special && a.special && e.special->kind == PieceKind::Picture &&
         a.special->kind == PieceKind::Picture && e.style->linked == a.style->linked &&
         e.style->link == a.style->link && e.style->tip == a.style->tip;
}

// Whether a[j..] reads as e[i..]. A picture's markup left as typed is "![", anything, "](",
// anything, ")", or by reference "![", anything, "]" and maybe "[", anything, "]": what the
// alternative text became on the way (emphasis taken off it, say) is not the picture steps'
// doing, and the address is checked in their report.
bool Matches(const std::vector<Unit>& e, size_t i, const std::vector<Unit>& a, size_t j) {
  for (; i < e.size(); ++i, ++j) {
    if (e[i].special && e[i].special->kind == PieceKind::Markup) {
      if (j + 1 >= a.size() || a[j].ch != "!" || a[j + 1].ch != "[") return false;
      bool addressOpen = false, labelOpen = false;
      for (size_t k = j + 2; k < a.size() && !a[k].special; ++k) {
        if (a[k].ch == "(" && a[k - 1].ch == "]") addressOpen = true;
        if (a[k].ch == "[" && a[k - 1].ch == "]") labelOpen = true;
        if (addressOpen && a[k].ch == ")" && Matches(e, i + 1, a, k + 1)) return true;
        if (!addressOpen && a[k].ch == "]" && Matches(e, i + 1, a, k + 1)) return true;
        if (labelOpen && a[k].ch == "]" && Matches(e, i + 1, a, k + 1)) return true;
      }
      return false;
    }
    if (j >= a.size() || !SameUnit(e[i], a[j])) return false;
  }
  return j == a.size();
}

// Difference (a): trailing spaces at a paragraph's end are not compared. A hard break typed
// as two spaces ends its line, now a paragraph, with them; cmark-gfm drops them. A code
// span's spaces are its text.
Pieces WithoutTrailingSpaces(Pieces pieces) {
  while (!pieces.empty() && pieces.back().kind == PieceKind::Text && !pieces.back().style.code) {
    std::string& t = pieces.back().text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty()) break;
    pieces.pop_back();
  }
  return pieces;
}

std::string Clipped(const std::string& s) {
  constexpr size_t kMax = 90;
  if (s.size() <= kMax) return s;
  size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut) + "...";
}

// "" when the texts agree, else what differs.
std::string TextDifference(const Pieces& expected, const Pieces& actual) {
  Pieces e = WithoutTrailingSpaces(expected), a = WithoutTrailingSpaces(actual);
  if (Matches(Units(e), 0, Units(a), 0)) return "";
  return "expected \"" + Clipped(Describe(e)) + "\", got \"" + Clipped(Describe(a)) + "\"";
}

// Difference (d), the converter's table: a cell of a column the delimiter row leaves
// unaligned is set to the right when it holds a number.
bool IsNumber(const Pieces& pieces) {
  std::string t;
  for (const Piece& p : pieces) t += p.text;
  t = Trimmed(t);
  return !t.empty() && t.find_first_not_of("0123456789+-.,% ") == std::string::npos &&
         t.find_first_of("0123456789") != std::string::npos;
}

std::string TableDifference(const Block& e, const Block& a) {
  if (e.rows.size() != a.rows.size())
    return "expected " + std::to_string(e.rows.size()) + " rows, got " +
           std::to_string(a.rows.size());
  for (size_t r = 0; r < e.rows.size(); ++r) {
    const auto& er = e.rows[r];
    const auto& ar = a.rows[r];
    std::string where = "row " + std::to_string(r + 1);
    // Difference (c): a row with more cells than the header keeps them, where cmark-gfm
    // drops them; cells past those expected are not compared.
    if (ar.size() < er.size())
      return where + ": expected " + std::to_string(er.size()) + " cells, got " +
             std::to_string(ar.size());
    for (size_t c = 0; c < er.size(); ++c) {
      std::string cell = where + " cell " + std::to_string(c + 1) + ": ";
      if (std::string d = TextDifference(er[c].pieces, ar[c].pieces); !d.empty()) return cell + d;
      Align want = er[c].align, got = ar[c].align;
      bool numberToRight = want == Align::Left && got == Align::Right && IsNumber(er[c].pieces);
      if (want != got && !numberToRight)
        return cell + "expected " + AlignName(want) + " aligned, got " + AlignName(got);
    }
  }
  return "";
}

bool StartsWithTab(const std::string& s) { return !s.empty() && s[0] == '\t'; }

// How many of the document's blocks from `at` make the code block `e`, if they do.
// Difference (d), the converter's code blocks: the fence lines stay as lines of the block,
// the opening one holding the info string as typed (its first word is the language
// cmark-gfm names) and the closing one empty; and every line begins with a tab. So the
// document's lines may hold a first line of the info string and an empty last line, and
// may each begin with one tab more than expected (all of them, or none).
std::optional<size_t> CodeLines(const Block& e, const Blocks& actual, size_t at) {
  size_t run = 0;
  while (at + run < actual.size() && actual[at + run].kind == Kind::Code &&
         actual[at + run].quote == e.quote)
    ++run;
  auto line = [&](size_t k) -> const std::string& {
    static const std::string kNone;
    return actual[at + k].lines.empty() ? kNone : actual[at + k].lines[0];
  };
  for (int infoLine = 1; infoLine >= 0; --infoLine) {
    for (int closingLine = 1; closingLine >= 0; --closingLine) {
      size_t k = static_cast<size_t>(infoLine + closingLine) + e.lines.size();
      if (k > run) continue;
      bool tabbed = true;
      for (size_t i = 0; i < k; ++i) tabbed = tabbed && StartsWithTab(line(i));
      for (int strip = tabbed ? 1 : 0; strip >= 0; --strip) {
        auto text = [&](size_t i) { return line(i).substr(static_cast<size_t>(strip)); };
        bool ok = true;
        if (infoLine) {
          std::string info = Trimmed(text(0));
          ok = e.info.empty() ? info.empty()
                              : info.compare(0, e.info.size(), e.info) == 0 &&
                                    (info.size() == e.info.size() || info[e.info.size()] == ' ' ||
                                     info[e.info.size()] == '\t');
        }
        if (ok && closingLine) ok = Trimmed(text(k - 1)).empty();
        for (size_t i = 0; ok && i < e.lines.size(); ++i)
          ok = text(static_cast<size_t>(infoLine) + i) == e.lines[i];
        if (ok) return k;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

namespace {

// A picture that could not be had keeps its markup, and a picture by reference keeps the
// definition it needs with it: such a definition line is no difference.
Blocks WithoutDefinitionsOfKeptPictures(const Blocks& expected, const Blocks& actual) {
  std::vector<std::string> kept;
  for (const Block& b : expected)
    for (const Piece& p : b.pieces)
      if (p.kind == PieceKind::Markup) kept.push_back(LinkAddress(p.src));
  if (kept.empty()) return actual;
  Blocks out;
  for (const Block& b : actual) {
    std::string text;
    for (const Piece& p : b.pieces) text += p.text;
    size_t colon = text.find("]:");
    bool definition =
        b.kind == Kind::Paragraph && !text.empty() && text[0] == '[' && colon != std::string::npos;
    if (definition) {
      std::string address = Trimmed(text.substr(colon + 2));
      address = address.substr(0, address.find(' '));
      if (address.size() > 1 && address.front() == '<' && address.back() == '>')
        address = address.substr(1, address.size() - 2);
      definition = std::find(kept.begin(), kept.end(), LinkAddress(address)) != kept.end();
    }
    if (!definition) out.push_back(b);
  }
  return out;
}

}  // namespace

std::string FirstDifference(const Blocks& expected, const Blocks& all) {
  const Blocks actual = WithoutDefinitionsOfKeptPictures(expected, all);
  size_t a = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const Block& e = expected[i];
    std::string where = "block " + std::to_string(i + 1);
    if (a >= actual.size()) return where + ": expected " + Shape(e) + ", got nothing";
    if (Shape(e) != Shape(actual[a]))
      return where + ": expected " + Shape(e) + ", got " + Shape(actual[a]);
    where += " (" + Shape(e) + ")";
    switch (e.kind) {
      case Kind::Code: {
        auto used = CodeLines(e, actual, a);
        if (!used) {
          std::vector<std::string> got;
          for (size_t k = a;
               k < actual.size() && actual[k].kind == Kind::Code && got.size() < e.lines.size() + 2;
               ++k)
            got.push_back(actual[k].lines.empty() ? "" : actual[k].lines[0]);
          return where + ": expected \"" + Clipped(Lines(e.lines)) + "\", got \"" +
                 Clipped(Lines(got)) + "\"";
        }
        a += *used;
        continue;
      }
      case Kind::Paragraph:
      case Kind::Heading:
        if (std::string d = TextDifference(e.pieces, actual[a].pieces); !d.empty())
          return where + ": " + d;
        break;
      case Kind::Rule:
        break;
      case Kind::Table:
        if (std::string d = TableDifference(e, actual[a]); !d.empty()) return where + ": " + d;
        break;
    }
    ++a;
  }
  if (a < actual.size())
    return "block " + std::to_string(expected.size() + 1) + ": expected nothing, got " +
           Describe(actual[a]);
  return "";
}

}  // namespace gfm
