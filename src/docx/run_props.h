// Run properties (w:rPr) <-> the model's CharFormat: bold, italic, strike, scaling, fonts,
// size, colour, highlight, character border and shading. Every other child is carried unchanged.
#pragma once

#include <string>
#include <string_view>

#include "docx/props.h"
#include "model/formats.h"

namespace docx {

// The known properties among the children of a w:rPr.
void ReadRunProps(const Originals& rPr, model::CharFormat& f);

// The children of the w:rPr to write for `f`, whose properties as read are `kept`. A property
// the model left as read is written exactly as read. `linkStyle`, when not empty, is the
// character style a run of a link the model added takes.
std::string WriteRunProps(const model::CharFormat& f, const Originals& kept,
                          std::string_view linkStyle);

}  // namespace docx
