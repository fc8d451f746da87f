/*
 * Gives a widget the layout's font size and grey, changing copies of its font and palette so their
 * other properties stay.
 */
#include "ui/common/window_style.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

#include "ui/common/colours.h"

namespace qelta::ui {

void StyleAsWindow(QWidget* widget) {
  QFont font = widget->font();
  font.setPointSizeF(WindowFontPoints);
  widget->setFont(font);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, FromBgr(WindowGrey));
  widget->setPalette(palette);
  // Without this a child widget would not paint the grey.
  widget->setAutoFillBackground(true);
}

}  // namespace qelta::ui
