// Hyperlinks: w:hyperlink <-> HyperlinkInfo. An external address lives in the part's
// relationships (TargetMode External), a place in the document in w:anchor, the screen tip
// in w:tooltip and the target frame in w:tgtFrame.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "docx/opc.h"
#include "docx/xml.h"
#include "model/document.h"

namespace docx {

// The targets of a part's relationships by id, found in constant time: a document holds a
// relationship for every one of its links. Where an id stands twice, the last one counts.
using RelTargets = std::unordered_map<std::string, std::string>;
RelTargets TargetsById(const std::vector<Relationship>& rels);

// The link a w:hyperlink element stands for; `relId` receives its r:id.
model::HyperlinkInfo ReadHyperlink(const pugi::xml_node& h, const Names& names,
                                   const RelTargets& rels, std::string* relId);

// The start tag of a w:hyperlink; `relId` is empty for a link without an address.
std::string HyperlinkStartTag(const model::HyperlinkInfo& link, const std::string& relId,
                              bool added);

}  // namespace docx
