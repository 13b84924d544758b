// The host's list galleries as the model keeps them for one session: the bullet gallery
// (1), the number gallery (2) and the outline gallery (3), seven templates each.
//
// They start in the host's reset state: bullet template 1 is U+F0B7 in Symbol, template 2
// "o" in Courier New, then the Wingdings bullets; number template 1 is "%1." in Arabic
// numerals, then "%1)", I., A., a), a. and i.; level n sits at 18 + 36 (n - 1) pt with its
// text 18 pt further in. The outline gallery holds "1) a) i)", the legal "1. 1.1. 1.1.1."
// and a bullet outline, the last four templates repeating the legal one (no conversion uses
// it). Code may change the templates; the changes last for the session only.
#pragma once

#include <array>
#include <string>

#include "model/host_impl.h"
#include "model/numbering.h"

namespace model {

class Doc;

struct GalleryTemplate {
  ListDef def;  // nine levels
  std::u16string name;
  int key = 0;  // identifies the template across documents: gallery * 10 + index
  // The definition of the last document this template was applied to, so that applying it
  // again unchanged finds that definition without a search.
  const Doc* lastDoc = nullptr;
  int lastDef = -1;
};

struct Application::Galleries {
  Galleries();
  std::array<std::array<GalleryTemplate, 7>, 3> templates;
};

}  // namespace model
