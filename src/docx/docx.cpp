// The .docx entry points: loading a file, saving, and choosing a reader by extension.
#include "docx/docx.h"

#include "docx/package.h"
#include "docx/reader.h"
#include "docx/source.h"
#include "docx/writer.h"

namespace docx {

namespace {

// Why a file that is no zip archive cannot be read, when its first bytes tell.
void CheckSignature(const std::string& bytes, const std::string& path) {
  if (bytes.empty()) throw LoadError(path + ": the file is empty");
  static const char kOle[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  if (bytes.size() >= 8 && bytes.compare(0, 8, kOle, 8) == 0) {
    // An OLE compound file: an encrypted package keeps its content in a stream of this
    // name; anything else is a binary Word 97-2003 document (or another Office file).
    static const char16_t kName[] = u"EncryptedPackage";
    std::string utf16le;
    for (char16_t c : std::u16string_view(kName)) {
      utf16le.push_back(static_cast<char>(c & 0xFF));
      utf16le.push_back(static_cast<char>(c >> 8));
    }
    if (bytes.find(utf16le) != std::string::npos)
      throw LoadError(path + ": the document is encrypted (password-protected) and cannot be read");
    throw LoadError(path + ": an old binary Word document (.doc) or another OLE file, not a .docx");
  }
}

}  // namespace

std::shared_ptr<model::Doc> Load(const std::string& path) {
  auto bytes = ReadFile(path);
  CheckSignature(*bytes, path);
  auto src = std::make_shared<DocxSource>();
  src->archive = bytes;
  src->zip = std::make_shared<ZipIn>(bytes, path);
  src->parts = src->zip->parts();
  return ReadPackage(src, path);
}

void Save(const model::Doc& doc, const std::string& path) {
  const DocxSource* src = dynamic_cast<const DocxSource*>(doc.source.get());
  std::shared_ptr<DocxSource> fresh;
  if (!src) {
    // A document made in memory takes the package of a new document.
    auto blank = NewDocument();
    fresh = std::static_pointer_cast<DocxSource>(blank->source);
    src = fresh.get();
  }
  std::vector<OutPart> parts;
  try {
    parts = WritePackageParts(doc, *src);
  } catch (const SaveError&) {
    throw;
  } catch (const std::exception& e) {
    throw SaveError("cannot save " + path + ": " + e.what());
  }
  WritePackage(path, std::move(parts), src->zip.get());
}

std::shared_ptr<model::Doc> LoadAny(const std::string& path) {
  std::string low = Lower(path);
  for (const char* ext : {".docx", ".docm", ".dotx", ".dotm"})
    if (low.ends_with(ext)) return Load(path);
  for (const char* ext : {".md", ".markdown", ".txt", ".text"})
    if (low.ends_with(ext)) return ImportText(path);
  // Anything else: a zip archive is read as a package, the rest as text.
  auto bytes = ReadFile(path);
  if (bytes->size() >= 2 && (*bytes)[0] == 'P' && (*bytes)[1] == 'K') return Load(path);
  return ImportText(path);
}

}  // namespace docx
