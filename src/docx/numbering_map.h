// Numbering (numbering.xml) <-> the model's lists: w:abstractNum as ListDef, w:num as
// ListInstance. Read ones are written back unchanged; ones the model added are written from
// their fields.
#pragma once

#include <pugixml.hpp>
#include <string>

#include "docx/source.h"
#include "model/numbering.h"
#include "model/styles.h"

namespace docx {

// `styles`: to name the paragraph styles tied to levels.
void ReadNumbering(const pugi::xml_node& root, const Names& names, const model::StyleSheet& styles,
                   model::Numbering& out, Shell& shell);
// The whole numbering part.
std::string WriteNumbering(const model::Numbering& numbering, const model::StyleSheet& styles,
                           const Shell& shell);

}  // namespace docx
