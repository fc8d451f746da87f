/*
 * A line edit whose validator limits what can be typed, while ShowTime lets the program put in
 * longer text.
 */
#include "ui/panels/sat_time_box.h"

#include "ui/common/colours.h"

namespace qelta::ui {

QValidator::State TypedLengthValidator::validate(QString& input, int& /*position*/) const {
  // A 15-character time passes only while it equals the text last set; any other text may have at
  // most 14.
  return input.size() <= m_maxLength || input == m_setText ? Acceptable : Invalid;
}

SatTimeBox::SatTimeBox(QWidget* parent) : QLineEdit(parent), m_validator(new TypedLengthValidator(MaxTyped, this)) {
  setObjectName(QStringLiteral("Text5"));
  setValidator(m_validator);
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, FromBgr(ValueWhite));
  setPalette(palette);
  // A dropped log file belongs to the window, not into this box.
  setAcceptDrops(false);
}

void SatTimeBox::ShowTime(const QString& text) {
  // The validator learns the text first, so a long time is already acceptable when the box takes
  // it.
  m_validator->AllowAsSet(text);
  setText(text);
}

}  // namespace qelta::ui
