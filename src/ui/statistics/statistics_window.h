#pragma once

#include <QWidget>

#include "model/channel_statistics.h"

class QLabel;
class QTableWidget;

namespace qelta::ui {

// "Statistics": each channel's minimum, maximum and mean over all records of
// the load, written as the channel's value box writes it, with the records
// where the extremes stand. Double-clicking an extreme or its record asks
// to go there.
class StatisticsWindow : public QWidget {
  Q_OBJECT

 public:
  enum Column { Number, Name, Minimum, MinimumRecord, Maximum, MaximumRecord, Mean, Unit, ColumnCount };

  StatisticsWindow(char decimalSeparator, QWidget* parent);

  void SetStatistics(const LoadStatistics& statistics);

 signals:
  void recordRequested(int record);

 private:
  void OnDoubleClicked(int row, int column);
  void WriteRow(int channel, const ChannelStatistics* statistics);

  char m_decimalSeparator;
  QTableWidget* m_table;
  QLabel* m_summary;
  LoadStatistics m_statistics;
};

}  // namespace qelta::ui
