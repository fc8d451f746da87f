/*
 * Makes text fit its control by measuring it at ever narrower font stretches. Fitted does the
 * search for labels, value boxes and the counter, which differ in their lower limits and in how
 * the room is worked out. The counter also steps down the point size, searching all stretches
 * again at each size.
 */
#include "ui/common/fit_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace qelta::ui {
namespace {

// QLineEdit keeps this many pixels between its frame and its text.
constexpr int LineEditInnerMargin = 2;

// Starts at 100, so text that fits is not narrowed. When even the last step is too wide, the font
// comes back at that step and the text overflows.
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

int TextRoom(const QLineEdit* box) {
  const int frame = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
  const QMargins margins = box->textMargins();
  // A box 49 pixels wide with a 1-pixel frame and no text margins leaves 49 - 2 * (1 + 2) = 43.
  return box->width() - 2 * (frame + LineEditInnerMargin) - margins.left() - margins.right();
}

void SetFittedText(QLineEdit* box, const QString& text) {
  const QFont font = Fitted(box->font(), text, TextRoom(box), MinValueStretch);
  if (font != box->font()) box->setFont(font);
  box->setText(text);
  // Puts the beginning in view should the text still be too long.
  box->setCursorPosition(0);
}

void SetCounterText(QLineEdit* box, const QString& text) {
  // Always from the window's own font, so a short count after a long one
  // reads at full size again.
  QFont font = box->parentWidget() != nullptr ? box->parentWidget()->font() : box->font();
  const int room = TextRoom(box);
  const double fullPoints = font.pointSizeF();
  // From 8.25 points the sizes tried are 8.25, 8.0 and so on to 6.0. A font sized in pixels
  // reports -1 points, so the loop is skipped and the font stays unfitted.
  for (double points = fullPoints; points >= MinCounterPoints; points -= 0.25) {
    font.setPointSizeF(points);
    font = Fitted(font, text, room, MinCounterStretch);
    if (QFontMetrics(font).horizontalAdvance(text) <= room) break;
  }
  if (font != box->font()) box->setFont(font);
  box->setText(text);
  box->setCursorPosition(0);
}

}  // namespace qelta::ui
