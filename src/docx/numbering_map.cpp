/*
 * Converts the numbering part to the model's list definitions and instances and back. Reading lays
 * each w:lvl over nine default levels, then ties each w:num to an index into the definitions, and
 * keeps the XML of both. Writing first settles the abstract ids, since instances refer to them,
 * then puts out kept XML where it still holds and builds the rest from fields. The shell filled by
 * reading carries the root, its names and the trailing elements to the writer.
 */
#include "docx/numbering_map.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <set>

#include "host/text.h"

namespace docx {

namespace {

// numFmt values by host list number style (WdListNumberStyle).
struct NumFmt {
  int style;
  const char* name;
};
const NumFmt kNumFmts[] = {
    {0, "decimal"},
    {1, "upperRoman"},
    {2, "lowerRoman"},
    {3, "upperLetter"},
    {4, "lowerLetter"},
    {5, "ordinal"},
    {6, "cardinalText"},
    {7, "ordinalText"},
    {10, "japaneseCounting"},
    {14, "decimalFullWidth"},
    {18, "decimalEnclosedCircle"},
    {20, "aiueo"},
    {21, "iroha"},
    {22, "decimalZero"},
    {23, "bullet"},
    {24, "ganada"},
    {25, "chosung"},
    {30, "ideographTraditional"},
    {31, "ideographZodiac"},
    {37, "chineseCounting"},
    {38, "chineseCountingThousand"},
    {39, "chineseLegalSimplified"},
    {255, "none"},
};

// A style without a row in the table is written as decimal.
const char* NumFmtName(int style) {
  for (const auto& f : kNumFmts)
    if (f.style == style) return f.name;
  return "decimal";
}

// A name without a row reads as 0, the decimal style; for a definition read from a file the real
// name then lives on only in its kept XML.
int NumFmtStyle(std::string_view name) {
  for (const auto& f : kNumFmts)
    if (name == f.name) return f.style;
  return 0;
}

// Points to twips (twentieths of a point), rounded to the nearest: 21 points give "420".
std::string Twip(float points) { return std::to_string(std::lround(points * 20.0)); }

// One level as read: its number, text, position, bullet font, restart and linked style.
void ReadLevel(const pugi::xml_node& lvl, const Names& nm, const model::StyleSheet& styles,
               model::ListLevelDef& l) {
  auto val = [&](std::string_view child) { return nm.Attr(nm.Child(lvl, child), "val"); };
  // The caller passes a level already filled by DefaultLevel, so a start, format or text missing
  // from the XML keeps its default.
  if (auto v = Integer(val("start"))) l.startAt = *v;
  if (auto v = Integer(val("lvlRestart"))) l.resetOnHigher = static_cast<int>(*v);
  if (pugi::xml_attribute ps = val("pStyle"))
    if (auto i = styles.FindById(ps.value())) l.linkedStyle = host::Utf16(styles.LocalName(*i));
  if (pugi::xml_attribute f = val("numFmt")) l.numberStyle = NumFmtStyle(f.value());
  if (pugi::xml_attribute t = val("lvlText")) l.numberFormat = host::Utf16(t.value());
  // A missing attribute has the value "", so a level without w:lvlJc or w:suff gets 0 for both
  // fields.
  std::string_view jc = val("lvlJc").value();
  l.alignment = jc == "center" ? 1 : (jc == "right" || jc == "end") ? 2 : 0;
  std::string_view suff = val("suff").value();
  l.trailingCharacter = suff == "space" ? 1 : suff == "nothing" ? 2 : 0;
  if (pugi::xml_node ind = nm.Child(nm.Child(lvl, "pPr"), "ind")) {
    pugi::xml_attribute left = nm.Attr(ind, "left");
    // The left indent may also be named w:start, the name Strict documents use.
    if (!left) left = nm.Attr(ind, "start");
    float text = static_cast<float>(Twips(left).value_or(0) / 20.0);
    l.textPosition = text;
    // The number's position is relative to the text: left 720 with hanging 360 gives text at 36
    // points and number at 18, while firstLine 360 puts the number at 54. Hanging wins when both
    // are present.
    if (auto h = Twips(nm.Attr(ind, "hanging")))
      l.numberPosition = text - static_cast<float>(*h / 20.0);
    else if (auto fl = Twips(nm.Attr(ind, "firstLine")))
      l.numberPosition = text + static_cast<float>(*fl / 20.0);
    else
      l.numberPosition = text;
  }
  if (pugi::xml_node fonts = nm.Child(nm.Child(lvl, "rPr"), "rFonts"))
    if (pugi::xml_attribute a = nm.Attr(fonts, "ascii")) l.font = host::Utf16(a.value());
}

// `i` counts from 0 while the placeholder counts from 1: level 1 gets the text "%2.", its text at
// 42 points and its number at 21.
model::ListLevelDef DefaultLevel(int i) {
  model::ListLevelDef l;
  l.numberFormat = u"%";
  l.numberFormat += host::Utf16(std::to_string(i + 1));
  l.numberFormat += u".";
  l.textPosition = 21.0f * static_cast<float>(i + 1);
  l.numberPosition = l.textPosition - 21.0f;
  return l;
}

// The id of the style a host name means (Chinese or English name), or "".
std::string StyleIdOf(const model::StyleSheet& styles, const std::u16string& name) {
  std::string n = host::Utf8(name);
  // The first style in sheet order that matches either name wins.
  for (uint32_t i = 0; i < styles.Count(); ++i)
    if (styles.LocalName(i) == n || styles.At(i).name == n) return styles.At(i).id;
  return "";
}

// A level the model made, in schema order: start, numFmt, lvlRestart, pStyle, suff, lvlText,
// lvlJc, pPr, rPr.
std::string WriteLevel(int i, const model::ListLevelDef& l, const model::StyleSheet& styles) {
  std::string s = "<w:lvl";
  AppendAttr(s, "w:ilvl", std::to_string(i));
  s += "><w:start";
  AppendAttr(s, "w:val", std::to_string(l.startAt));
  s += "/><w:numFmt";
  AppendAttr(s, "w:val", NumFmtName(l.numberStyle));
  s += "/>";
  if (l.resetOnHigher) {
    s += "<w:lvlRestart";
    AppendAttr(s, "w:val", std::to_string(*l.resetOnHigher));
    s += "/>";
  }
  if (!l.linkedStyle.empty()) {
    std::string id = StyleIdOf(styles, l.linkedStyle);
    // A linked style the sheet does not have drops w:pStyle instead of writing an empty id.
    if (!id.empty()) {
      s += "<w:pStyle";
      AppendAttr(s, "w:val", id);
      s += "/>";
    }
  }
  // For 0 nothing is written, which ReadLevel reads back as 0.
  if (l.trailingCharacter == 1) s += "<w:suff w:val=\"space\"/>";
  if (l.trailingCharacter == 2) s += "<w:suff w:val=\"nothing\"/>";
  s += "<w:lvlText";
  AppendAttr(s, "w:val", host::Utf8(l.numberFormat));
  s += "/><w:lvlJc";
  AppendAttr(s, "w:val", l.alignment == 1 ? "center" : l.alignment == 2 ? "right" : "left");
  s += "/><w:pPr><w:ind";
  AppendAttr(s, "w:left", Twip(l.textPosition));
  // The inverse of the indent step in ReadLevel. A number right of its text makes `hang` negative,
  // and it is then written as a positive first-line indent: text at 36 and number at 54 give
  // firstLine 360.
  float hang = l.textPosition - l.numberPosition;
  if (hang >= 0)
    AppendAttr(s, "w:hanging", Twip(hang));
  else
    AppendAttr(s, "w:firstLine", Twip(-hang));
  s += "/></w:pPr>";
  if (!l.font.empty()) {
    std::string f = host::Utf8(l.font);
    s += "<w:rPr><w:rFonts";
    AppendAttr(s, "w:ascii", f);
    AppendAttr(s, "w:hAnsi", f);
    AppendAttr(s, "w:hint", "default");
    s += "/></w:rPr>";
  }
  s += "</w:lvl>";
  return s;
}

// The start override of level 1 and the abstract id a w:num names.
struct NumRead {
  // Stays -1 when no abstract id could be read; WriteNumbering then keeps the instance's XML
  // whatever the model says.
  int abstractId = -1;
  std::optional<long> startOverride;
};

NumRead ReadNum(const pugi::xml_node& num, const Names& nm) {
  NumRead r;
  if (auto v = Integer(nm.Attr(nm.Child(num, "abstractNumId"), "val")))
    r.abstractId = static_cast<int>(*v);
  for (pugi::xml_node o = num.first_child(); o; o = o.next_sibling()) {
    // Only the override of the first level is modelled, and a missing w:ilvl counts as that level.
    // Overrides of other levels are carried by the instance's XML alone.
    if (!nm.IsW(o, "lvlOverride") || Integer(nm.Attr(o, "ilvl")).value_or(0) != 0) continue;
    if (pugi::xml_node so = nm.Child(o, "startOverride"))
      r.startOverride = Integer(nm.Attr(so, "val"));
  }
  return r;
}

}  // namespace

void ReadNumbering(const pugi::xml_node& root, const Names& names, const model::StyleSheet& styles,
                   model::Numbering& out, Shell& shell) {
  shell.rootName = root.name();
  shell.rootAttrs = SerializeAttrs(root);
  shell.names = names;
  const Names& nm = names;
  // Splits the other children by place: those before the first list element go to extraXml, those
  // after it to the tail, so each group is written back on its own side of the lists.
  bool seenList = false;
  // Instances wait here until all definitions are read, so a w:num standing before its
  // w:abstractNum is still resolved.
  std::vector<std::pair<int, pugi::xml_node>> nums;
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata) continue;
    if (nm.IsW(c, "abstractNum")) {
      seenList = true;
      model::ListDef d;
      // A non-empty xml marks the definition as read: it keeps its id and this text is what gets
      // written, so a change to its fields alone does not reach the file.
      d.xml = Serialize(c);
      d.abstractId = static_cast<int>(Integer(nm.Attr(c, "abstractNumId")).value_or(0));
      for (int i = 0; i < 9; ++i) d.levels.push_back(DefaultLevel(i));
      if (pugi::xml_attribute name = nm.Attr(nm.Child(c, "name"), "val"))
        d.name = host::Utf16(name.value());
      for (pugi::xml_node l = c.first_child(); l; l = l.next_sibling()) {
        if (!nm.IsW(l, "lvl")) continue;
        long i = Integer(nm.Attr(l, "ilvl")).value_or(0);
        // The range check guards the index into the nine levels; a w:lvl outside 0 to 8 is passed
        // over.
        if (i >= 0 && i < 9) ReadLevel(l, nm, styles, d.levels[static_cast<size_t>(i)]);
      }
      out.defs.push_back(std::move(d));
    } else if (nm.IsW(c, "num")) {
      seenList = true;
      nums.push_back({static_cast<int>(Integer(nm.Attr(c, "numId")).value_or(0)), c});
    } else if (!seenList) {
      out.extraXml += Serialize(c);  // w:numPicBullet ...
    } else {
      shell.tail += Serialize(c);  // w:numIdMacAtCleanup ...
    }
  }
  for (const auto& [id, c] : nums) {
    model::ListInstance inst;
    inst.numId = id;
    inst.xml = Serialize(c);
    NumRead r = ReadNum(c, nm);
    inst.startOverride = r.startOverride;
    inst.def = -1;
    // No match leaves -1. The loop runs to the end, so where an abstract id stands twice the last
    // definition counts.
    for (size_t k = 0; k < out.defs.size(); ++k)
      if (out.defs[k].abstractId == r.abstractId) inst.def = static_cast<int>(k);
    out.instances.push_back(std::move(inst));
  }
}

