#pragma once

// The window layout is given in twips (1/1440 inch): 15 twips to a pixel at
// 96 dots per inch. Scaling by the screen's logical dpi keeps the layout's
// proportions to the fonts, which are sized in points.

#include <QRect>
#include <QSize>

class QWidget;

namespace qelta::ui {

inline constexpr double TwipsPerInch = 1440.0;

class TwipScale {
 public:
  explicit TwipScale(double logicalDpi = 96.0) : m_pixelsPerTwip(logicalDpi / TwipsPerInch) {}

  // The primary screen's logical dpi (96 when there is no screen).
  static TwipScale ForScreen();

  int Px(int twips) const;
  QSize Size(int width, int height) const { return {Px(width), Px(height)}; }
  // Edges are rounded, not sizes, so that neighbours that touch in twips
  // touch in pixels too.
  QRect Rect(int x, int y, int width, int height) const;

 private:
  double m_pixelsPerTwip;
};

// Sets widget's geometry inside its parent from twips.
void Place(QWidget* widget, const TwipScale& scale, int x, int y, int width, int height);

}  // namespace qelta::ui
