/*
 * Paints a satellite from plain shapes, alone or over a night sky with the rim of the earth.
 * DrawSatellite works in fixed coordinates, and each public function first sets the painter's
 * transform to fit them to its own size. The picture gets its sky before the satellite, which is
 * painted over it; the image and the icon start from a transparent ground instead.
 */
#include "ui/panels/satellite_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

namespace qelta::ui {
namespace {

// Drawn on a 200 x 200 canvas centred on the body, then scaled.
void DrawWing(QPainter& p, QRectF wing) {
  p.setPen(QPen(QColor(200, 205, 215), 1.5));
  p.setBrush(QColor(30, 60, 140));
  p.drawRect(wing);
  p.setPen(QPen(QColor(110, 150, 220), 1));
  // Three lines part the wing into quarters: one that starts at 4 and is 52 wide gets them at 17,
  // 30 and 43.
  for (int i = 1; i < 4; ++i) {
    const double x = wing.left() + wing.width() * i / 4;
    p.drawLine(QPointF(x, wing.top()), QPointF(x, wing.bottom()));
  }
  const double y = wing.center().y();
  p.drawLine(QPointF(wing.left(), y), QPointF(wing.right(), y));
}

void DrawSatellite(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  // Struts, wings, body, antenna.
  p.setPen(QPen(QColor(170, 170, 180), 3));
  // One line runs through the whole satellite; the wings and body painted later cover it except
  // from 56 to 72 and from 128 to 144.
  p.drawLine(QPointF(28, 100), QPointF(172, 100));
  DrawWing(p, QRectF(4, 78, 52, 44));
  DrawWing(p, QRectF(144, 78, 52, 44));
  QLinearGradient gold(QPointF(72, 72), QPointF(128, 128));
  gold.setColorAt(0, QColor(245, 210, 110));
  gold.setColorAt(1, QColor(170, 120, 40));
  p.setPen(QPen(QColor(90, 70, 30), 2));
  p.setBrush(gold);
  p.drawRect(QRectF(72, 72, 56, 56));
  p.setPen(QPen(QColor(60, 60, 70), 1.5));
  p.setBrush(QColor(40, 40, 50));
  p.drawEllipse(QPointF(100, 100), 9, 9);
  p.setPen(QPen(QColor(220, 220, 230), 2.5));
  p.drawLine(QPointF(100, 72), QPointF(100, 22));
  p.setBrush(QColor(230, 60, 50));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(100, 20), 5, 5);
}

void DrawSky(QPainter& p, QSizeF size) {
  QLinearGradient sky(QPointF(0, 0), QPointF(0, size.height()));
  sky.setColorAt(0, QColor(8, 12, 40));
  sky.setColorAt(1, QColor(25, 35, 85));
  p.fillRect(QRectF(QPointF(0, 0), size), sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(235, 235, 255));
  // Positions are fractions of the picture's size, so the stars spread with it while their radius
  // stays the same.
  constexpr double stars[][2] = {{0.08, 0.12}, {0.22, 0.30}, {0.35, 0.08}, {0.62, 0.15}, {0.78, 0.06},
                                 {0.90, 0.28}, {0.70, 0.40}, {0.12, 0.48}, {0.95, 0.55}, {0.48, 0.22}};
  for (const auto& star : stars) {
    p.drawEllipse(QPointF(star[0] * size.width(), star[1] * size.height()), 1.2, 1.2);
  }
  // The rim of the earth with a thin glow of atmosphere.
  const QPointF centre(size.width() * 0.35, size.height() * 2.1);
  // The centre lies below the picture, so only the top of the disc shows: at a height of 100 it is
  // at y 210 with radius 145, and the rim peaks at y 65.
  const double radius = size.height() * 1.45;
  QRadialGradient earth(centre, radius);
  // Inside the first stop the gradient keeps that stop's colour, so the glow is confined to the
  // outer tenth of the radius.
  earth.setColorAt(0.90, QColor(20, 90, 170));
  earth.setColorAt(0.985, QColor(70, 150, 210));
  earth.setColorAt(1.0, QColor(150, 200, 240));
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(earth);
  p.drawEllipse(centre, radius, radius);
}

}  // namespace

QPixmap DrawSatellitePicture(QSize size) {
  QPixmap pixmap(size);
  QPainter p(&pixmap);
  DrawSky(p, size);
  // The satellite tilted a little, in the upper right, as large as the
  // picture allows.
  const double side = std::min(size.height() * 0.8, size.width() * 0.7);
  // These calls act on the drawing in reverse order: it is centred on the origin, scaled, tilted
  // about its own centre and only then moved into place. In a 300 x 200 picture the side is 160
  // and the centre lands at (186, 92).
  p.translate(std::min(size.width() * 0.62, size.width() - side * 0.55), size.height() * 0.06 + side / 2);
  p.rotate(-12);
  p.scale(side / 200, side / 200);
  p.translate(-100, -100);
  DrawSatellite(p);
  return pixmap;
}

QImage SatelliteImage(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(side / 200.0, side / 200.0);
  // The shapes reach from y 15 to about 128, so their middle, near 72, moves to about 100.
  p.translate(0, 28);  // the drawing sits high in its square; an icon wants it centred
  DrawSatellite(p);
  p.end();
  return image;
}

QIcon SatelliteIcon() {
  QIcon icon;
  // Each size is painted from the shapes themselves, not shrunk from a larger bitmap.
  for (const int side : {16, 32, 48, 64, 128}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.scale(side / 200.0, side / 200.0);
    DrawSatellite(p);
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace qelta::ui
