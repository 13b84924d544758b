// Hyperlinks and added pictures of the main part, with the relationships they take.
#include "docx/document_writer.h"

#include "docx/hyperlink_map.h"
#include "docx/picture_map.h"
#include "host/text.h"

namespace docx {

// Turns the model's hyperlinks and newly added pictures into markup, registering the
// relationships, media and content types that markup refers to. OpenLink and AddedPicture both get
// their link ids from LinkRel, which keeps the id a link was read with while its target still
// matches and otherwise shares one id per encoded target.
std::string DocumentWriter::LinkRel(uint32_t link) {
  const model::HyperlinkInfo& h = doc_.hyperlinks()[link];
  if (h.address.empty()) return "";
  std::string address = host::Utf8(h.address);
  if (link < src_.hyperlinkRels.size()) {  // read: its own relationship, while it still fits
    const std::string& id = src_.hyperlinkRels[link];
    if (!id.empty()) {
      auto [from, to] = st_.relAt.equal_range(id);
      for (auto it = from; it != to; ++it) {
        const Relationship& r = st_.rels[it->second];
        // The package may hold the target raw or encoded; either form counts as unchanged.
        if (r.target == address || r.target == EncodeTarget(address)) return id;
      }
    }
  }
  std::string target = EncodeTarget(address);
  auto it = st_.linkRels.find(target);
  if (it != st_.linkRels.end()) return it->second;
  std::string id = st_.AddRel("hyperlink", target, true);
  st_.linkRels.emplace(target, id);
  return id;
}

void DocumentWriter::OpenLink(uint32_t link) {
  bool added = link >= src_.hyperlinkRels.size();
  out_ += HyperlinkStartTag(doc_.hyperlinks()[link], LinkRel(link), added);
}

std::string DocumentWriter::AddedPicture(const model::ObjectInfo& o, uint32_t link) {
  std::string ext = MediaExtension(o.mediaExt);
  // "word/document.xml" gives "word/"; without a slash, npos + 1 wraps to 0 and the folder is
  // empty.
  std::string folder = src_.mainPart.substr(0, src_.mainPart.rfind('/') + 1);
  std::string name = st_.FreeName(folder + "media/image", ext, 1);
  st_.added.push_back({name, o.mediaBytes, -1});
  st_.types.EnsureDefault(ext, MediaContentType(ext));
  std::string embed = st_.AddRel("image", RelativeTarget(src_.mainPart, name), false);
  std::string linkRel = link ? LinkRel(link) : "";
  std::string file = name.substr(name.rfind('/') + 1);
  // The width limit is converted too: 8306 twips give 5274310 EMU.
  return AddedPictureXml(o, embed, linkRel, st_.nextDocPr++, file, src_.strict,
                         TextWidth() * 635);  // twips to EMU
}

}  // namespace docx
