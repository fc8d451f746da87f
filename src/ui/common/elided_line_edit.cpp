#include "ui/common/elided_line_edit.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace qelta::ui {
namespace {

// QLineEdit's own gap between its contents and the text.
constexpr int HorizontalMargin = 2;

const QChar Ellipsis(0x2026);

struct PathSpan {
  qsizetype at = 0, length = 0;
};

// Where the paths in text lie: each a run from a '/' to the next blank, or
// inside quotes, where a path may hold blanks.
std::vector<PathSpan> Paths(const QString& text) {
  std::vector<PathSpan> paths;
  for (qsizetype at = text.indexOf(QLatin1Char('/')); at >= 0; at = text.indexOf(QLatin1Char('/'), at + 1)) {
    const bool quoted = at > 0 && text[at - 1] == QLatin1Char('\'');
    qsizetype end = at;
    while (end < text.size() && (quoted ? text[end] != QLatin1Char('\'') : !text[end].isSpace())) ++end;
    paths.push_back({at, end - at});
    at = end;
  }
  return paths;
}

// The folders of the path whose folders are widest give way as far as the
// line must, down to an ellipsis; false when no path has folders left.
bool ShortenWidestFolders(const QFontMetrics& metrics, QString& text, int width) {
  const PathSpan* widest = nullptr;
  int widestFolders = metrics.horizontalAdvance(Ellipsis);
  const std::vector<PathSpan> paths = Paths(text);
  for (const PathSpan& path : paths) {
    const QString folders = text.mid(path.at, text.mid(path.at, path.length).lastIndexOf(QLatin1Char('/')));
    if (const int w = metrics.horizontalAdvance(folders); w > widestFolders) {
      widest = &path;
      widestFolders = w;
    }
  }
  if (!widest) return false;
  const qsizetype slash = text.mid(widest->at, widest->length).lastIndexOf(QLatin1Char('/'));
  const QString folders = text.mid(widest->at, slash);
  const int room = widestFolders - (metrics.horizontalAdvance(text) - width);
  const QString shorter = room > metrics.horizontalAdvance(Ellipsis)
                              ? metrics.elidedText(folders, Qt::ElideMiddle, room)
                              : QString(Ellipsis);
  text = text.left(widest->at) + shorter + text.mid(widest->at + slash);
  return true;
}

}  // namespace

QString ElidedText(const QFontMetrics& metrics, const QString& text, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  if (Paths(text).empty()) return metrics.elidedText(text, Qt::ElideMiddle, width);
  // The folders of the paths give way first, the widest first; then the
  // start of the longest file name (its end tells the time and kind); then
  // the line's end, so that what happened, where and why stay in view.
  QString shown = text;
  while (metrics.horizontalAdvance(shown) > width && ShortenWidestFolders(metrics, shown, width)) {
  }
  if (metrics.horizontalAdvance(shown) <= width) return shown;
  const std::vector<PathSpan> paths = Paths(shown);
  PathSpan longest = *std::max_element(paths.begin(), paths.end(),
                                       [](const PathSpan& a, const PathSpan& b) { return a.length < b.length; });
  // The ellipsis its folders became goes with it: one ellipsis, not two.
  if (longest.at > 0 && shown[longest.at - 1] == Ellipsis) {
    --longest.at;
    ++longest.length;
  }
  const QString path = shown.mid(longest.at, longest.length);
  const int room = metrics.horizontalAdvance(path) - (metrics.horizontalAdvance(shown) - width);
  if (room > 2 * metrics.horizontalAdvance(Ellipsis)) {
    const QString named =
        shown.left(longest.at) + metrics.elidedText(path, Qt::ElideLeft, room) + shown.mid(longest.at + longest.length);
    if (metrics.horizontalAdvance(named) <= width) return named;
  }
  return metrics.elidedText(shown, Qt::ElideRight, width);
}

ElidedLineEdit::ElidedLineEdit(QWidget* parent) : QLineEdit(parent) {}

QRect ElidedLineEdit::TextRect() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  QRect rect = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  rect = rect.marginsRemoved(textMargins());
  // With contents 100 pixels wide and no text margins, 96 are left for the text.
  return rect.adjusted(HorizontalMargin, 0, -HorizontalMargin, 0);
}

QString ElidedLineEdit::ShownText() const {
  if (hasFocus()) return text();
  return ElidedText(fontMetrics(), text(), TextRect().width());
}

void ElidedLineEdit::paintEvent(QPaintEvent* event) {
  const QString shown = ShownText();
  // Text that fits, or a line with the focus, is left to QLineEdit, which also draws the cursor
  // and the selection; the painting below draws neither.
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
