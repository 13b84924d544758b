#include "docx/reader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>

#include "docx/docx.h"
#include "docx/hyperlink_map.h"
#include "docx/numbering_map.h"
#include "docx/para_props.h"
#include "docx/picture_map.h"
#include "docx/run_props.h"
#include "docx/styles_map.h"
#include "docx/table_map.h"
#include "host/host.h"
#include "host/text.h"

namespace docx {

namespace {

bool IsBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// Removes `child` and everything in it from the parsed tree. pugixml frees a removed subtree
// recursively, one stack frame per level, so a hostile nesting a million elements deep would
// overflow the stack: the subtree is emptied from its leaves up first, one element at a time,
// each element visited once.
void RemoveSubtree(pugi::xml_node parent, pugi::xml_node child) {
  pugi::xml_node n = child;
  while (n != child || n.first_child()) {
    while (n.first_child()) n = n.first_child();
    if (n == child) break;
    pugi::xml_node up = n.parent();
    up.remove_child(n);
    n = up;
  }
  parent.remove_child(child);
}

// Text of a w:t as the host holds it. Characters XML cannot carry (C0 controls, which only a
// character reference or a careless producer puts there, U+FFFE, U+FFFF) are dropped and
// a surrogate without its pair becomes U+FFFD, as the writer would write them: what is read is
// what a saved copy reads back. A line end inside w:t is white space to the host, never a
// paragraph end.
void AppendRunText(std::u16string_view t, uint32_t fmt, std::u16string& text,
                   std::vector<uint32_t>& fmts) {
  for (size_t i = 0; i < t.size(); ++i) {
    char16_t ch = t[i];
    if (ch == u'\n' || ch == u'\r') {
      ch = u' ';
    } else if ((ch < 0x20 && ch != host::kTab) || ch == 0xFFFE || ch == 0xFFFF) {
      continue;
    } else if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < t.size() && t[i + 1] >= 0xDC00 &&
               t[i + 1] < 0xE000) {
      text.push_back(ch);
      fmts.push_back(fmt);
      ch = t[++i];
    } else if (ch >= 0xD800 && ch < 0xE000) {
      ch = 0xFFFD;
    }
    text.push_back(ch);
    fmts.push_back(fmt);
  }
}

// Walks the body and fills the story: one paragraph per w:p, table marks for modelled
// tables, and everything else kept where it stood.
class BodyReader {
 public:
  BodyReader(model::Doc& doc, DocxSource& src, const Names& names)
      : doc_(doc), load_(doc), src_(src), names_(names) {}

  void Body(pugi::xml_node body) {
    bool pushed = names_.Enter(body);
    bool lastWasTable = false;
    size_t sectPrAt = std::string::npos;  // where the body's own section properties are kept
    for (pugi::xml_node c = body.first_child(), next; c; c = next) {
      next = c.next_sibling();
      // Each block is dropped from the parsed part once read, so that the parsed part
      // shrinks while the story grows and the two never take their full room at once.
      struct Drop {
        pugi::xml_node parent, child;
        ~Drop() { RemoveSubtree(parent, child); }
      } drop{body, c};
      if (names_.IsW(c, "p")) {
        Paragraph(c, model::MarkKind::Paragraph, 0);
        lastWasTable = false;
      } else if (names_.IsW(c, "tbl") && Modelled(c)) {
        Table(c);
        lastWasTable = true;
      } else {
        if (names_.IsW(c, "sectPr")) {
          if (float w = TextWidthOf(c); w > 0) doc_.SetLastSectionTextWidth(w);
          sectPrAt = pending_.size();
        }
        Keep('0', c);
      }
    }
    // The host always has a paragraph after a table, and a document has at least one. A
    // body of kept blocks only gets its paragraph after them, before the section properties,
    // not in front of everything.
    if (doc_.story().MarkCount() == 0) {
      std::string after = sectPrAt < pending_.size() ? pending_.substr(sectPrAt) : std::string();
      pending_.resize(pending_.size() - after.size());
      model::Mark m;
      m.before = TakePending();
      pending_ = std::move(after);
      load_.AppendMark(m, 0);
      src_.lastParagraphAdded = true;
    } else if (lastWasTable) {
      load_.AppendMark(model::Mark{}, 0);
      src_.lastParagraphAdded = true;
    }
    src_.bodyTail = JoinKept();
    if (pushed) names_.Leave();
  }

