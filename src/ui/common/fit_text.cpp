#include "ui/common/fit_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace qelta::ui {
namespace {

// QLineEdit keeps this many pixels between its frame and its text.
constexpr int LineEditInnerMargin = 2;

QFont Fitted(QFont font, const QString& text, int room, int minStretch) {
  for (int stretch = 100; stretch >= minStretch; stretch -= 2) {
    font.setStretch(stretch);
    if (QFontMetrics(font).horizontalAdvance(text) <= room) break;
  }
  return font;
}

}  // namespace

void FitTextWidth(QLabel* label) {
  label->setFont(Fitted(label->font(), label->text(), label->contentsRect().width(), MinLabelStretch));
}

void SetFittedText(QLineEdit* box, const QString& text) {
  const int frame = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
  const QMargins margins = box->textMargins();
  const int room = box->width() - 2 * (frame + LineEditInnerMargin) - margins.left() - margins.right();
  const QFont font = Fitted(box->font(), text, room, MinValueStretch);
  if (font != box->font()) box->setFont(font);
  box->setText(text);
  box->setCursorPosition(0);
}

}  // namespace qelta::ui
