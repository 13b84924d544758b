// What the view draws for markup the document model keeps as it was read or made (Office
// Math, fields, content controls, symbols ...): the word processor shows some of it as
// text, some not at all, and the rest the view cannot draw, which it marks.
#pragma once

#include <QString>
#include <string>

namespace desktop {

struct KeptLook {
  enum Kind {
    Hidden,  // nothing shows in the word processor either: bookmarks, field codes ...
    Math,    // an equation: `text` is its linear form
    Text,    // text the markup holds (a content control, a simple field, a symbol ...)
    Unknown  // something shows that the view cannot draw: `text` names it
  };
  Kind kind = Hidden;
  QString text;
  bool display = false;  // Math set apart as a paragraph of its own (m:oMathPara)
  QString symbolFont;    // Text of a w:sym: the font its character is drawn in
};

// `xml`: one element (or text) as the model keeps it, namespace prefixes undeclared.
KeptLook LookOfKept(const std::string& xml);

// The linear form of an equation, given as its m:oMath (or m:oMathPara) markup: fractions
// as (a)/(b), scripts as x^2 and x_i, roots as √x, sums as ∑_(i=1)^n, matrices as ■(a&b@c&d),
// in the way Office's own linear format writes them.
QString LinearMath(const std::string& omml);

}  // namespace desktop
