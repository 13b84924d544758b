/*
 * Turns a w:hyperlink element into the model's link and the link back into a start tag: the
 * address comes from the map of relationships by r:id, the other fields from the element's own
 * attributes, and the caller writes the closing tag.
 */
#include "docx/hyperlink_map.h"

#include "host/text.h"

namespace docx {

RelTargets TargetsById(const std::vector<Relationship>& rels) {
  RelTargets out;
  out.reserve(rels.size());
  for (const auto& r : rels) out[r.id] = r.target;
  return out;
}

model::HyperlinkInfo ReadHyperlink(const pugi::xml_node& h, const Names& names,
                                   const RelTargets& rels, std::string* relId) {
  model::HyperlinkInfo link;
  pugi::xml_attribute id = names.RelAttr(h, "id");
  pugi::xml_attribute anchor = names.Attr(h, "anchor");
  pugi::xml_attribute tip = names.Attr(h, "tooltip");
  pugi::xml_attribute frame = names.Attr(h, "tgtFrame");
  if (id) {
    *relId = id.value();
    // An id without a relationship still reaches the caller through relId; only the address stays
    // unset.
    if (auto it = rels.find(*relId); it != rels.end()) link.address = host::Utf16(it->second);
  }
  link.subAddress = host::Utf16(anchor.value());
  link.screenTip = host::Utf16(tip.value());
  link.target = host::Utf16(frame.value());
  // The four attributes read above are left out here, or HyperlinkStartTag would write them twice.
  link.extraAttrs = SerializeAttrsExcept(h, {id, anchor, tip, frame});
  return link;
}

std::string HyperlinkStartTag(const model::HyperlinkInfo& link, const std::string& relId,
                              bool added) {
  std::string s = "<w:hyperlink";
  if (!relId.empty()) AppendAttr(s, "r:id", relId);
  if (!link.subAddress.empty()) AppendAttr(s, "w:anchor", host::Utf8(link.subAddress));
  if (!link.screenTip.empty()) AppendAttr(s, "w:tooltip", host::Utf8(link.screenTip));
  if (!link.target.empty()) AppendAttr(s, "w:tgtFrame", host::Utf8(link.target));
  // Already serialized, so added as it is; a w:history read from a file travels in it.
  s += link.extraAttrs;
  // A followed link is shown in the visited colour; the host marks new links so.
  if (added && link.extraAttrs.empty()) AppendAttr(s, "w:history", "1");
  s += ">";
  return s;
}

}  // namespace docx
