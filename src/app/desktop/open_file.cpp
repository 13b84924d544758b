#include "open_file.h"

#include "docx/docx.h"
#include "docx/opc.h"
#include "docx/package.h"
#include "docx/source.h"
#include "platform/atomic_file.h"

namespace desktop {

std::shared_ptr<model::Doc> OpenDocument(const std::string& path) {
  // The window waits while a file is read: a named pipe that no program writes to would
  // hold it for as long as none does. After the second the reading waits, it is refused.
  return docx::LoadAny(path, [&](const std::string&) {
    throw docx::LoadError(path + ": a named pipe that no program is writing to");
  });
}

long SaveDocument(const model::Doc& doc, const std::string& path) {
  long others = platform::OtherNames(platform::FinalTarget(path));
  docx::Save(doc, path);
  return others;
}

std::shared_ptr<model::Doc> NewDocument() { return docx::NewDocument(); }

std::shared_ptr<model::Doc> TextDocument(std::string text, const std::string& name) {
  return docx::ImportTextBytes(std::make_shared<const std::string>(std::move(text)), name);
}

std::string PictureBytes(const model::Doc& doc, const model::ObjectInfo& picture) {
  if (!picture.mediaBytes.empty() || picture.relId.empty()) return picture.mediaBytes;
  // The model keeps a read picture as its markup and relationship; its bytes stay in the
  // package, which the reader keeps open beside the document.
  auto* src = dynamic_cast<const docx::DocxSource*>(doc.source().get());
  if (!src || !src->zip) return {};
  for (const docx::Relationship& rel : src->docRels) {
    if (rel.id != picture.relId || rel.external) continue;
    std::string part = docx::ResolveTarget(src->mainPart, rel.target);
    for (const docx::InPart& p : src->parts) {
      if (!docx::SameName(p.name, part)) continue;
      try {
        return p.entry < 0 ? p.bytes : src->zip->Read(p);
      } catch (const std::exception&) {
        return {};  // a damaged entry: the preview shows a placeholder
      }
    }
  }
  return {};
}

}  // namespace desktop
