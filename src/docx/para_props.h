// Paragraph properties (w:pPr) <-> the model's ParaFormat: style, alignment, left indent,
// spacing before and after, line spacing rule, shading and list membership. Every other
// child is carried unchanged; the paragraph mark's run properties and section properties are
// written by the caller between the two halves this returns.
#pragma once

#include <string>

#include "docx/props.h"
#include "model/formats.h"
#include "model/styles.h"

namespace docx {

void ReadParaProps(const Originals& pPr, const model::StyleSheet& styles, model::ParaFormat& f);

// The children of the w:pPr to write for `f`: those that come before w:rPr in schema order,
// and those that come after w:sectPr.
struct ParaPropsOut {
  std::string head;
  std::string tail;
};
ParaPropsOut WriteParaProps(const model::ParaFormat& f, const Originals& kept,
                            const model::StyleSheet& styles, bool strict);

}  // namespace docx
