// Open Packaging Conventions pieces the model owns: a part's relationships and the
// package's content types, read and written back with what they hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace docx {

struct Relationship {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;
  std::string extraAttrs;  // attributes we do not know, as read
};

// Relationship types, by the last segment of their URI ("officeDocument", "styles",
// "hyperlink" ...); both Transitional and Strict URIs end the same way.
std::string_view RelKind(std::string_view type);
// The full type URI for a kind, in the package's flavour.
std::string RelType(std::string_view kind, bool strict);

// Throws LoadError (naming `file`) on malformed XML.
std::vector<Relationship> ParseRels(const std::string& bytes, const std::string& file,
                                    const std::string& part);
std::string WriteRels(const std::vector<Relationship>& rels);

// The part a relationship of `sourcePart` points at ("word/styles.xml"), resolving "..",
// "." and a leading "/"; empty when the target leaves the package.
std::string ResolveTarget(std::string_view sourcePart, std::string_view target);
// The .rels part of a part: "word/_rels/document.xml.rels".
std::string RelsPartOf(std::string_view part);
// A target for `part` relative to the folder of `sourcePart`.
std::string RelativeTarget(std::string_view sourcePart, std::string_view part);

struct ContentTypes {
  struct Entry {
    std::string key;  // extension (Default) or part name with leading "/" (Override)
    std::string type;
  };
  std::vector<Entry> defaults;
  std::vector<Entry> overrides;
  // The content type of a part (name without leading "/"), or "".
  std::string TypeOf(std::string_view part) const;
  void SetOverride(std::string_view part, std::string_view type);
  void EnsureDefault(std::string_view ext, std::string_view type);
};
// Content types of a WordprocessingML main part: document, template, and their
// macro-enabled forms.
bool IsWordMainType(std::string_view type);
inline constexpr const char* kDocumentMainType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

ContentTypes ParseContentTypes(const std::string& bytes, const std::string& file);
std::string WriteContentTypes(const ContentTypes& types);

// An address as a relationship target: characters a URI may not hold are percent-encoded
// (UTF-8), "%HH" already there is kept, so encoding twice changes nothing.
std::string EncodeTarget(std::string_view address);

}  // namespace docx
