#include "ui/common/elided_line_edit.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

#include <utility>

namespace qelta::ui {
namespace {

// QLineEdit's own gap between its contents and the text.
constexpr int HorizontalMargin = 2;

// Where the longest path in text lies: a run from a '/' to the next blank,
// or inside quotes, where a path may hold blanks. Empty when none.
std::pair<qsizetype, qsizetype> LongestPath(const QString& text) {
  std::pair<qsizetype, qsizetype> longest{0, 0};
  for (qsizetype at = text.indexOf(QLatin1Char('/')); at >= 0; at = text.indexOf(QLatin1Char('/'), at + 1)) {
    const bool quoted = at > 0 && text[at - 1] == QLatin1Char('\'');
    qsizetype end = at;
    while (end < text.size() && (quoted ? text[end] != QLatin1Char('\'') : !text[end].isSpace())) ++end;
    if (end - at > longest.second) longest = {at, end - at};
    at = end;
  }
  return longest;
}

}  // namespace

QString ElidedText(const QFontMetrics& metrics, const QString& text, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  const auto [at, length] = LongestPath(text);
  if (length > 0) {
    // The folders give way first, then the file's name from its start (its
    // end tells the time and kind); where even that is not enough, the path
    // goes and the line keeps its beginning: what happened, where and why.
    const QString path = text.mid(at, length);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folders = path.left(slash), name = path.mid(slash);
    const int room = width - (metrics.horizontalAdvance(text) - metrics.horizontalAdvance(path));
    const int ellipsis = metrics.horizontalAdvance(QChar(0x2026));
    const int nameWidth = metrics.horizontalAdvance(name);
    if (room >= ellipsis) {
      const QString shownPath = room >= nameWidth + ellipsis
                                    ? metrics.elidedText(folders, Qt::ElideMiddle, room - nameWidth) + name
                                    : metrics.elidedText(path, Qt::ElideLeft, room);
      const QString shown = text.left(at) + shownPath + text.mid(at + length);
      if (metrics.horizontalAdvance(shown) <= width) return shown;
    }
    return metrics.elidedText(text.left(at) + QChar(0x2026) + text.mid(at + length), Qt::ElideRight, width);
  }
  return metrics.elidedText(text, Qt::ElideMiddle, width);
}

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
  return ElidedText(fontMetrics(), text(), TextRect().width());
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
