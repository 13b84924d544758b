// Lists: the galleries' templates and applying them to paragraphs.
#include "model/galleries.h"

namespace model {

Application::Galleries::Galleries() = default;

std::shared_ptr<host::ListFormat> RangeImpl::ListFormat() {
  throw host::Error("尚未实现: ListFormat");
}
std::shared_ptr<host::ListGallery> Application::ListGalleries(int) {
  throw host::Error("尚未实现: ListGalleries");
}

}  // namespace model
