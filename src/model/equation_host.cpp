// Equations: one object character carrying the Office Math markup the conversions made; a
// display equation gets a paragraph of its own, as the word processor sets it apart.
#include <algorithm>

#include "model/host_impl.h"

namespace model {

void RangeImpl::InsertEquation(const std::string& omml, bool display) {
  if (!omml.starts_with("<m:oMath>") || !omml.ends_with("</m:oMath>"))
    throw host::Error("公式不是 m:oMath 元素");
  Doc& d = doc();
  long last = d.story().Length() - 1;  // the final paragraph mark stays last
  long s = std::min(Start(), last);
  long e = std::clamp(End(), s, last);
  ObjectInfo info;
  info.kind = ObjectKind::Equation;
  info.xml = omml;
  info.display = display;
  uint32_t id = d.AddObject(std::move(info));
  try {
    d.ReplaceText(s, e, std::u16string(1, host::kObjectChar));
  } catch (...) {
    d.RemoveLastObject();
    throw;
  }
  d.EditChars(s, s + 1, [&](CharFormat& f) {
    f.object = id;
    f.hyperlink = 0;
  });
  if (display) {
    if (s > 0 && d.story().CharAt(s - 1) != host::kParagraphMark) d.ReplaceText(s, s, u"\r"), ++s;
    if (d.story().CharAt(s + 1) != host::kParagraphMark) d.ReplaceText(s + 1, s + 1, u"\r");
  }
  Set(s, s + 1);
}

}  // namespace model
