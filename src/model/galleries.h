// The host's list galleries as the model keeps them for one session: the bullet gallery
// (1), the number gallery (2) and the outline gallery (3), seven templates each.
#pragma once

#include <array>
#include <string>

#include "model/host_impl.h"
#include "model/numbering.h"

namespace model {

struct GalleryTemplate {
  ListDef def;        // nine levels
  std::u16string name;
  int key = 0;        // identifies the template across documents: gallery * 10 + index
};

struct Application::Galleries {
  Galleries();
  std::array<std::array<GalleryTemplate, 7>, 3> templates;
};

}  // namespace model
