/*
 * Builds one group box from a layout entry: it places the frame, has BuildChannelRow make each row
 * inside it and keeps the row with its channel number for Rows. A click on a row's radio button
 * leaves as channelClicked with that number.
 */
#include "ui/panels/channel_panel.h"

#include <QRadioButton>

namespace qelta::ui {

ChannelPanel::ChannelPanel(const PanelPlace& place, const TwipScale& scale, QWidget* parent)
    : QGroupBox(QString::fromLatin1(place.caption), parent) {
  setObjectName(QString::fromLatin1(place.objectName));
  QFont bold = font();
  bold.setBold(true);
  // Child widgets inherit this font, which is why the loop below turns bold off for each control.
  setFont(bold);
  Place(this, scale, place.x, place.y, place.width, place.height);
  if (place.caption[0] == '\0') setFlat(true);

  for (const RowPlace& rowPlace : place.rows) {
    ChannelRow row = BuildChannelRow(this, rowPlace, scale);
    // The panel's caption is bold; its rows are not.
    for (QWidget* w : row.Widgets()) {
      QFont normal = w->font();
      normal.setBold(false);
      w->setFont(normal);
    }
    const int channel = rowPlace.channel;
    connect(row.option, &QRadioButton::clicked, this, [this, channel] { emit channelClicked(channel); });
    m_rows.emplace_back(channel, row);
  }
}

}  // namespace qelta::ui