 private:
  // The text width a section's properties give, in points: the page width less the side
  // margins; 0 when they do not say or say something no page can be.
  float TextWidthOf(const pugi::xml_node& sectPr) const {
    auto twips = [&](const char* element, std::string_view attr) -> long {
      pugi::xml_node n = names_.Child(sectPr, element);
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        std::string_view name = a.name();
        size_t colon = name.find(':');
        if ((colon == std::string_view::npos ? name : name.substr(colon + 1)) == attr)
          return Bounded(a.value(), 0, 2 * kMaxPageTwips).value_or(-1);
      }
      return -1;
    };
    long w = twips("pgSz", "w"), l = twips("pgMar", "left"), r = twips("pgMar", "right");
    if (w <= 0 || l < 0 || r < 0 || w - l - r < 720) return 0;
    return static_cast<float>(w - l - r) / 20.0f;
  }

  // Markup kept for the next paragraph.
  void Keep(char where, const pugi::xml_node& n) {
    if (n.type() == pugi::node_pcdata && IsBlank(n.value())) return;
    if (n.type() == pugi::node_null) return;
    AppendKept(pending_, where, Serialize(n));
  }
  uint32_t TakePending() {
    uint32_t id = doc_.AddBlob(pending_);
    pending_.clear();
    return id;
  }
  std::string JoinKept() {
    std::string s;
    for (const Kept& k : UnpackKept(pending_)) s.append(k.xml);
    pending_.clear();
    return s;
  }
  uint32_t BlobOf(const std::string& s) {
    if (s.empty()) return 0;
    auto it = blobIds_.find(s);
    if (it != blobIds_.end()) return it->second;
    uint32_t id = doc_.AddBlob(s);
    blobIds_.emplace(s, id);
    return id;
  }

  // A table the model can hold: rows of cells. Others are kept whole.
  bool Modelled(const pugi::xml_node& tbl) {
    for (pugi::xml_node r = tbl.first_child(); r; r = r.next_sibling())
      if (names_.IsW(r, "tr") && RowHasCells(r)) return true;
    return false;
  }
  bool RowHasCells(const pugi::xml_node& tr) { return static_cast<bool>(names_.Child(tr, "tc")); }

  // The format id of a run's properties (the run's attributes included).
  uint32_t RunFormat(const pugi::xml_node& rPr, const std::string& attrs) {
    std::string children;
    if (rPr)
      for (pugi::xml_node c = rPr.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) children += Serialize(c);
    if (attrs.empty() && children.empty()) return 0;
    std::string key = PackExtra(attrs, children);
    auto it = runFormats_.find(key);
    if (it != runFormats_.end()) return it->second;
    model::CharFormat f;
    if (rPr) {
      Originals o(names_);
      o.FromNode(rPr);
      ReadRunProps(o, f);
    }
    f.extra = BlobOf(key);
    uint32_t id = doc_.InternCharFormat(f);
    runFormats_.emplace(std::move(key), id);
    return id;
  }

  uint32_t WithLinkAndObject(uint32_t base, uint32_t link, uint32_t object) {
    if (link == 0 && object == 0) return base;
    model::CharFormat f = doc_.charFormats().Get(base);
    f.hyperlink = link;
    f.object = object;
    return doc_.InternCharFormat(f);
  }

