// Recognising a picture file by its content: PNG, JPEG, GIF and BMP, with the picture's
// own size in pixels, read from the file's header without decoding the image.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace model {

struct ImageFacts {
  std::string ext;  // "png", "jpeg", "gif", "bmp"
  long widthPx = 0;
  long heightPx = 0;
};

// Nothing when the bytes are not a picture of a known kind or state no usable size.
std::optional<ImageFacts> ProbeImage(std::string_view bytes);

}  // namespace model
