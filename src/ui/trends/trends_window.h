#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "archive/channel_trend.h"
#include "ui/trends/trend_chart.h"
#include "ui/trends/trend_series.h"

class QComboBox;
class QLabel;

namespace qelta::ui {

// Asks where to save a CSV; empty when cancelled.
using SaveCsvDialog = std::function<QString(QWidget* parent)>;
QString AskForCsvPath(QWidget* parent);

struct TrendsSeams {
  QString archivePath;
  SaveCsvDialog saveDialog = AskForCsvPath;
  char decimalSeparator = '.';
};

// View > Trends...: channels over the whole mission archive, up to four at
// once, each on its own y axis, with the minimum, maximum and mean of the
// range in view, a readout of the beacon under the mouse, and the range in
// view exported as CSV.
class TrendsWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int FirstChannel = 17;

  explicit TrendsWindow(TrendsSeams seams, QWidget* parent = nullptr);

  // The channels charted, at most four (others are left out).
  void SetChannels(const std::vector<int>& channels);
  void SetAxis(archive::TrendAxis axis);
  // Reads the archive again (after an add); a zoomed view stays.
  void Refresh();
  // Writes the beacons in view to path; the text for the status line.
  QString ExportVisible(const QString& path);

  TrendChart* Chart() const { return m_chart; }
  const TrendSeries& Series() const { return m_series; }
  QString SummaryText(int slot) const;
  QString ReadoutText() const;
  QString HoverText(const TrendHover& hover) const;

 private:
  std::vector<int> ChosenChannels() const;
  void Reread(bool keepRange);
  void ShowSummaries();
  void OnExport();

  TrendsSeams m_seams;
  TrendSeries m_series;
  TrendChart* m_chart;
  std::array<QComboBox*, MaxTrendChannels> m_pickers{};
  QComboBox* m_axisPicker;
  std::array<QLabel*, MaxTrendChannels> m_summaries{};
  QLabel* m_readout;
  bool m_choosing = false;
};

}  // namespace qelta::ui
