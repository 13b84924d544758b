/*
 * Reads and writes the bookkeeping of a package: relationship parts, the content-type list, and
 * the part names that connect them. Part names are passed in without a leading slash, as
 * "word/document.xml"; Absolute adds the slash where content types need it. ResolveTarget turns a
 * relationship target into such a name, RelativeTarget makes a target from a name, and RelsPartOf
 * names the part that holds a part's relationships. Parsing and writing keep entries in file
 * order, and relationship attributes without a field of their own are carried along as text.
 */
#include "docx/opc.h"

#include <pugixml.hpp>

#include "docx/package.h"
#include "docx/xml.h"

namespace docx {

namespace {
// These two namespaces are the same in strict and transitional packages, unlike the base that
// RelType chooses.
constexpr const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
}  // namespace

namespace {

// "/word/document.xml": a part name as content types name it. (Built by appending: GCC 12
// warns wrongly about "/" + std::string at -O3.)
std::string Absolute(std::string_view part) {
  std::string s = "/";
  s.append(part);
  return s;
}

}  // namespace

// Keeps only the last segment, so the strict and the transitional address of a type both give the
// same word, such as "image". A type without a slash is returned whole.
std::string_view RelKind(std::string_view type) {
  size_t slash = type.rfind('/');
  return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

std::string RelType(std::string_view kind, bool strict) {
  std::string base = strict
                         ? "http://purl.oclc.org/ooxml/officeDocument/relationships/"
                         : "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  return base + std::string(kind);
}

std::vector<Relationship> ParseRels(const std::string& bytes, const std::string& file,
                                    const std::string& part) {
  pugi::xml_document d;
  ParseXml(d, bytes, file, part);
  std::vector<Relationship> out;
  for (pugi::xml_node n : d.document_element().children()) {
    // The local name is compared, so a relationships part that uses a namespace prefix reads the
    // same.
    if (n.type() != pugi::node_element || LocalName(n) != "Relationship") continue;
    Relationship r;
    std::string extra;
    for (pugi::xml_attribute a : n.attributes()) {
      std::string_view name = a.name();
      if (name == "Id")
        r.id = a.value();
      else if (name == "Type")
        r.type = a.value();
      else if (name == "Target")
        r.target = a.value();
      else if (name == "TargetMode")
        r.external = std::string_view(a.value()) == "External";
      else
        AppendAttr(extra, name, a.value());
    }
    r.extraAttrs = extra;
    out.push_back(std::move(r));
  }
  return out;
}

std::string WriteRels(const std::vector<Relationship>& rels) {
  std::string s = kXmlDecl;
  s += "<Relationships xmlns=\"";
  s += kRelsNs;
  s += "\">";
  for (const auto& r : rels) {
    s += "<Relationship";
    AppendAttr(s, "Id", r.id);
    AppendAttr(s, "Type", r.type);
    AppendAttr(s, "Target", r.target);
    if (r.external) AppendAttr(s, "TargetMode", "External");
    s += r.extraAttrs;
    s += "/>";
  }
  s += "</Relationships>";
  return s;
}

namespace {

// The part's folder without a trailing slash: "word" for "word/document.xml", and "" for a part at
// the package root.
std::string Folder(std::string_view part) {
  size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? "" : std::string(part.substr(0, slash));
}

std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    auto hex = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    // Decodes only a percent sign followed by two hex digits: "a%20b" becomes "a b", while "%zz"
    // or a "%2" at the end is copied as it stands.
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

std::string ResolveTarget(std::string_view sourcePart, std::string_view target) {
  std::string t = PercentDecoded(target);
  size_t hash = t.find('#');
  if (hash != std::string::npos) t.resize(hash);
  std::vector<std::string> segs;
  // A target starting with a slash counts from the package root, any other from the source part's
  // folder. From "word/document.xml", "media/a.png" gives "word/media/a.png" and "../a.xml" gives
  // "a.xml".
  std::string start = t.empty() || t[0] != '/' ? Folder(sourcePart) + "/" + t : t;
  size_t from = 0;
  while (from <= start.size()) {
    size_t to = start.find('/', from);
    if (to == std::string::npos) to = start.size();
    std::string seg = start.substr(from, to - from);
    from = to + 1;
    // Empty segments come from leading or doubled slashes, including the one added when the source
    // lies at the root.
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      // A path that climbs above the package root names no part, so the result is empty and
      // callers have to test for that.
      if (segs.empty()) return "";
      segs.pop_back();
      continue;
    }
    segs.push_back(seg);
  }
  std::string out;
  for (const auto& s : segs) out += (out.empty() ? "" : "/") + s;
  return out;
}

// "word/document.xml" gives "word/_rels/document.xml.rels". An empty part stands for the package
// itself and gives "_rels/.rels".
std::string RelsPartOf(std::string_view part) {
  std::string folder = Folder(part);
  std::string name(part.substr(folder.empty() ? 0 : folder.size() + 1));
  return (folder.empty() ? "" : folder + "/") + "_rels/" + name + ".rels";
}

// A part below the source's folder gets a short target: "media/a.png" for "word/media/a.png" seen
// from "word/document.xml". Anything else gets an absolute one, such as "/docProps/core.xml";
// ResolveTarget takes both forms.
std::string RelativeTarget(std::string_view sourcePart, std::string_view part) {
  std::string folder = Folder(sourcePart);
  if (!folder.empty() && part.substr(0, folder.size() + 1) == folder + "/")
    return std::string(part.substr(folder.size() + 1));
  return Absolute(part);
}

std::string ContentTypes::TypeOf(std::string_view part) const {
  std::string name = Absolute(part);
  // Overrides are searched first because an entry for one part outranks the default for its
  // extension.
  for (const auto& o : overrides)
    if (SameName(o.key, name)) return o.type;
  size_t dot = part.rfind('.');
  size_t slash = part.rfind('/');
  // The dot must lie in the last segment: a part "word/a.b/item" has no extension, and so no
  // default type.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  std::string_view ext = part.substr(dot + 1);
  for (const auto& d : defaults)
    if (SameName(d.key, ext)) return d.type;
  return "";
}

void ContentTypes::SetOverride(std::string_view part, std::string_view type) {
  std::string name = Absolute(part);
  // An existing entry is changed in place, since a part may have only one override.
  for (auto& o : overrides)
    if (SameName(o.key, name)) {
      o.type = type;
      return;
    }
  overrides.push_back({name, std::string(type)});
}

void ContentTypes::EnsureDefault(std::string_view ext, std::string_view type) {
  // An entry already there keeps its type, even if it differs from the one asked for, because
  // other parts with that extension depend on it.
  for (const auto& d : defaults)
    if (SameName(d.key, ext)) return;
  defaults.push_back({std::string(ext), std::string(type)});
}

// Covers documents and templates, with and without macros. The comparison is exact.
bool IsWordMainType(std::string_view t) {
  return t == kDocumentMainType ||
         t == "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml" ||
         t == "application/vnd.ms-word.document.macroEnabled.main+xml" ||
         t == "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";
}

ContentTypes ParseContentTypes(const std::string& bytes, const std::string& file) {
  pugi::xml_document d;
  ParseXml(d, bytes, file, "[Content_Types].xml");
  ContentTypes t;
  for (pugi::xml_node n : d.document_element().children()) {
    if (n.type() != pugi::node_element) continue;
    // A missing attribute reads as an empty string, so the entry is still kept in the list.
    if (LocalName(n) == "Default")
      t.defaults.push_back({n.attribute("Extension").value(), n.attribute("ContentType").value()});
    else if (LocalName(n) == "Override")
      t.overrides.push_back({n.attribute("PartName").value(), n.attribute("ContentType").value()});
  }
  return t;
}

std::string WriteContentTypes(const ContentTypes& types) {
  std::string s = kXmlDecl;
  s += "<Types xmlns=\"";
  s += kTypesNs;
  s += "\">";
  for (const auto& d : types.defaults) {
    s += "<Default";
    AppendAttr(s, "Extension", d.key);
    AppendAttr(s, "ContentType", d.type);
    s += "/>";
  }
  for (const auto& o : types.overrides) {
    s += "<Override";
    AppendAttr(s, "PartName", o.key);
    AppendAttr(s, "ContentType", o.type);
    s += "/>";
  }
  s += "</Types>";
  return s;
}

std::string EncodeTarget(std::string_view address) {
  static const char* kHex = "0123456789ABCDEF";
  auto isHex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  std::string out;
  for (size_t i = 0; i < address.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up compare as large values and their upper half is a valid
    // index into kHex.
    unsigned char c = static_cast<unsigned char>(address[i]);
    bool keep = c > 0x20 && c < 0x7F && c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' &&
                c != '`' && c != '{' && c != '}' && c != '|';
    // An escape already present is left alone, so "a%20b" is not encoded twice; a lone percent
    // sign is escaped, and "100%" becomes "100%25".
    if (c == '%' && !(i + 2 < address.size() && isHex(address[i + 1]) && isHex(address[i + 2])))
      keep = false;
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else {
      // Works byte by byte: a space becomes %20, and a UTF-8 character gets one escape per byte,
      // "é" becoming %C3%A9.
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace docx
