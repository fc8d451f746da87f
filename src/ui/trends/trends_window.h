#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "archive/channel_trend.h"
#include "ui/common/elided_line_edit.h"
#include "ui/chart/chart_picture.h"
#include "ui/trends/archive_watch.h"
#include "ui/trends/trend_chart.h"
#include "ui/trends/trend_reader.h"
#include "ui/trends/trend_series.h"

class QComboBox;
class QHBoxLayout;
class QLabel;

namespace qelta::ui {

// Asks where to save a CSV; empty when cancelled.
using SaveCsvDialog = std::function<QString(QWidget* parent)>;
QString AskForCsvPath(QWidget* parent);

struct TrendsSeams {
  // Where the archive is: a file's path or a server's URI (shown without
  // its password).
  QString archivePath;
  SaveCsvDialog saveDialog = AskForCsvPath;
  PictureDialog savePictureDialog = AskForPicturePath;
  char decimalSeparator = '.';
  // How often the archive's files are looked at for another writer's adds.
  std::chrono::milliseconds watchInterval = ArchiveWatch::DefaultInterval;
  // Where the channels, axis and size chosen are kept between runs (empty:
  // the user's own settings); none: nowhere.
  std::optional<QString> settingsFile;
};

// View > Trends...: channels over the whole mission archive, up to four at
// once, each on its own y axis, with the minimum, maximum and mean of the
// range in view, a readout of the beacon under the mouse, and the range in
// view exported as CSV. The archive is read on a thread of its own; the
// window goes on showing what it has until the read is in.
class TrendsWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int FirstChannel = 17;

  explicit TrendsWindow(TrendsSeams seams, QWidget* parent = nullptr);
  ~TrendsWindow() override;

  // The channels charted, at most four (others are left out), once the
  // archive is read; the view then shows all of it.
  void SetChannels(const std::vector<int>& channels);
  void SetAxis(archive::TrendAxis axis);
  // Shows the archive at location (a path or a URI) from now on, read
  // afresh; the channels and the axis chosen stay.
  void SetArchivePath(const QString& location);
  const QString& ArchivePath() const { return m_seams.archivePath; }
  // Reads the archive again (after an add, by this program or another,
  // which the window notices by itself); a zoomed view stays. During a
  // live pass adds come every second: the reads are spaced so that they
  // take at most a fifth of the time, however large the archive.
  void Refresh();
  // A read is under way or waiting its turn (the chart shows the one before).
  bool Reading() const;
  // Reads of the archive started since the window was made.
  int Reads() const;
  // Writes the beacons in view to path; the text for the status line.
  QString ExportVisible(const QString& path);
  // Writes the chart as PNG or (path ending in .svg) SVG under its title
  // line; the text for the status line.
  QString SaveChart(const QString& path);
  // The channels with their units, the range in view and the archive.
  QString PictureTitle() const;

  TrendChart* Chart() const { return m_chart; }
  const TrendSeries& Series() const { return m_series; }
  QString SummaryText(int slot) const;
  QString ReadoutText() const;
  QString HoverText(const TrendHover& hover) const;
  // A value of channel with its unit, as the channel shows its values.
  QString ValueText(int channel, double value) const;
  // Where a beacon was first received: the station, where known, and file.
  QString SourceOf(std::uint32_t beacon) const;

 signals:
  // A read's series is on the chart.
  void shown();

 private:
  // Watches the archive for adds by anyone.
  void Watch();
  // The archive as the window names it.
  QString ArchiveName() const;
  std::vector<int> ChosenChannels() const;
  archive::TrendAxis ChosenAxis() const;
  void Reread(KeptView kept);
  void OnRead(const std::shared_ptr<TrendSeries>& series);
  void OnReadFailed(const QString& problem);
  // count: the text is the archive's count, the read under way or a read
  // that failed, which the next read replaces; a hover or an export's
  // outcome stays until the user does something else.
  void ShowInReadout(const QString& text, bool count);
  // The readout's line of how many beacons the archive holds.
  void ShowCount();
  void ShowSummaries();
  void OnExport();
  void AddPictureButtons(QHBoxLayout* row);
  void OnSavePicture(PictureFormat format);
  // What the last run chose, if the window keeps it.
  void Recall();
  void Remember() const;
  void hideEvent(QHideEvent* event) override;

  TrendsSeams m_seams;
  TrendSeries m_series;
  TrendChart* m_chart;
  std::array<QComboBox*, MaxTrendChannels> m_pickers{};
  QComboBox* m_axisPicker;
  std::array<QLabel*, MaxTrendChannels> m_summaries{};
  ElidedLineEdit* m_readout;
  TrendReader* m_reader;
  ArchiveWatch* m_watch;
  bool m_choosing = false;
  // What the next read to come in keeps of the view.
  KeptView m_keptAfterRead = KeptView::Nothing;
  bool m_firstRead = true;
  bool m_readoutIsCount = true;
  QTimer* m_refreshLater;
  QElapsedTimer m_sinceRead;  // since the last read was asked for
  qint64 m_lastReadMs = 0;    // how long it took to come in
};

}  // namespace qelta::ui
