// Inline pictures: a read w:drawing is kept as read (with the relationships it names); a
// picture the model added becomes a media part, its relationship, a content type and a
// wp:inline drawing scaled to fit the text width.
#pragma once

#include <pugixml.hpp>
#include <string>

#include "docx/xml.h"
#include "model/document.h"

namespace docx {

// The object a w:drawing stands for: a Picture when it is an inline picture.
model::ObjectInfo ReadDrawing(const pugi::xml_node& drawing, const Names& names);

// The w:drawing for a picture the model added. `linkRelId`, when not empty, makes the
// picture a link (a:hlinkClick), as the host writes a linked picture. A picture whose size
// was set keeps it; one at its pixels' size is made no wider than `maxWidthEmu`.
std::string AddedPictureXml(const model::ObjectInfo& pic, const std::string& embedRelId,
                            const std::string& linkRelId, unsigned docPrId,
                            const std::string& mediaName, bool strict, long maxWidthEmu);

// The content type of a media file by extension, and the extension to store it under.
std::string MediaContentType(const std::string& ext);
std::string MediaExtension(const std::string& ext);

// The largest wp:docPr id in some markup (0 when none), so new pictures get fresh ids.
unsigned MaxDocPrId(const std::string& xml);

}  // namespace docx
