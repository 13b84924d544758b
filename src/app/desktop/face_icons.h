// Button pictures by the host's face number, drawn here rather than taken from anyone's
// picture set; 59 is the add-in's own picture, which the app and the dialog also carry.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace desktop {

inline constexpr int kVantrelFaceId = 59;
inline constexpr int kPasteFaceId = 22;  // the host's Paste picture: a clipboard and a sheet

QPixmap DrawFace(int faceId, int size);
QIcon FaceIcon(int faceId);
QIcon VantrelIcon();

}  // namespace desktop