  void Paragraph(const pugi::xml_node& p, model::MarkKind kind, uint32_t aux) {
    bool pushed = names_.Enter(p);
    pugi::xml_node pPr = names_.Child(p, "pPr");
    std::string attrs = SerializeAttrs(p);
    std::string children;
    pugi::xml_node markRPr, sectPr;
    if (pPr) {
      for (pugi::xml_node c = pPr.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (names_.IsW(c, "rPr"))
          markRPr = c;
        else if (names_.IsW(c, "sectPr"))
          sectPr = c;
        else
          children += Serialize(c);
      }
    }
    uint32_t para = 0;
    if (!attrs.empty() || !children.empty()) {
      std::string key = PackExtra(attrs, children);
      auto it = paraFormats_.find(key);
      if (it != paraFormats_.end()) {
        para = it->second;
      } else {
        model::ParaFormat f;
        if (pPr) {
          Originals o(names_);
          o.FromNode(pPr, {"rPr", "sectPr"});
          ReadParaProps(o, doc_.styles(), f);
        }
        f.extra = BlobOf(key);
        para = doc_.InternParaFormat(f);
        paraFormats_.emplace(std::move(key), para);
      }
    }
    uint32_t markFmt = markRPr ? RunFormat(markRPr, "") : 0;
    text_.clear();
    fmts_.clear();
    for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling())
      if (c != pPr) Inline(c, 0);
    load_.AppendRaw(text_, fmts_);
    model::Mark m;
    m.para = para;
    m.aux = aux;
    m.kind = kind;
    m.before = TakePending();
    if (sectPr) {
      m.own = doc_.AddBlob(Serialize(sectPr));
      if (float w = TextWidthOf(sectPr); w > 0) doc_.SetSectionTextWidth(m.own, w);
    }
    load_.AppendMark(m, markFmt);
    if (pushed) names_.Leave();
  }

  void Inline(const pugi::xml_node& c, uint32_t link) {
    switch (c.type()) {
      case pugi::node_element:
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        if (IsBlank(c.value())) return;
        [[fallthrough]];
      default:
        Object(c, 0, link, false);
        return;
    }
    if (names_.IsW(c, "r")) {
      Run(c, link);
    } else if (names_.IsW(c, "hyperlink") && linkDepth_ < kMaxLinkDepth) {
      bool pushed = names_.Enter(c);
      std::string relId;
      if (!relTargets_) relTargets_ = TargetsById(src_.docRels);
      uint32_t id = doc_.AddHyperlink(ReadHyperlink(c, names_, *relTargets_, &relId));
      src_.hyperlinkRels.resize(id + size_t{1});
      src_.hyperlinkRels[id] = relId;
      size_t before = text_.size();
      ++linkDepth_;
      for (pugi::xml_node k = c.first_child(); k; k = k.next_sibling()) Inline(k, id);
      --linkDepth_;
      if (pushed) names_.Leave();
      // A link with nothing inside has no character to carry it: keep it whole.
      if (text_.size() == before) Object(c, 0, link, false);
    } else {
      Object(c, 0, link, false);
    }
  }

  void Run(const pugi::xml_node& r, uint32_t link) {
    bool pushed = names_.Enter(r);
    pugi::xml_node rPr = names_.Child(r, "rPr");
    uint32_t base = RunFormat(rPr, SerializeAttrs(r));
    uint32_t fmt = WithLinkAndObject(base, link, 0);
    for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
      if (c == rPr) continue;
      if (c.type() != pugi::node_element) {
        if (c.type() == pugi::node_pcdata && IsBlank(c.value())) continue;
        Object(c, base, link, true);
        continue;
      }
      if (names_.IsW(c, "t")) {
        std::string_view t = c.text().get();
        CheckTextBudget(t);
        AppendRunText(host::Utf16(t), fmt, text_, fmts_);
      } else if (names_.IsW(c, "tab") && !c.first_attribute()) {
        text_.push_back(host::kTab);
        fmts_.push_back(fmt);
      } else if (names_.IsW(c, "br") && PageBreak(c)) {
        text_.push_back(kPageBreak);
        fmts_.push_back(fmt);
      } else if ((names_.IsW(c, "br") && PlainBreak(c)) ||
                 (names_.IsW(c, "cr") && !c.first_attribute())) {
        text_.push_back(host::kLineBreak);
        fmts_.push_back(fmt);
      } else {
        Object(c, base, link, true);
      }
    }
    if (pushed) names_.Leave();
  }

  // Refuses the document when the text `t` (UTF-8) would take it past the most text one
  // document may hold, before the text is decoded: a run of hundreds of megabytes would
  // otherwise take gigabytes as it is read.
  void CheckTextBudget(std::string_view t) {
    size_t held = static_cast<size_t>(doc_.story().Length()) + text_.size();
    if (held + t.size() <= kMaxTextUnits) return;
    size_t units = 0;
    for (unsigned char c : t) units += ((c & 0xC0) != 0x80) + (c >= 0xF0);
    if (held + units > kMaxTextUnits)
      throw LoadError(doc_.name() + ": too large: " + src_.mainPart + " holds more than " +
                      std::to_string(kMaxTextUnits / 1000000) +
                      " million characters of text, the most one document may hold");
  }

  // A line break (w:br without a type, or of type textWrapping, and nothing else).
  bool PlainBreak(const pugi::xml_node& br) {
    for (pugi::xml_attribute a = br.first_attribute(); a; a = a.next_attribute()) {
      if (a != names_.Attr(br, "type")) return false;
      if (std::string_view(a.value()) != "textWrapping") return false;
    }
    return true;
  }

  // A page break (w:br of type page, and nothing else): the host's character 12, which the
  // writer writes back as this break.
  static constexpr char16_t kPageBreak = 12;
  bool PageBreak(const pugi::xml_node& br) {
    pugi::xml_attribute type = names_.Attr(br, "type");
    return type && std::string_view(type.value()) == "page" && !type.next_attribute() &&
           type == br.first_attribute();
  }

  void Object(const pugi::xml_node& n, uint32_t base, uint32_t link, bool inRun) {
    model::ObjectInfo o;
    if (inRun && names_.IsW(n, "drawing")) {
      o = ReadDrawing(n, names_);
    } else {
      o.xml = Serialize(n);
    }
    o.inRun = inRun;
    uint32_t id = doc_.AddObject(std::move(o));
    text_.push_back(host::kObjectChar);
    fmts_.push_back(WithLinkAndObject(base, link, id));
  }

  void Table(const pugi::xml_node& tbl) {
    bool pushed = names_.Enter(tbl);
    model::TableInfo t;
    std::string head;
    pugi::xml_node tblPr = names_.Child(tbl, "tblPr");
    pugi::xml_node grid = names_.Child(tbl, "tblGrid");
    if (tblPr) {
      Originals o(names_);
      o.FromNode(tblPr);
      ReadTableProps(o, doc_.styles(), t);
      for (const auto& n : o.all()) t.extraTblPr += Serialize(n);
    }
    if (grid) t.gridXml = Serialize(grid);
    gridColumns_ = 0;
    for (pugi::xml_node g = grid.first_child(); g; g = g.next_sibling())
      gridColumns_ += names_.IsW(g, "gridCol");
    uint32_t index = doc_.AddTable(std::move(t));
    Grow(src_.tableAttrs, index)[index] = SerializeAttrs(tbl);
    // Range markers may stand before the table's properties; a table without properties
    // (Word reads one) has nothing before its rows.
    bool seenProps = !tblPr && !grid;
    for (pugi::xml_node c = tbl.first_child(); c; c = c.next_sibling()) {
      if (c == tblPr || c == grid) {
        seenProps = true;
        continue;
      }
      if (!seenProps) {  // range markers before the table properties
        if (!(c.type() == pugi::node_pcdata && IsBlank(c.value()))) head += Serialize(c);
        continue;
      }
      if (names_.IsW(c, "tr") && RowHasCells(c))
        Row(c, index);
      else
        Keep('1', c);
    }
    Grow(src_.tableHead, index)[index] = head;
    Grow(src_.tableTail, index)[index] = JoinKept();
    if (pushed) names_.Leave();
  }

  // The grid columns a row skips before and after its cells (w:gridBefore, w:gridAfter) and
  // those its cells span (w:gridSpan), bounded by what the table could be: a row no wider
  // than the table's grid, the most columns a table may have, or its own cells, whichever
  // is most. A value past that is clamped where it stands, so that what is written says
  // what was read.
  void BoundGrid(const pugi::xml_node& tr) {
    auto val = [&](const pugi::xml_node& parent, const char* prop) {
      return names_.Attr(names_.Child(parent, prop), "val");
    };
    std::vector<pugi::xml_attribute> spans;
    for (pugi::xml_node c = tr.first_child(); c; c = c.next_sibling())
      if (names_.IsW(c, "tc")) spans.push_back(val(names_.Child(c, "tcPr"), "gridSpan"));
    const long limit = static_cast<long>(std::max({kMaxTableColumns, gridColumns_, spans.size()}));
    long col = 0;
    // The value of `a` within [lo, hi], written back when it was a number outside.
    auto bound = [](pugi::xml_attribute a, long lo, long hi, long absent) {
      if (!a) return absent;
      auto v = Bounded(a.value(), LONG_MIN, LONG_MAX);
      if (!v) {  // not a number, or one no long holds
        std::string_view s = a.value();
        size_t digits = s.find_first_of("0123456789");
        if (digits == std::string_view::npos) return absent;
        v = s.find('-') < digits ? LONG_MIN : LONG_MAX;
      }
      long b = std::clamp(*v, lo, std::max(lo, hi));
      if (b != *v) a.set_value(std::to_string(b).c_str());
      return b;
    };
    pugi::xml_node trPr = names_.Child(tr, "trPr");
    const long cells = static_cast<long>(spans.size());
    col += bound(val(trPr, "gridBefore"), 0, limit - cells, 0);
    for (long k = 0; k < cells; ++k)
      col += bound(spans[static_cast<size_t>(k)], 1, limit - col - (cells - k - 1), 1);
    bound(val(trPr, "gridAfter"), 0, limit - col, 0);
  }

  void Row(const pugi::xml_node& tr, uint32_t table) {
    bool pushed = names_.Enter(tr);
    BoundGrid(tr);
    model::RowInfo r;
    r.table = table;
    r.extraAttrs = SerializeAttrs(tr);
    for (pugi::xml_node c = tr.first_child(); c; c = c.next_sibling())
      if (names_.IsW(c, "tblPrEx") || names_.IsW(c, "trPr")) r.trPr += Serialize(c);
    uint32_t index = doc_.AddRow(std::move(r));
    for (pugi::xml_node c = tr.first_child(); c; c = c.next_sibling()) {
      if (names_.IsW(c, "tblPrEx") || names_.IsW(c, "trPr")) continue;
      if (names_.IsW(c, "tc"))
        Cell(c);
      else
        Keep('2', c);
    }
    Grow(src_.rowTail, index)[index] = JoinKept();
    model::Mark m;
    m.kind = model::MarkKind::RowEnd;
    m.aux = index;
    load_.AppendMark(m, 0);
    if (pushed) names_.Leave();
  }

  void Cell(const pugi::xml_node& tc) {
    bool pushed = names_.Enter(tc);
    model::CellInfo ci;
    pugi::xml_node tcPr = names_.Child(tc, "tcPr");
    if (tcPr) {
      Originals o(names_);
      o.FromNode(tcPr);
      ReadCellProps(o, ci);
      for (const auto& n : o.all()) ci.extraTcPr += Serialize(n);
    }
    uint32_t index = doc_.AddCell(std::move(ci));
    Grow(src_.cellAttrs, index)[index] = SerializeAttrs(tc);
    pugi::xml_node lastP;
    for (pugi::xml_node c = tc.first_child(); c; c = c.next_sibling())
      if (names_.IsW(c, "p")) lastP = c;
    for (pugi::xml_node c = tc.first_child(); c; c = c.next_sibling()) {
      if (c == tcPr) continue;
      if (names_.IsW(c, "p"))
        Paragraph(c, c == lastP ? model::MarkKind::CellEnd : model::MarkKind::Paragraph, index);
      else
        Keep('3', c);
    }
    if (!lastP) {  // a cell must end with a paragraph; this one had none
      model::Mark m;
      m.kind = model::MarkKind::CellEnd;
      m.aux = index;
      m.before = TakePending();
      load_.AppendMark(m, 0);
    }
    Grow(src_.cellTail, index)[index] = JoinKept();
    if (pushed) names_.Leave();
  }

  static std::vector<std::string>& Grow(std::vector<std::string>& v, size_t index) {
    if (v.size() <= index) v.resize(index + 1);
    return v;
  }

  model::Doc& doc_;
  model::Doc::Loader load_;
  DocxSource& src_;
  std::optional<RelTargets> relTargets_;  // made at the first link
  Names names_;
  // Links inside links are read as links only so deep; deeper ones are kept whole, so that a
  // hostile nesting cannot exhaust the stack.
  static constexpr int kMaxLinkDepth = 8;
  int linkDepth_ = 0;
  // The most columns a table may have (as Word allows), and the columns of the table read.
  static constexpr size_t kMaxTableColumns = 63;
  size_t gridColumns_ = 0;
  std::string pending_;
  std::u16string text_;
  std::vector<uint32_t> fmts_;
  std::unordered_map<std::string, uint32_t> runFormats_, paraFormats_, blobIds_;
};

