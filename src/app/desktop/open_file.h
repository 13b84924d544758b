// Opening and saving the documents the app works on: .docx packages through the .docx
// layer, Markdown and plain text read as one paragraph per line.
#pragma once

#include <memory>
#include <string>

#include "model/document.h"

namespace desktop {

// Both raise an exception whose what() names the file and the cause. A saved document is a
// new file: SaveDocument returns how many other names (hard links) the file it replaced had,
// which keep the document as it was (mostly 0).
std::shared_ptr<model::Doc> OpenDocument(const std::string& path);
long SaveDocument(const model::Doc& doc, const std::string& path);
// A new empty document, with the styles a saved one needs.
std::shared_ptr<model::Doc> NewDocument();
// A new document holding UTF-8 `text`, one paragraph per line, as a .md file holding the
// same text opens; `name` stands for it in messages.
std::shared_ptr<model::Doc> TextDocument(std::string text, const std::string& name);

// The image bytes of a picture: those the conversion embedded, or for a picture read from a
// .docx package, its media part. Empty when there are none to be had.
std::string PictureBytes(const model::Doc& doc, const model::ObjectInfo& picture);

}  // namespace desktop
