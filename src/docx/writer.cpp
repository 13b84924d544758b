// The package as written: the main part (DocumentWriter), the styles, numbering and
// relationships parts, content types, and every other part as it came.
#include "docx/writer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "docx/document_writer.h"
#include "docx/numbering_map.h"
#include "docx/styles_map.h"

namespace docx {

PackageState::PackageState(const DocxSource& s) : src(s), rels(s.docRels), types(s.types) {
  for (const auto& p : s.parts) names.insert(Lower(p.name));
  for (size_t i = 0; i < rels.size(); ++i) {
    const Relationship& r = rels[i];
    relIds.insert(r.id);
    relAt.emplace(r.id, i);
    // Ids the package numbers past any count of parts are no guide to the next one (and
    // their successor would not fit): AddRel steps over whatever id is taken.
    if (r.id.rfind("rId", 0) == 0)
      if (auto n = Bounded(std::string_view(r.id).substr(3), 0, INT_MAX - 1))
        nextRel = std::max(nextRel, *n + 1);
  }
  nextDocPr = s.maxDocPrId + 1;
}

std::string PackageState::AddRel(std::string_view kind, const std::string& target, bool external) {
  std::string id;
  do {
    id = "rId" + std::to_string(nextRel++);
  } while (!relIds.insert(id).second);
  relAt.emplace(id, rels.size());
  rels.push_back({id, RelType(kind, src.strict), target, external, ""});
  return id;
}

std::string PackageState::FreeName(const std::string& stem, const std::string& ext, int from) {
  int& next = nextFree[Lower(stem) + "." + Lower(ext)];
  for (int n = std::max(from, next);; ++n) {
    std::string name = stem + (n ? std::to_string(n) : "") + "." + ext;
    if (names.insert(Lower(name)).second) {
      next = n + 1;
      return name;
    }
  }
}

namespace {

constexpr const char* kStylesType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
constexpr const char* kNumberingType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";

// The character style links the model adds take: the document's Hyperlink style, or one
// written for them (`*missing`).
std::string LinkStyle(const model::StyleSheet& styles, bool* missing) {
  std::string linkStyle;
  *missing = true;
  for (uint32_t i = 0; i < styles.Count(); ++i)
    if (Lower(styles.At(i).name) == "hyperlink") {
      linkStyle = styles.At(i).id;
      *missing = false;
    }
  if (*missing) {
    linkStyle = "Hyperlink";
    while (styles.FindById(linkStyle)) linkStyle += "0";
  }
  return linkStyle;
}

// The styles part: written when the package has one or the model needs some styles (the
// styles of the model and `more`). A part the package lacked goes into `created`.
std::string StylesXml(const model::StyleSheet& styles, const std::vector<std::string>& more,
                      const std::string& folder, PackageState& st, std::vector<OutPart>* created) {
  const DocxSource& src = st.src;
  bool fromFile = src.archive != nullptr;
  bool anyAdded = !more.empty();
  for (uint32_t i = 0; i < styles.Count(); ++i)
    if (styles.At(i).added && !(i == 0 && fromFile)) anyAdded = true;
  std::string stylesPart = src.stylesPart;
  std::string stylesXml;
  if (!stylesPart.empty() || anyAdded) {
    Shell shell = src.styles;
    if (shell.rootName.empty()) shell.names = src.names;
    stylesXml = WriteStyles(styles, shell, fromFile, more);
    if (stylesPart.empty()) {
      stylesPart = st.FreeName(folder + "styles", "xml", 0);
      st.AddRel("styles", RelativeTarget(src.mainPart, stylesPart), false);
      st.types.SetOverride(stylesPart, kStylesType);
      created->push_back({stylesPart, stylesXml, -1});
    }
  }
  return stylesXml;
}

// The numbering part: likewise, when the package has one or the model holds lists.
std::string NumberingXml(const model::Doc& doc, const std::string& folder, PackageState& st,
                         std::vector<OutPart>* created) {
  const DocxSource& src = st.src;
  std::string numberingPart = src.numberingPart;
  std::string numberingXml;
  if (!numberingPart.empty() || !doc.numbering().instances.empty() ||
      !doc.numbering().defs.empty()) {
    Shell shell = src.numbering;
    if (shell.rootName.empty()) shell.names = src.names;
    numberingXml = WriteNumbering(doc.numbering(), doc.styles(), shell);
    if (numberingPart.empty()) {
      numberingPart = st.FreeName(folder + "numbering", "xml", 0);
      st.AddRel("numbering", RelativeTarget(src.mainPart, numberingPart), false);
      st.types.SetOverride(numberingPart, kNumberingType);
      created->push_back({numberingPart, numberingXml, -1});
    }
  }
  return numberingXml;
}

// The parts written from the model, in the order the reading found them.
struct WrittenParts {
  Packed document;
  std::string relsPart, rels, styles, numbering;
};

// Every part of the package: those read, in their order (written anew or copied), then the
// ones created and added; the content types last, once every part is known.
std::vector<OutPart> AssembleParts(PackageState& st, WrittenParts written,
                                   std::vector<OutPart> created) {
  const DocxSource& src = st.src;
  std::vector<OutPart> out;
  for (const auto& p : src.parts) {
    if (SameName(p.name, src.mainPart))
      out.push_back({p.name, std::move(written.document)});
    else if (SameName(p.name, written.relsPart))
      out.push_back({p.name, written.rels, -1});
    else if (!src.stylesPart.empty() && SameName(p.name, src.stylesPart))
      out.push_back({p.name, written.styles, -1});
    else if (!src.numberingPart.empty() && SameName(p.name, src.numberingPart))
      out.push_back({p.name, written.numbering, -1});
    else if (SameName(p.name, "[Content_Types].xml"))
      out.push_back({p.name, "", -1});  // filled in below, once every part is known
    else if (src.zip)
      out.push_back({p.name, "", p.entry});
    else
      out.push_back({p.name, p.bytes, -1});
  }
  for (auto& p : created) out.push_back(std::move(p));
  for (auto& p : st.added) out.push_back(std::move(p));
  for (auto& p : out)
    if (SameName(p.name, "[Content_Types].xml")) p.bytes = WriteContentTypes(st.types);
  return out;
}

}  // namespace

std::vector<OutPart> WritePackageParts(const model::Doc& doc, const DocxSource& src) {
  PackageState st(src);
  bool linkStyleMissing = true;
  std::string linkStyle = LinkStyle(doc.styles(), &linkStyleMissing);

  DocumentWriter dw(doc, st, linkStyle);
  WrittenParts written;
  written.document = dw.Write();

  std::string folder = src.mainPart.substr(0, src.mainPart.rfind('/') + 1);
  std::vector<OutPart> created;
  std::vector<std::string> more;
  if (dw.usedLinkStyle() && linkStyleMissing)
    more.push_back(StandardStyle("Hyperlink", linkStyle, doc.styles()));
  written.styles = StylesXml(doc.styles(), more, folder, st, &created);
  written.numbering = NumberingXml(doc, folder, st, &created);

  // A main part read without its content type gets it, or no word processor opens the file.
  if (!IsWordMainType(st.types.TypeOf(src.mainPart)))
    st.types.SetOverride(src.mainPart, kDocumentMainType);

  written.relsPart = RelsPartOf(src.mainPart);
  written.rels = WriteRels(st.rels);
  bool relsExisted = false;
  for (const auto& p : src.parts) relsExisted = relsExisted || SameName(p.name, written.relsPart);
  if (!relsExisted && !st.rels.empty()) created.push_back({written.relsPart, written.rels, -1});
  if (!st.rels.empty())
    st.types.EnsureDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
  return AssembleParts(st, std::move(written), std::move(created));
}

}  // namespace docx
