// Numbering (numbering.xml) <-> the model's lists: w:abstractNum as ListDef, w:num as
// ListInstance. Read ones are written back unchanged; ones the model added are written from
// their fields.
#pragma once

#include <pugixml.hpp>
#include <string>

#include "docx/source.h"
#include "model/numbering.h"

namespace docx {

void ReadNumbering(const pugi::xml_node& root, const Names& names, model::Numbering& out,
                   Shell& shell);
// The whole numbering part.
std::string WriteNumbering(const model::Numbering& numbering, const Shell& shell);

}  // namespace docx
