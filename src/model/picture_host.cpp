// Inline pictures: adding a picture file at a range.
#include "model/host_impl.h"

namespace model {

std::shared_ptr<host::InlineShapes> RangeImpl::InlineShapes() {
  throw host::Error("尚未实现: InlineShapes");
}

}  // namespace model
