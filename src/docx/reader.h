// Reading a package's parts into the model.
#pragma once

#include <memory>
#include <string>

#include "docx/source.h"
#include "model/document.h"

namespace docx {

// Fills a new document from the parts of `src` (src->parts, and src->zip when they come from
// an archive). `file` names the document in errors. Throws LoadError.
std::shared_ptr<model::Doc> ReadPackage(const std::shared_ptr<DocxSource>& src,
                                        const std::string& file);

}  // namespace docx
