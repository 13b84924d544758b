// Writing the model back as a package: document, styles, numbering, relationships, content
// types and added media from the model; every other part copied as it came.
#pragma once

#include <string>

#include "docx/source.h"
#include "model/document.h"

namespace docx {

// The parts of the package for `doc`, whose reading left `src`.
std::vector<OutPart> WritePackageParts(const model::Doc& doc, const DocxSource& src);

}  // namespace docx
