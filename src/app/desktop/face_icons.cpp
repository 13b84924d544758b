#include "face_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace desktop {

namespace {

// The add-in's picture: a white "V" on a blue tile, with a warm dot for the change the
// conversion makes. Lines scale with the size so that 16 pixels stay legible.
void PaintVantrel(QPainter& p, double s) {
  QLinearGradient bg(0, 0, 0, s);
  bg.setColorAt(0, QColor(0x3B, 0x82, 0xC4));
  bg.setColorAt(1, QColor(0x1F, 0x4E, 0x8C));
  p.setPen(Qt::NoPen);
  p.setBrush(bg);
  p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.18, s * 0.18);

  QPainterPath v;
  v.moveTo(s * 0.22, s * 0.26);
  v.lineTo(s * 0.47, s * 0.78);
  v.lineTo(s * 0.72, s * 0.26);
  QPen pen(Qt::white, s * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(v);

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF5, 0xA6, 0x23));
  p.drawEllipse(QPointF(s * 0.78, s * 0.74), s * 0.12, s * 0.12);
}

// Paste: a brown clipboard with its clip, a written sheet over its lower right.
void PaintPaste(QPainter& p, double s) {
  double w = std::max(1.0, s / 16);
  p.setPen(QPen(QColor(0x6B, 0x4A, 0x2B), w));
  p.setBrush(QColor(0xC8, 0x9B, 0x62));
  p.drawRoundedRect(QRectF(s * 0.12, s * 0.14, s * 0.56, s * 0.76), s * 0.06, s * 0.06);
  p.setBrush(QColor(0x9A, 0xA4, 0xB0));
  p.drawRoundedRect(QRectF(s * 0.28, s * 0.06, s * 0.24, s * 0.14), s * 0.04, s * 0.04);
  p.setPen(QPen(QColor(0x55, 0x60, 0x6E), w));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(s * 0.42, s * 0.38, s * 0.48, s * 0.56));
  p.setPen(QPen(QColor(0x3B, 0x82, 0xC4), w));
  for (int i = 0; i < 3; ++i) {
    double y = s * (0.52 + 0.13 * i);
    p.drawLine(QPointF(s * 0.5, y), QPointF(s * 0.82, y));
  }
}

// Any other face: a plain grey tile, so that a button is never blank.
void PaintPlain(QPainter& p, double s) {
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), std::max(1.0, s / 16)));
  p.setBrush(QColor(0xD8, 0xD8, 0xD8));
  p.drawRoundedRect(QRectF(1.5, 1.5, s - 3, s - 3), s * 0.15, s * 0.15);
}

}  // namespace

QPixmap DrawFace(int faceId, int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  if (faceId == kVantrelFaceId)
    PaintVantrel(p, size);
  else if (faceId == kPasteFaceId)
    PaintPaste(p, size);
  else
    PaintPlain(p, size);
  return pm;
}

QIcon FaceIcon(int faceId) {
  QIcon icon;
  for (int size : {16, 20, 24, 32, 48, 64, 128}) icon.addPixmap(DrawFace(faceId, size));
  return icon;
}

QIcon VantrelIcon() { return FaceIcon(kVantrelFaceId); }

}  // namespace desktop