const InPart* FindPart(const DocxSource& src, std::string_view name) {
  for (const auto& p : src.parts)
    if (SameName(p.name, name)) return &p;
  return nullptr;
}

std::string ReadPart(const DocxSource& src, const InPart& p) {
  return src.zip ? src.zip->Read(p) : p.bytes;
}

// The main document part, found through the content types and the package's
// relationships; raises LoadError when the package is not a word-processing document.
const InPart* FindMainPart(DocxSource& src, const std::string& file) {
  const std::string notWord = file + ": not a word-processing document";
  const InPart* typesPart = FindPart(src, "[Content_Types].xml");
  if (!typesPart) throw LoadError(notWord + " (the package has no [Content_Types].xml)");
  src.types = ParseContentTypes(ReadPart(src, *typesPart), file);
  const InPart* pkgRels = FindPart(src, "_rels/.rels");
  if (!pkgRels) throw LoadError(notWord + " (the package has no _rels/.rels)");
  std::string main;
  for (const auto& r : ParseRels(ReadPart(src, *pkgRels), file, "_rels/.rels"))
    if (RelKind(r.type) == "officeDocument" && !r.external && main.empty())
      main = ResolveTarget("", r.target);
  if (main.empty()) throw LoadError(notWord + " (the package names no main document)");
  const InPart* mainPart = FindPart(src, main);
  if (!mainPart) throw LoadError(file + ": the main document part " + main + " is missing");
  src.mainPart = mainPart->name;
  // A producer that left the main part without its own content type (so it is plain XML)
  // is forgiven when the part turns out to be a document; any other type is not a document.
  std::string type = src.types.TypeOf(src.mainPart);
  if (!type.empty() && type != "application/xml" && !IsWordMainType(type))
    throw LoadError(notWord + " (its main part is " + type + ")");
  return mainPart;
}

