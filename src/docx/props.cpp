/*
 * Reads the child elements of a property container, finds them by name, and writes a new set of
 * children in schema order. Originals gathers handles to the children, either from a tree the
 * caller holds or from markup it parses into its own document. Merge and Element turn a property
 * into markup, and PropOut collects such strings with a rank and joins them sorted. The rank comes
 * from one order table per container, so callers may add properties in whatever sequence suits
 * them.
 */
#include "docx/props.h"

#include <algorithm>
#include <unordered_map>

namespace docx {

// The handles kept here point into the caller's tree, so they are good only while that tree lives.
// Names in `skip` match W elements only; a same-named element of another namespace stays.
void Originals::FromNode(const pugi::xml_node& container,
                         std::initializer_list<std::string_view> skip) {
  all_.clear();
  for (pugi::xml_node c = container.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    bool skipped = false;
    for (auto s : skip) skipped = skipped || names_->IsW(c, s);
    if (!skipped) all_.push_back(c);
  }
}

void Originals::FromMarkup(std::string_view markup) {
  // Old handles may point into doc_, which is about to be filled again, so they go first.
  all_.clear();
  if (markup.empty()) return;
  ParseFragment(doc_, markup);
  for (pugi::xml_node c = doc_.document_element().first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) all_.push_back(c);
}

// With duplicates, the first in document order wins.
pugi::xml_node Originals::Get(std::string_view local) const {
  for (const auto& n : all_)
    if (LocalName(n) == local && names_->IsW(n)) return n;
  return {};
}

namespace {

using RankMap = std::unordered_map<std::string_view, int>;

// A name's rank is its position in the list. The keys are views, so the names must outlive the
// map, as string literals do.
RankMap MakeRanks(std::initializer_list<std::string_view> names) {
  RankMap m;
  int i = 0;
  for (auto n : names) m.emplace(n, i++);
  return m;
}

const RankMap& Ranks(Container c) {
  // Schema order of each container; the paragraph mark's run properties add the four
  // revision marks in front.
  // clang-format off
  static const RankMap kRun = MakeRanks({
      "ins", "del", "moveFrom", "moveTo", "rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps",
      "smallCaps", "strike", "dstrike", "outline", "shadow", "emboss", "imprint", "noProof",
      "snapToGrid", "vanish", "webHidden", "color", "spacing", "w", "kern", "position", "sz",
      "szCs", "highlight", "u", "effect", "bdr", "shd", "fitText", "vertAlign", "rtl", "cs",
      "em", "lang", "eastAsianLayout", "specVanish", "oMath", "rPrChange"});
  static const RankMap kPara = MakeRanks({
      "pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl", "numPr",
      "suppressLineNumbers", "pBdr", "shd", "tabs", "suppressAutoHyphens", "kinsoku",
      "wordWrap", "overflowPunct", "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi",
      "adjustRightInd", "snapToGrid", "spacing", "ind", "contextualSpacing", "mirrorIndents",
      "suppressOverlap", "jc", "textDirection", "textAlignment", "textboxTightWrap",
      "outlineLvl", "divId", "cnfStyle", "rPr", "sectPr", "pPrChange"});
  static const RankMap kTable = MakeRanks({
      "tblStyle", "tblpPr", "tblOverlap", "bidiVisual", "tblStyleRowBandSize",
      "tblStyleColBandSize", "tblW", "jc", "tblCellSpacing", "tblInd", "tblBorders", "shd",
      "tblLayout", "tblCellMar", "tblLook", "tblCaption", "tblDescription", "tblPrChange"});
  static const RankMap kCell = MakeRanks({
      "cnfStyle", "tcW", "gridSpan", "hMerge", "vMerge", "tcBorders", "shd", "noWrap", "tcMar",
      "textDirection", "tcFitText", "vAlign", "hideMark", "headers", "cellIns", "cellDel",
      "cellMerge", "tcPrChange"});
  // clang-format on
  switch (c) {
    case Container::Run:
      return kRun;
    case Container::Para:
      return kPara;
    case Container::Table:
      return kTable;
    case Container::Cell:
      return kCell;
  }
  return kRun;
}

}  // namespace

int Rank(Container c, std::string_view local) {
  const RankMap& m = Ranks(c);
  auto it = m.find(local);
  // 1000 lies above every listed rank, so an unknown name sorts last.
  return it == m.end() ? 1000 : it->second;
}

void PropOut::Add(std::string_view local, std::string xml) {
  items_.push_back({Rank(c_, local), std::move(xml)});
}

void PropOut::AddOriginal(const pugi::xml_node& n) {
  // The namespace is checked first: otherwise a w14:shadow would take rank 15, that of w:shadow.
  int rank = names_->IsW(n) ? Rank(c_, LocalName(n)) : 1000;
  items_.push_back({rank, Serialize(n)});
}

std::string PropOut::Sorted() const {
  std::vector<const Item*> v;
  v.reserve(items_.size());
  for (const auto& i : items_) v.push_back(&i);
  // The sort must be stable, since unknown and foreign elements all share rank 1000 and keep their
  // order only that way. Run items added with ranks 6 (b), 1000 and 4 (rStyle) come out as 4, 6,
  // 1000.
  std::stable_sort(v.begin(), v.end(),
                   [](const Item* a, const Item* b) { return a->rank < b->rank; });
  std::string s;
  for (const Item* i : v) s += i->xml;
  return s;
}

std::string Element(std::string_view local, const Attrs& attrs) {
  std::string s = "<w:";
  s.append(local);
  for (const auto& [k, v] : attrs) AppendAttr(s, "w:" + k, v);
  s += "/>";
  return s;
}

// `local` matters only when there is no original. For example, left=720 and right=100, with
// left=360 and hanging=180 in `set` and right in `drop`, give left=360, hanging=180.
std::string Merge(const pugi::xml_node& original, const Names& names, std::string_view local,
                  const Attrs& set, const std::vector<std::string_view>& drop) {
  if (!original) return Element(local, set);
  std::string s = "<";
  s += original.name();
  std::vector<bool> done(set.size(), false);
  for (pugi::xml_attribute a = original.first_attribute(); a; a = a.next_attribute()) {
    std::string_view qn = a.name();
    size_t colon = qn.find(':');
    bool isW = false;
    std::string_view ln = qn;
    if (colon != std::string_view::npos) {
      ln = qn.substr(colon + 1);
      pugi::xml_attribute probe = names.Attr(original, ln);
      // Comparing handles tells apart attributes that share a local name: beside a w:val, a
      // w14:val is not the one looked up, so it is copied unchanged.
      isW = probe == a;
    }
    if (isW) {
      bool dropped = std::find(drop.begin(), drop.end(), ln) != drop.end();
      // Skipping here leaves `done` unset, so a name in both `drop` and `set` loses its old place
      // and is added at the end.
      if (dropped) continue;
      bool replaced = false;
      for (size_t i = 0; i < set.size(); ++i)
        if (set[i].first == ln) {
          AppendAttr(s, qn, set[i].second);
          done[i] = true;
          replaced = true;
        }
      if (replaced) continue;
    }
    AppendAttr(s, qn, a.value());
  }
  for (size_t i = 0; i < set.size(); ++i)
    if (!done[i]) AppendAttr(s, "w:" + set[i].first, set[i].second);
  // Children (rare on property elements) are kept.
  if (original.first_child()) {
    s += ">";
    for (pugi::xml_node c = original.first_child(); c; c = c.next_sibling()) s += Serialize(c);
    s += "</";
    s += original.name();
    s += ">";
  } else {
    s += "/>";
  }
  return s;
}

}  // namespace docx
