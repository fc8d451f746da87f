#pragma once

#include <QGroupBox>
#include <utility>
#include <vector>

#include "ui/panels/channel_row.h"
#include "ui/panels/panel_layout.h"

namespace qelta::ui {

// A frame of channel rows built from its entry of the layout table. Its
// radio buttons exclude each other and no others, so each panel keeps its
// own selected channel.
class ChannelPanel : public QGroupBox {
  Q_OBJECT

 public:
  ChannelPanel(const PanelPlace& place, const TwipScale& scale, QWidget* parent);

  const std::vector<std::pair<int, ChannelRow>>& Rows() const { return m_rows; }

 signals:
  // A click on a channel's radio button, by the user or by click().
  void channelClicked(int channel);

 private:
  std::vector<std::pair<int, ChannelRow>> m_rows;
};

}  // namespace qelta::ui
