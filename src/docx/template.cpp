// The package a new document starts from, built into the program: A4 pages with the margins
// a Chinese-language host sets, body text in 宋体 五号, headings in 黑体, and the styles the
// conversions use (headings 1-6, Table Grid, Hyperlink, List Paragraph).
#include "docx/docx.h"
#include "docx/reader.h"
#include "docx/source.h"
#include "docx/styles_map.h"

namespace docx {

namespace {

// Each builder below starts from this string, so the `+` that follows it joins strings; a bare
// literal on both sides would not compile.
std::string Decl() { return kXmlDecl; }

// Shared by the roots of the document and settings parts, so that the prefix w means the same in
// both.
const char* const kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The content types of the template's parts.
std::string ContentTypesXml() {
  // The two Default entries type parts by extension, the Override entries by full name. An XML
  // part added to TemplateParts without an Override here would count as plain application/xml.
  // Part names take a leading slash here and none in TemplateParts.
  return Decl() +
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/styles.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
         "<Override PartName=\"/word/settings.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/"
         ">"
         "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
         "<Override PartName=\"/docProps/app.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
         "</Types>";
}

// The package's relationships: the main part and the properties.
std::string PackageRelsXml() {
  // Targets are relative to the package root. Ids need to be unique within one relationships part,
  // so rId1 here does not clash with rId1 of the main part.
  return Decl() +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" "
         "Target=\"word/document.xml\"/>"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
         "core-properties\" "
         "Target=\"docProps/core.xml\"/>"
         "<Relationship Id=\"rId3\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "extended-properties\" "
         "Target=\"docProps/app.xml\"/>"
         "</Relationships>";
}

// One empty paragraph on an A4 page.
std::string DocumentXml() {
  // Sizes are in twips, 1440 to the inch: 11906 by 16838 is 210 by 297 mm. The side margins leave
  // 11906 - 2 * 1800 = 8306 for text, the same width DocumentWriter::TextWidth falls back on, so
  // change both together. The line pitch of 312 is 15.6 points.
  return Decl() + "<w:document xmlns:w=\"" + kWordNs +
         "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<w:body><w:p/><w:sectPr>"
         "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
         "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" "
         "w:header=\"851\" w:footer=\"992\" w:gutter=\"0\"/>"
         "<w:cols w:space=\"425\"/><w:docGrid w:type=\"lines\" w:linePitch=\"312\"/>"
         "</w:sectPr></w:body></w:document>";
}

// The main part's relationships: styles and settings.
std::string DocumentRelsXml() {
  // Targets are relative to the folder of the main part, so "styles.xml" means word/styles.xml.
  // Both must match names in TemplateParts.
  return Decl() +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         "Target=\"styles.xml\"/>"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
         "Target=\"settings.xml\"/>"
         "</Relationships>";
}

// Tab stops stand 420 twips apart, which is 21 points or two characters of the 10.5 point body
// text. Without the compatibilityMode setting Word would open the document in its compatibility
// mode.
std::string SettingsXml() {
  return Decl() + "<w:settings xmlns:w=\"" + kWordNs +
         "\">"
         "<w:zoom w:percent=\"100\"/>"
         "<w:defaultTabStop w:val=\"420\"/>"
         "<w:characterSpacingControl w:val=\"compressPunctuation\"/>"
         "<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
         "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"
         "<w:themeFontLang w:val=\"en-US\" w:eastAsia=\"zh-CN\"/>"
         "<w:decimalSymbol w:val=\".\"/><w:listSeparator w:val=\",\"/>"
         "</w:settings>";
}

// Holds a creator and no dates, so the part has the same bytes at each call.
std::string CorePropsXml() {
  return Decl() +
         "<cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<dc:creator>Vantrel</dc:creator>"
         "</cp:coreProperties>";
}

std::string AppPropsXml() {
  return Decl() +
         "<Properties "
         "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
         "<Application>Vantrel</Application></Properties>";
}

// The order matters beyond reading: AssembleParts writes parts in the order the source lists them,
// so the content types come first in a saved package too.
std::vector<InPart> TemplateParts() {
  std::vector<InPart> parts;
  // The temporary vector lives until the loop ends, and binding by non-const reference lets each
  // part's bytes be moved out instead of copied.
  for (auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"[Content_Types].xml", ContentTypesXml()},
           {"_rels/.rels", PackageRelsXml()},
           {"word/document.xml", DocumentXml()},
           {"word/_rels/document.xml.rels", DocumentRelsXml()},
           {"word/styles.xml", NewStylesPart()},
           {"word/settings.xml", SettingsXml()},
           {"docProps/core.xml", CorePropsXml()},
           {"docProps/app.xml", AppPropsXml()}}) {
    InPart p;
    p.name = name;
    // Taken before the move below, which leaves `bytes` with unspecified contents.
    p.size = bytes.size();
    p.bytes = std::move(bytes);
    parts.push_back(std::move(p));
  }
  return parts;
}

}  // namespace

// The template goes through the same reader as a package from disk, so a new document gets a
// DocxSource that WritePackageParts can work from. The parts must be in place before ReadPackage
// runs.
std::shared_ptr<model::Doc> NewDocument() {
  auto src = std::make_shared<DocxSource>();
  src->parts = TemplateParts();
  auto doc = ReadPackage(src, "(new document)");
  // The label above serves the reading; the document itself starts unnamed, and ImportText sets
  // its path afterwards.
  doc->SetName("");
  return doc;
}

}  // namespace docx
