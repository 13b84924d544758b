// The .docx entry points: loading a file, saving, and choosing a reader by extension.
#include "docx/docx.h"

#include <cerrno>
#include <string_view>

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
  return LoadPackage(ReadFile(path), InputName(path));
}

std::shared_ptr<model::Doc> LoadPackage(std::shared_ptr<const std::string> bytes,
                                        const std::string& path) {
  CheckSignature(*bytes, path);
  auto src = std::make_shared<DocxSource>();
  src->archive = bytes;
  src->zip = std::make_shared<ZipIn>(bytes, path);
  src->parts = src->zip->parts();
  return ReadPackage(src, path);
}

void Save(const model::Doc& doc, const std::string& path) {
  const DocxSource* src = dynamic_cast<const DocxSource*>(doc.source().get());
  std::shared_ptr<DocxSource> fresh;
  if (!src) {
    // A document made in memory takes the package of a new document.
    auto blank = NewDocument();
    fresh = std::static_pointer_cast<DocxSource>(blank->source());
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

namespace {

// Bytes that begin a format of their own (a PDF, a picture, an Office binary, an archive,
// a program), or many NUL bytes without a UTF-16 byte-order mark: no text to import.
bool NotText(std::string_view head) {
  static constexpr std::string_view kSignatures[] = {
      "%PDF-",
      "\x89PNG\r\n\x1A\n",
      "\xFF\xD8\xFF",
      "GIF87a",
      "GIF89a",
      std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),  // OLE2: .doc, .xls, .ppt, .msg
      std::string_view("II*\0", 4),
      std::string_view("MM\0*", 4),  // TIFF
      "\x1F\x8B",
      "7z\xBC\xAF\x27\x1C",
      "Rar!\x1A\x07",
      "\x7F"
      "ELF",
      std::string_view("\0\0\1\0", 4),  // icon
      "{\\rtf",
      "\xFD"
      "7zXZ",
  };
  for (std::string_view sig : kSignatures)
    if (head.substr(0, sig.size()) == sig) return true;
  if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") return false;
  size_t nuls = 0;
  for (char c : head) nuls += c == '\0';
  return nuls >= 2 && nuls * 100 > head.size();
}

}  // namespace

std::shared_ptr<model::Doc> LoadAny(const std::string& path, const WaitNotice& onWait) {
  std::string low = Lower(path);
  const std::string name = InputName(path);
  auto bytes = ReadFile(path, onWait);
  std::string_view head = std::string_view(*bytes).substr(0, 4096);
  // A zip archive is read as a package whatever its name; so is anything named as one,
  // whose reading then says what is wrong with it.
  if (head.substr(0, 2) == "PK") return LoadPackage(std::move(bytes), name);
  for (const char* ext : {".docx", ".docm", ".dotx", ".dotm"})
    if (low.ends_with(ext)) return LoadPackage(std::move(bytes), name);
  if (NotText(head)) throw LoadError("not a .docx, .md or .txt file: " + name);
  return ImportTextBytes(std::move(bytes), name);
}

}  // namespace docx