// A part the model owns, parsed with its prefixes made those the writer writes.
void ParseWordXml(pugi::xml_document& d, const std::string& bytes, const std::string& file,
                  const std::string& part) {
  ParseXml(d, bytes, file, part);
  std::vector<std::string> declared;
  if (NeedsCanonicalPrefixes(bytes, &declared)) CanonicalPrefixes(d, declared);
}

// The styles and numbering parts the main part's relationships name, into the model and
// the source.
void ReadStylesAndNumbering(model::Doc& doc, DocxSource& src, const std::string& file) {
  model::Doc::Loader load(doc);
  auto partOf = [&](std::string_view kind) -> const InPart* {
    for (const auto& r : src.docRels)
      if (RelKind(r.type) == kind && !r.external)
        if (const InPart* p = FindPart(src, ResolveTarget(src.mainPart, r.target))) return p;
    return nullptr;
  };
  if (const InPart* p = partOf("styles")) {
    src.stylesPart = p->name;
    pugi::xml_document d;
    ParseWordXml(d, ReadPart(src, *p), file, p->name);
    ReadStyles(d.document_element(), Names(d.document_element()), load.styles(), src.styles);
  }
  if (const InPart* p = partOf("numbering")) {
    src.numberingPart = p->name;
    pugi::xml_document d;
    ParseWordXml(d, ReadPart(src, *p), file, p->name);
    ReadNumbering(d.document_element(), Names(d.document_element()), doc.styles(), load.numbering(),
                  src.numbering);
  }
}

