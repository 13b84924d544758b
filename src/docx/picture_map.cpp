/*
 * Handles pictures in both directions. Reading keeps the whole drawing as XML and takes the size
 * in pixels and the relationship of the image out of an inline one; adding builds a complete
 * inline drawing from a size and relationship ids the caller supplies. Elements and attributes are
 * matched by local name when read, so neither their prefix nor the Strict or Transitional
 * namespace matters. The remaining functions settle a media file's extension and content type and
 * find the highest drawing id in use.
 */
#include "docx/picture_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "docx/package.h"

namespace docx {

namespace {

constexpr long kEmuPerPixel = 9525;  // at 96 pixels per inch
// 914400 EMUs an inch over 72 points.
constexpr long kEmuPerPoint = 12700;

// The first element named `local` below `n`, in document order. Walked without recursion:
// a hostile file may nest elements as deep as it likes.
pugi::xml_node FindLocal(const pugi::xml_node& n, std::string_view local) {
  pugi::xml_node c = n.first_child();
  // Goes down first, then sideways, climbing until some ancestor has a next sibling. Arriving back
  // at `n` means the whole subtree was seen, so its own siblings are never searched.
  while (c && c != n) {
    if (c.type() == pugi::node_element && LocalName(c) == local) return c;
    if (c.first_child()) {
      c = c.first_child();
      continue;
    }
    while (c != n && !c.next_sibling()) c = c.parent();
    if (c != n) c = c.next_sibling();
  }
  return {};
}

// Compares what follows the colon, so "embed" finds "r:embed" under any prefix.
pugi::xml_attribute LocalAttr(const pugi::xml_node& n, std::string_view local) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    std::string_view s = a.name();
    size_t c = s.find(':');
    if ((c == std::string_view::npos ? s : s.substr(c + 1)) == local) return a;
  }
  return {};
}

}  // namespace

model::ObjectInfo ReadDrawing(const pugi::xml_node& drawing, const Names&) {
  model::ObjectInfo o;
  o.xml = Serialize(drawing);
  pugi::xml_node inl;
  for (pugi::xml_node c = drawing.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && LocalName(c) == "inline") inl = c;
  // A drawing with no inline child, such as an anchored one, is opaque: only its XML is kept.
  o.kind = inl ? model::ObjectKind::Picture : model::ObjectKind::Opaque;
  if (!inl) return o;
  if (pugi::xml_node ext = FindLocal(inl, "extent")) {
    // EMUs: at most 2 * 22 inches, as a page measure (914400 EMUs an inch).
    constexpr long kMaxEmu = 2 * kMaxPageTwips * 635;
    // Whole pixels, rounded down: 1905000 EMUs give 200. A size that cannot be used becomes 0,
    // which AddedPictureXml takes as unknown.
    o.widthPx = Bounded(ext.attribute("cx").value(), 0, kMaxEmu).value_or(0) / kEmuPerPixel;
    o.heightPx = Bounded(ext.attribute("cy").value(), 0, kMaxEmu).value_or(0) / kEmuPerPixel;
  }
  // Stays empty when the blip has no embed attribute, as for a picture that is only linked.
  if (pugi::xml_node blip = FindLocal(inl, "blip")) o.relId = LocalAttr(blip, "embed").value();
  return o;
}

