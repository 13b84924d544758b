// Property containers (w:rPr, w:pPr, w:tblPr, w:tcPr): their children as read, looked up by
// name, and the children to write, put in the order the schema requires.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/xml.h"

namespace docx {

enum class Container { Run, Para, Table, Cell };

// The children of a container as read: live nodes while reading, or parsed again from the
// kept markup while writing.
class Originals {
 public:
  Originals(const Names& names) : names_(&names) {}
  void FromNode(const pugi::xml_node& container, std::initializer_list<std::string_view> skip = {});
  void FromMarkup(std::string_view markup);
  const std::vector<pugi::xml_node>& all() const { return all_; }
  // The child w:`local`, or an empty node.
  pugi::xml_node Get(std::string_view local) const;
  const Names& names() const { return *names_; }
  // The w:`local` attribute of `n`.
  pugi::xml_attribute Attr(const pugi::xml_node& n, std::string_view local) const {
    return names_->Attr(n, local);
  }

 private:
  const Names* names_;
  pugi::xml_document doc_;
  std::vector<pugi::xml_node> all_;
};

// The children to write, each placed by its rank in the container's schema order. Elements of
// other namespaces (w14 ...) go last, in the order they came.
class PropOut {
 public:
  PropOut(Container c, const Names& names) : c_(c), names_(&names) {}
  void Add(std::string_view local, std::string xml);
  void AddOriginal(const pugi::xml_node& n);
  bool empty() const { return items_.empty(); }
  std::string Sorted() const;

 private:
  struct Item {
    int rank;
    std::string xml;
  };
  Container c_;
  const Names* names_;
  std::vector<Item> items_;
};

int Rank(Container c, std::string_view local);

using Attrs = std::vector<std::pair<std::string, std::string>>;
// `<w:local a="v" .../>`.
std::string Element(std::string_view local, const Attrs& attrs);
// The original element with the W attributes in `set` given new values (added when missing)
// and those in `drop` removed. Attributes keep the prefix they were read with.
std::string Merge(const pugi::xml_node& original, const Names& names, std::string_view local,
                  const Attrs& set, const std::vector<std::string_view>& drop = {});

}  // namespace docx
