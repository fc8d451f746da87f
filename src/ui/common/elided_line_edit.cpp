#include "ui/common/elided_line_edit.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace qelta::ui {
namespace {

// QLineEdit's own gap between its contents and the text.
constexpr int HorizontalMargin = 2;

}  // namespace

ElidedLineEdit::ElidedLineEdit(QWidget* parent) : QLineEdit(parent) {}

QRect ElidedLineEdit::TextRect() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  QRect rect = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  rect = rect.marginsRemoved(textMargins());
  return rect.adjusted(HorizontalMargin, 0, -HorizontalMargin, 0);
}

QString ElidedLineEdit::ShownText() const {
  if (hasFocus()) return text();
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextRect().width());
}

void ElidedLineEdit::paintEvent(QPaintEvent* event) {
  const QString shown = ShownText();
  if (shown == text()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

bool ElidedLineEdit::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QLineEdit::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  if (ShownText() != text()) {
    QToolTip::showText(help->globalPos(), text(), this);
  } else {
    QToolTip::hideText();
    event->ignore();
  }
  return true;
}

}  // namespace qelta::ui