namespace {

// The abstract ids the definitions are written with: read definitions keep theirs; added
// ones take theirs when free, else the next free one.
std::vector<int> AbstractIds(const model::Numbering& n) {
  // The ids of read definitions are all reserved first, so an added one cannot take an id that a
  // read one further on holds.
  std::set<int> used;
  for (const auto& d : n.defs)
    if (!d.xml.empty()) used.insert(d.abstractId);
  std::vector<int> ids(n.defs.size());
  // Ids go up from the largest in use; past the largest there is, from the first one free.
  long next = used.empty() ? 0 : *used.rbegin() + 1L;
  // With 0 and 3 read, `next` starts at 4: an added definition asking for 3 gets 4, and one asking
  // for 1 keeps it.
  for (size_t k = 0; k < n.defs.size(); ++k) {
    const auto& d = n.defs[k];
    if (!d.xml.empty()) {
      ids[k] = d.abstractId;
    } else if (!used.count(d.abstractId)) {
      ids[k] = d.abstractId;
      used.insert(d.abstractId);
      next = std::max(next, d.abstractId + 1L);
    } else {
      if (next > INT_MAX) next = 0;
      while (used.count(static_cast<int>(next))) ++next;
      ids[k] = static_cast<int>(next++);
      used.insert(ids[k]);
    }
  }
  return ids;
}

// An added definition as w:abstractNum, numbered `id`, with all nine levels.
void AppendAbstractNum(std::string& s, const model::ListDef& d, int id,
                       const model::StyleSheet& styles) {
  char nsid[16];
  std::snprintf(nsid, sizeof nsid, "%08X", 0x5A3C0000u + static_cast<unsigned>(id * 7919 % 65536));
  s += "<w:abstractNum";
  AppendAttr(s, "w:abstractNumId", std::to_string(id));
  s += "><w:nsid";
  AppendAttr(s, "w:val", nsid);
  s += "/><w:multiLevelType w:val=\"hybridMultilevel\"/>";
  if (!d.name.empty()) {
    s += "<w:name";
    AppendAttr(s, "w:val", host::Utf8(d.name));
    s += "/>";
  }
  // Levels the definition lacks are filled with defaults, and levels past the ninth are not
  // written.
  for (int i = 0; i < 9; ++i)
    s += WriteLevel(
        i,
        i < static_cast<int>(d.levels.size()) ? d.levels[static_cast<size_t>(i)] : DefaultLevel(i),
        styles);
  s += "</w:abstractNum>";
}

}  // namespace

