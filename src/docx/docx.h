// Reading and writing real documents: .docx packages to and from the document model, and
// plain .md/.txt files as new documents. Nothing the model does not understand is lost.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "model/document.h"

namespace docx {

// A file that cannot be read. what() is one line naming the file and the cause.
class LoadError : public std::runtime_error {
 public:
  explicit LoadError(const std::string& message) : std::runtime_error(message) {}
};

// A document that cannot be written. what() is one line naming the file and the cause.
class SaveError : public std::runtime_error {
 public:
  explicit SaveError(const std::string& message) : std::runtime_error(message) {}
};

// Reads a .docx (.docm, .dotx) package into the model.
std::shared_ptr<model::Doc> Load(const std::string& path);

// Writes the document as a .docx package. The package is built in memory, written to a
// temporary file beside `path` and renamed over it, so a failed save leaves the old file
// (or no file) and never a partial one.
void Save(const model::Doc& doc, const std::string& path);

// A new empty document from the template built into the program.
std::shared_ptr<model::Doc> NewDocument();

// A new document holding the lines of a text file, one paragraph per line. The text may be
// UTF-8 (with or without a byte-order mark), UTF-16 with a byte-order mark, or GB18030.
std::shared_ptr<model::Doc> ImportText(const std::string& path);

// Hears, once, what reading an input waits for: a named pipe that no program has opened
// for writing yet, or a terminal being typed at.
using WaitNotice = std::function<void(const std::string& message)>;

// By content: Load for a zip archive (and anything named .docx/.docm/.dotx/.dotm),
// ImportText for text. Bytes of another format (a PDF, a picture, an Office binary, or
// binary data of any kind) raise LoadError "not a .docx, .md or .txt file: PATH". The file
// is read once, whole, before its content is looked at, so a pipe, a named pipe or
// standard input ("-") reads as a file does.
std::shared_ptr<model::Doc> LoadAny(const std::string& path, const WaitNotice& onWait = {});

}  // namespace docx
