#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <vector>

#include "model/telemetry_record.h"
#include "ui/panels/channel_row.h"

class QWidget;

namespace qelta::ui {

class ChannelPanel;

// All 39 channel rows of the main window, across the panels that hold them,
// addressed by channel number.
class ChannelBoard : public QObject {
  Q_OBJECT

 public:
  // Builds the panels and the hidden row on host.
  ChannelBoard(QWidget* host, const TwipScale& scale);

  // Caption and unit labels from the catalogue.
  void FillCaptions();
  // The value boxes' texts for record, each in its channel's display kind.
  void ShowValues(const TelemetryRecord& record, char decimalSeparator);
  void ClearValues(int firstChannel, int lastChannel);

  QString ValueText(int channel) const;
  // White value boxes, channel's in light yellow.
  void Highlight(int channel);
  // As a click on the channel's radio button: checks it, emits channelClicked.
  void Select(int channel);

  const ChannelRow& Row(int channel) const;

 signals:
  void channelClicked(int channel);

 private:
  std::vector<ChannelPanel*> m_panels;
  std::array<ChannelRow, ChannelCount> m_rows{};
};

}  // namespace qelta::ui
