// XML helpers shared by the .docx mappings: namespaces, parsing with one-line errors,
// serialising kept elements, escaping, and reading the scalar values OOXML uses.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace docx {

// The WordprocessingML namespaces we read: Transitional, and Strict (ISO 29500 Strict).
inline constexpr const char* kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kNsWStrict = "http://purl.oclc.org/ooxml/wordprocessingml/main";
inline constexpr const char* kNsR =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kNsRStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships";
inline constexpr const char* kNsWp =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kNsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr const char* kXmlDecl =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Parses `bytes` (any encoding with a BOM or declaration) or throws LoadError naming the
// file and the part. A DOCTYPE is refused: package parts must not have one, and one that
// names external entities is an attack on readers that resolve them.
void ParseXml(pugi::xml_document& out, const std::string& bytes, const std::string& file,
              const std::string& part);
// The same, parsing inside `bytes` (which must outlive `out`) to spare a copy of a large part.
void ParseXmlInPlace(pugi::xml_document& out, std::string& bytes, const std::string& file,
                     const std::string& part);

// Whether the part `bytes` binds "w" or "r" to a namespace that is not theirs anywhere;
// then `declared` gets every prefix it declares. Nearly every part binds them as usual.
bool NeedsCanonicalPrefixes(std::string_view bytes, std::vector<std::string>* declared);
// Makes the prefixes of a parsed part say what the writer takes them to say: every name in
// the WordprocessingML namespace under "w", every one in the relationships namespace
// under "r", and a name of another namespace that used one of those two prefixes under a
// prefix of its own (none of `declared`).
void CanonicalPrefixes(pugi::xml_document& doc, const std::vector<std::string>& declared);

// The element's name after its prefix.
std::string_view LocalName(const pugi::xml_node& n);
std::string_view Prefix(const pugi::xml_node& n);

// Which prefixes stand for the WordprocessingML namespace, as declared on the root element
// and on any element between it and the ones read. Elements are matched by namespace, not
// by prefix: a producer may write ns0:p or an unprefixed p under a default namespace.
class Names {
 public:
  Names() = default;
  explicit Names(const pugi::xml_node& root);
  bool IsW(const pugi::xml_node& n) const;
  bool IsW(const pugi::xml_node& n, std::string_view local) const {
    return n.type() == pugi::node_element && LocalName(n) == local && IsW(n);
  }
  // The attribute w:`local` (under any prefix bound to the WordprocessingML namespace).
  pugi::xml_attribute Attr(const pugi::xml_node& n, std::string_view local) const;
  // The first child element w:`local`.
  pugi::xml_node Child(const pugi::xml_node& n, std::string_view local) const;
  // The relationship-namespace attribute (r:id, r:embed ...).
  pugi::xml_attribute RelAttr(const pugi::xml_node& n, std::string_view local) const;
  // Takes account of the declarations `n` makes; returns false when it makes none.
  bool Enter(const pugi::xml_node& n);
  void Leave();
  bool strict() const { return strict_; }

 private:
  struct Binding {
    std::string prefix;
    int kind;  // 0 other, 1 w, 2 r
  };
  int KindOf(std::string_view prefix) const;
  std::vector<Binding> bindings_;  // innermost last
  std::vector<size_t> marks_;
  bool strict_ = false;
};

// The element's markup as written by pugixml, without indentation.
std::string Serialize(const pugi::xml_node& n);
// The element's attributes as ` name="value"` pairs.
std::string SerializeAttrs(const pugi::xml_node& n);
// The element's attributes except those `skip` names (by qualified name).
std::string SerializeAttrsExcept(const pugi::xml_node& n,
                                 const std::vector<pugi::xml_attribute>& skip);

// Appends text or an attribute value with XML escaping. Characters XML 1.0 cannot carry
// (C0 controls other than tab, LF and CR, U+FFFE, U+FFFF) are dropped.
void AppendEscaped(std::string& out, std::string_view utf8);
// Text held as UTF-16, escaped the same way, written at `out`, which must have room for
// kEscapedPerUnit bytes per UTF-16 unit of `text`; returns the end of what was written.
inline constexpr size_t kEscapedPerUnit = 5;  // "&amp;" for one unit is the most
char* EscapeTextTo(char* out, std::u16string_view text);
void AppendAttr(std::string& out, std::string_view name, std::string_view value);
std::string Escaped(std::string_view utf8);

// ST_OnOff: absent value means on.
bool OnOff(const pugi::xml_attribute& val);
// A signed integer, or nullopt when missing, not a number, or past what a 32-bit integer
// holds (which every count, id and size of the format fits in).
std::optional<long> Integer(const pugi::xml_attribute& a);
// The decimal integer `s` begins with, when it lies in [lo, hi]; else nullopt.
std::optional<long> Bounded(std::string_view s, long lo, long hi);
// The largest page a document may have, in twips (22 inches), which no measure of
// something on a page (a margin, an indent, a width) exceeds by more than itself.
inline constexpr long kMaxPageTwips = 31680;
// A twips measure: a plain number of twips, or a number with a unit (pt, in, cm, mm, pc, pi)
// as Strict documents may write; nullopt past twice the largest page either way.
std::optional<double> Twips(const pugi::xml_attribute& a);
// A hex colour RRGGBB as the host's RGB long (r + g*256 + b*65536); "auto" as automatic.
std::optional<long> HexColor(std::string_view s);
std::string ColorHex(long rgb);  // "auto" for automatic

// Parses an XML fragment (a sequence of elements) under a synthetic root.
void ParseFragment(pugi::xml_document& out, std::string_view fragment);

}  // namespace docx
