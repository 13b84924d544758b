// Opening and saving the documents the app works on: .docx through the .docx layer, and
// Markdown or plain text read as one paragraph per line.
#pragma once

#include <memory>
#include <string>

#include "model/document.h"

namespace desktop {

// Raises host::Error with a description the user can read.
std::shared_ptr<model::Doc> OpenDocument(const std::string& path);
void SaveDocument(const std::shared_ptr<model::Doc>& doc, const std::string& path);
bool CanSave();

}  // namespace desktop