// Drawing ids in the other parts of the main part's folder (headers, footers, notes): the
// pictures the model adds take ids past them too.
void NoteDrawingIds(DocxSource& src) {
  std::string folder = src.mainPart.substr(0, src.mainPart.rfind('/') + 1);
  for (const auto& p : src.parts) {
    if (src.IsOwned(p.name) || !Lower(p.name).ends_with(".xml") || p.size > (64u << 20)) continue;
    if (p.name.rfind(folder, 0) != 0) continue;
    try {
      src.maxDocPrId = std::max(src.maxDocPrId, MaxDocPrId(ReadPart(src, p)));
    } catch (const LoadError&) {
      // A damaged part we only copy does not stop the document from loading.
    }
  }
}

}  // namespace

std::shared_ptr<model::Doc> ReadPackage(const std::shared_ptr<DocxSource>& src,
                                        const std::string& file) {
  const std::string notWord = file + ": not a word-processing document";
  const InPart* mainPart = FindMainPart(*src, file);
  std::string mainBytes = ReadPart(*src, *mainPart);
  // Pictures the model adds need drawing ids no other part uses.
  src->maxDocPrId = MaxDocPrId(mainBytes);
  pugi::xml_document docXml;
  // Whether the part binds "w" or "r" otherwise, known before parsing in place changes it.
  std::vector<std::string> declared;
  bool canonical = NeedsCanonicalPrefixes(mainBytes, &declared);
  ParseXmlInPlace(docXml, mainBytes, file, src->mainPart);
  if (canonical) CanonicalPrefixes(docXml, declared);
  pugi::xml_node root = docXml.document_element();
  Names names(root);
  if (!names.IsW(root, "document"))
    throw LoadError(notWord + " (its main part holds <" + std::string(root.name()) + ">)");
  src->names = names;
  src->strict = names.strict();
  src->document.rootName = root.name();
  src->document.rootAttrs = SerializeAttrs(root);
  src->document.names = names;

  if (const InPart* rels = FindPart(*src, RelsPartOf(src->mainPart)))
    src->docRels = ParseRels(ReadPart(*src, *rels), file, rels->name);

  auto doc = std::make_shared<model::Doc>();
  model::Doc::Loader load(*doc);
  // The text is never longer than the markup that holds it.
  load.StartStory(mainBytes.size());
  doc->SetName(file);
  doc->SetSource(src);

  ReadStylesAndNumbering(*doc, *src, file);

  BodyReader reader(*doc, *src, names);
  bool seenBody = false;
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
    if (!seenBody && names.IsW(c, "body")) {
      seenBody = true;
      src->bodyAttrs = SerializeAttrs(c);
      reader.Body(c);
      continue;
    }
    if (c.type() == pugi::node_pcdata && IsBlank(c.value())) continue;
    (seenBody ? src->document.tail : src->document.head) += Serialize(c);
  }
  if (!seenBody) load.AppendMark(model::Mark{}, 0);

  NoteDrawingIds(*src);
  return doc;
}

}  // namespace docx