std::string AddedPictureXml(const model::ObjectInfo& pic, const std::string& embedRelId,
                            const std::string& linkRelId, unsigned docPrId,
                            const std::string& mediaName, bool strict, long maxWidthEmu) {
  const char* wp = strict ? "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing" : kNsWp;
  const char* a = strict ? "http://purl.oclc.org/ooxml/drawingml/main" : kNsA;
  const char* p = strict ? "http://purl.oclc.org/ooxml/drawingml/picture" : kNsPic;
  // An unknown side counts as 96 pixels, one inch (914400 EMUs).
  long cx = (pic.widthPx > 0 ? pic.widthPx : 96) * kEmuPerPixel;
  long cy = (pic.heightPx > 0 ? pic.heightPx : 96) * kEmuPerPixel;
  // A size in points needs both sides, and then wins over the pixels and is not held to
  // maxWidthEmu.
  if (pic.widthPt > 0 && pic.heightPt > 0) {
    cx = std::max(1L, std::lround(static_cast<double>(pic.widthPt) * kEmuPerPoint));
    cy = std::max(1L, std::lround(static_cast<double>(pic.heightPt) * kEmuPerPoint));
  } else if (maxWidthEmu > 0 && cx > maxWidthEmu) {
    // The height is scaled before cx is overwritten, since it needs the old width: 9525000 by
    // 4762500 under a limit of 5715000 becomes 5715000 by 2857500. The product is taken in double
    // because it can exceed a 32-bit long.
    cy = std::max(1L, static_cast<long>(static_cast<double>(cy) * maxWidthEmu / cx));
    cx = maxWidthEmu;
  }
  std::string x = std::to_string(cx), y = std::to_string(cy), id = std::to_string(docPrId);
  std::string s = "<w:drawing><wp:inline";
  AppendAttr(s, "xmlns:wp", wp);
  s += " distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + x + "\" cy=\"" + y +
       "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"" + id +
       "\" name=\"Picture " + id + "\"";
  // A link goes inside docPr, so the element is closed at once only without one.
  if (linkRelId.empty()) {
    s += "/>";
  } else {
    s += "><a:hlinkClick";
    AppendAttr(s, "xmlns:a", a);
    AppendAttr(s, "r:id", linkRelId);
    s += "/></wp:docPr>";
  }
  s += "<wp:cNvGraphicFramePr><a:graphicFrameLocks";
  // Declared again on each outermost a: element, because these are not nested in one another. The
  // w and r prefixes are not declared here and must be in scope where the XML is inserted.
  AppendAttr(s, "xmlns:a", a);
  s += " noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic";
  AppendAttr(s, "xmlns:a", a);
  s += "><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic";
  AppendAttr(s, "xmlns:pic", p);
  s += "><pic:nvPicPr><pic:cNvPr id=\"0\"";
  AppendAttr(s, "name", mediaName);
  s += "/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip";
  AppendAttr(s, "r:embed", embedRelId);
  s += "/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
       "y=\"0\"/><a:ext cx=\"" +
       x + "\" cy=\"" + y +
       "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
       "</a:graphicData></a:graphic></wp:inline></w:drawing>";
  return s;
}

// ".JPG" becomes "jpeg". Anything empty, longer than 8 characters or not purely alphanumeric
// becomes "bin", so the result can go into a part name.
std::string MediaExtension(const std::string& ext) {
  std::string e = Lower(ext);
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  if (e == "jpg") return "jpeg";
  if (e == "tif") return "tiff";
  bool ok = !e.empty() && e.size() <= 8 && std::all_of(e.begin(), e.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c));
  });
  return ok ? e : "bin";
}

std::string MediaContentType(const std::string& ext) {
  std::string e = MediaExtension(ext);
  if (e == "png") return "image/png";
  if (e == "jpeg") return "image/jpeg";
  if (e == "gif") return "image/gif";
  if (e == "bmp") return "image/bmp";
  if (e == "tiff") return "image/tiff";
  if (e == "emf") return "image/x-emf";
  if (e == "wmf") return "image/x-wmf";
  if (e == "svg") return "image/svg+xml";
  if (e == "webp") return "image/webp";
  return "application/octet-stream";
}

// Scans the text without parsing it; 0 means that no id was found.
unsigned MaxDocPrId(const std::string& xml) {
  unsigned best = 0;
  for (size_t p = xml.find("docPr "); p != std::string::npos; p = xml.find("docPr ", p + 6)) {
    size_t end = xml.find('>', p);
    size_t id = xml.find(" id=\"", p);
    // An id past the end of this tag belongs to another element.
    if (id == std::string::npos || id > end) continue;
    unsigned long v = std::strtoul(xml.c_str() + id + 5, nullptr, 10);
    // Larger ids are passed over, so one more than the result still fits a signed 32-bit integer.
    if (v > best && v < 0x7FFFFFFF) best = static_cast<unsigned>(v);
  }
  return best;
}

}  // namespace docx
