// Hyperlinks: adding a link over a range, or at a collapsed range with its display text.
#include "model/host_impl.h"

namespace model {

std::shared_ptr<host::Hyperlinks> DocumentHost::Hyperlinks() {
  throw host::Error("尚未实现: Hyperlinks");
}

}  // namespace model
