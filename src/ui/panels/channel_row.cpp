/*
 * Creates the four controls of one channel as children of the given parent, which owns them, and
 * places them from the row's layout entry. Named gives each control its object name and channel
 * number. ChannelRow only carries the pointers, so copies of it refer to the same controls.
 */
#include "ui/panels/channel_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/common/colours.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

template <typename W>
W* Named(W* widget, const char* control, int channel) {
  widget->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(control)).arg(channel));
  widget->setProperty("index", channel);
  return widget;
}

QLineEdit* MakeValueBox(QWidget* parent, int channel) {
  auto* box = Named(new QLineEdit(parent), "Text1", channel);
  box->setReadOnly(true);
  // A click can still focus the box to select and copy its text, but Tab passes over it.
  box->setFocusPolicy(Qt::ClickFocus);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, FromBgr(ValueWhite));
  box->setPalette(palette);
  return box;
}

}  // namespace

std::array<QWidget*, 4> ChannelRow::Widgets() const { return {option, caption, value, unit}; }

ChannelRow BuildChannelRow(QWidget* parent, const RowPlace& place, const TwipScale& scale) {
  const int ch = place.channel;
  const RowColumns& c = place.columns;
  ChannelRow row;
  row.option = Named(new QRadioButton(parent), "Option1", ch);
  // The button shows no text of its own, so assistive tools such as screen readers get the
  // channel's name from here.
  row.option->setAccessibleName(ToQString(Channel(ch).label.Name).trimmed());
  Place(row.option, scale, c.option, place.y, OptionSize, OptionSize);
  row.caption = Named(new QLabel(parent), "Label1", ch);
  Place(row.caption, scale, c.caption, place.y, c.captionWidth, LabelHeight);
  row.value = MakeValueBox(parent, ch);
  Place(row.value, scale, c.value, place.y, ValueWidth, ValueHeight);
  row.unit = Named(new QLabel(parent), "Label2", ch);
  Place(row.unit, scale, c.unit, place.y, place.unitWidth, LabelHeight);
  return row;
}

}  // namespace qelta::ui
