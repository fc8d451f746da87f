/*
 * Turns twips into whole pixels with one factor per scale, which ForScreen takes from the primary
 * screen.
 */
#include "ui/common/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace qelta::ui {

TwipScale TwipScale::ForScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return TwipScale(screen != nullptr ? screen->logicalDotsPerInch() : 96.0);
}

int TwipScale::Px(int twips) const { return static_cast<int>(std::lround(twips * m_pixelsPerTwip)); }

QRect TwipScale::Rect(int x, int y, int width, int height) const {
  const int left = Px(x), top = Px(y);
  // At 96 dpi, x 7 and width 7 give edges 0 and 1, so the width is 1 although Px(7) is 0.
  return {left, top, Px(x + width) - left, Px(y + height) - top};
}

void Place(QWidget* widget, const TwipScale& scale, int x, int y, int width, int height) {
  widget->setGeometry(scale.Rect(x, y, width, height));
}

}  // namespace qelta::ui