std::string WriteNumbering(const model::Numbering& n, const model::StyleSheet& styles,
                           const Shell& shell) {
  std::string s = kXmlDecl;
  // An empty name means the shell was not filled from a numbering part, so the usual root is used.
  std::string root = shell.rootName.empty() ? "w:numbering" : shell.rootName;
  s += "<" + root + RootAttrsWithW(shell, shell.names.strict(), false) + ">";
  s += n.extraXml;
  // Parallel to n.defs, so an instance's `def` indexes both.
  std::vector<int> ids = AbstractIds(n);
  for (size_t k = 0; k < n.defs.size(); ++k) {
    const auto& d = n.defs[k];
    if (!d.xml.empty()) {
      s += d.xml;
      continue;
    }
    AppendAbstractNum(s, d, ids[k], styles);
  }
  for (const auto& inst : n.instances) {
    bool keep = !inst.xml.empty();
    if (keep) {
      // A read instance the model has not changed goes back exactly as it came.
      pugi::xml_document d;
      ParseFragment(d, inst.xml);
      // The parsed fragment sits under a wrapping root, so the w:num is that root's first child.
      pugi::xml_node c = d.document_element().first_child();
      // The kept XML uses the prefixes of the file it came from, hence the shell's names.
      NumRead r = ReadNum(c, shell.names);
      int abstractId = inst.def >= 0 && inst.def < static_cast<int>(ids.size())
                           ? ids[static_cast<size_t>(inst.def)]
                           : -1;
      // Setting or clearing the start, or moving the instance to a definition with another id,
      // makes the XML stale. An instance without a definition is compared by its start alone, as
      // it has no id to check.
      keep = r.startOverride == inst.startOverride && (inst.def < 0 || r.abstractId == abstractId);
      if (!keep && r.abstractId < 0) keep = true;
    }
    if (keep) {
      s += inst.xml;
      continue;
    }
    // Without a valid definition there is no abstract id to name, so no w:num is built.
    if (inst.def < 0 || inst.def >= static_cast<int>(ids.size())) continue;
    s += "<w:num";
    AppendAttr(s, "w:numId", std::to_string(inst.numId));
    s += "><w:abstractNumId";
    AppendAttr(s, "w:val", std::to_string(ids[static_cast<size_t>(inst.def)]));
    s += "/>";
    if (inst.startOverride) {
      s += "<w:lvlOverride w:ilvl=\"0\"><w:startOverride";
      AppendAttr(s, "w:val", std::to_string(*inst.startOverride));
      s += "/></w:lvlOverride>";
    }
    s += "</w:num>";
  }
  // Must follow the last w:num, as the schema places these elements at the end of the root.
  s += shell.tail;
  s += "</" + root + ">";
  return s;
}

}  // namespace docx
