/*
 * Reduces an Office Math tree to one line of text, so that two trees can be compared as strings.
 * Shape sends the children of an element through a Walker, whose Node gathers run text in `text`
 * until Flush moves it to `out` as one quoted piece. ShapeOf parses a fragment first and passes
 * its root on.
 */
#include "math/omml_shape.h"

#include <cstring>

namespace mathtest {

namespace {

bool Structural(const char* name) {
  static const char* const kNames[] = {"m:f",    "m:rad", "m:sSup", "m:sSub", "m:sSubSup", "m:nary",
                                       "m:d",    "m:m",   "m:acc",  "m:eqArr"};
  for (const char* n : kNames)
    if (std::strcmp(name, n) == 0) return true;
  return false;
}

struct Walker {
  std::string out, text;

  void Flush() {
    std::string t;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 3, "\xE2\x80\x8B") == 0) {
        // U+200B is three bytes: two are skipped here, the third by the loop.
        i += 2;
        continue;
      }
      t += text[i];
    }
    if (!t.empty()) out += "'" + t + "' ";
    text.clear();
  }

  void Children(const pugi::xml_node& n) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) Node(c);
  }

  void Node(const pugi::xml_node& n) {
    const char* name = n.name();
    if (std::strcmp(name, "m:r") == 0) {
      for (pugi::xml_node t = n.child("m:t"); t; t = t.next_sibling("m:t")) text += t.text().get();
      return;
    }
    if (std::strcmp(name, "m:func") == 0) {
      Children(n.child("m:fName"));
      Children(n.child("m:e"));
      return;
    }
    if (std::strstr(name, "Pr") == name + std::strlen(name) - 2) return;  // properties
    Flush();
    // Other elements, such as a fraction's parts, still split the text but write no name, giving
    // `f( '1' '2' )`.
    bool structural = Structural(name);
    if (structural) out += std::string(name + 2) + "( ";
    Children(n);
    Flush();
    if (structural) out += ") ";
  }
};

}  // namespace

std::string Shape(const pugi::xml_node& omath) {
  Walker w;
  w.Children(omath);
  w.Flush();
  if (!w.out.empty()) w.out.pop_back();
  return w.out;
}

std::string ShapeOf(const std::string& omml) {
  pugi::xml_document doc;
  if (!doc.load_string(omml.c_str())) return "(not XML)";
  return Shape(doc.first_child());
}

}  // namespace mathtest
