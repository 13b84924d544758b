#include "addin/win/ribbon.h"

#include <olectl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "addin/connect.h"
#include "addin/win/extensibility.h"
#include "platform/win/wide.h"

namespace addin::win {

std::wstring RibbonXml() {
  const std::wstring caption = platform::win::Wide(kButtonCaption);
  const std::wstring tip = platform::win::Wide(kButtonTooltip);
  return L"<customUI xmlns=\"http://schemas.microsoft.com/office/2006/01/customui\" "
         L"loadImage=\"" +
         std::wstring(kRibbonLoadImage) +
         L"\"><ribbon><tabs><tab idMso=\"TabHome\">"
         L"<group id=\"VantrelGroup\" label=\"" +
         caption + L"\"><button id=\"VantrelButton\" size=\"large\" label=\"" + caption +
         L"\" screentip=\"" + tip + L"\" image=\"vantrel\" onAction=\"" + kRibbonOnAction +
         L"\"/></group></tab></tabs></ribbon></customUI>";
}

namespace {

// The picture: a blue tile with rounded corners and a white "V" with a down stroke on it,
// drawn pixel by pixel (premultiplied BGRA, top row first), its corners transparent.
std::vector<DWORD> DrawPicture(int n) {
  std::vector<DWORD> px(static_cast<size_t>(n * n), 0);
  const double r = n * 0.18, lo = 1, hi = n - 2;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Inside the rounded tile?
      double cx = std::clamp<double>(x, lo + r, hi - r), cy = std::clamp<double>(y, lo + r, hi - r);
      if (std::hypot(x - cx, y - cy) > r) continue;
      DWORD c = 0xFF2B579A;  // the tile
      // The "V": two strokes from the top corners to the bottom middle.
      const double t = (y - n * 0.22) / (n * 0.56);
      if (t >= 0 && t <= 1) {
        const double left = n * 0.22 + t * n * 0.28, right = n * 0.78 - t * n * 0.28;
        const double w = n * 0.07;
        if (std::abs(x - left) <= w || std::abs(x - right) <= w) c = 0xFFFFFFFF;
      }
      px[static_cast<size_t>(y * n + x)] = c;
    }
  }
  return px;
}

}  // namespace

IDispatch* RibbonPicture() {
  const int n = 32;
  std::vector<DWORD> px = DrawPicture(n);
  BITMAPV5HEADER h = {};
  h.bV5Size = sizeof h;
  h.bV5Width = n;
  h.bV5Height = -n;  // top row first
  h.bV5Planes = 1;
  h.bV5BitCount = 32;
  h.bV5Compression = BI_BITFIELDS;
  h.bV5RedMask = 0x00FF0000;
  h.bV5GreenMask = 0x0000FF00;
  h.bV5BlueMask = 0x000000FF;
  h.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP color =
      CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (!color || !bits) return nullptr;
  std::copy(px.begin(), px.end(), static_cast<DWORD*>(bits));
  HBITMAP mask = CreateBitmap(n, n, 1, 1, nullptr);
  ICONINFO info = {TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(color);
  if (!icon) return nullptr;
  PICTDESC desc = {};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = PICTYPE_ICON;
  desc.icon.hicon = icon;
  IDispatch* picture = nullptr;
  // The picture owns the icon from here.
  if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE,
                                      reinterpret_cast<void**>(&picture)))) {
    DestroyIcon(icon);
    return nullptr;
  }
  return picture;
}

}  // namespace addin::win
