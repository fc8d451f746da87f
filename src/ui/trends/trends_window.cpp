/*
 * Ties the pickers, the chart, the summaries and the readout line to a background reader of the
 * archive. A change of channels, a change of archive or a signal from the watch leads to Reread,
 * which sends one request; the answer comes back through OnRead, which replaces m_series and shows
 * it, or through OnReadFailed. A change of axis needs no read and is worked out from the table in
 * memory. The chart is handed the address of m_series, so whoever replaces or changes the series
 * calls Show afterwards. Readout texts carry a flag that says whether the beacon count may
 * overwrite them.
 */
#include "ui/trends/trends_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <utility>

#include "archive/open_archive.h"
#include "format/fixed_form.h"
#include "format/utc_time.h"
#include "format/value_forms.h"
#include "model/channel_catalogue.h"
#include "ui/common/archive_location.h"
#include "ui/common/qt_text.h"
#include "ui/trends/trend_export.h"
#include "ui/trends/trends_settings.h"

namespace qelta::ui {
namespace {

// Stored as the data of the "(none)" entry, and left out again by ChosenChannels.
constexpr int NoChannel = -1;

// Refreshes start at least this far apart, and at least this many times
// the last read's length.
constexpr qint64 MinRefreshGapMs = 1000;
// A last read of 100 ms gives a gap of 1000 ms, as 500 is below the minimum; one of 800 ms gives
// 4000 ms.
constexpr qint64 RefreshGapPerReadMs = 5;

// A band's time range, its end without the date where that is the day it
// began.
QString BandTimes(const TimeScale& scale, const series::PassBand& band) {
  if (scale.kind != TimeKind::Reception) return RangeText(scale, {band.firstX, band.lastX}, QStringLiteral("beacons"));
  const std::string from = UtcTime(std::llround(scale.ToMs(band.firstX)));
  std::string to = UtcTime(std::llround(scale.ToMs(band.lastX)));
  // The prefix compared is 11 characters long, date and "T" together, so the end keeps its time
  // only. Were there no "T", npos + 1 would wrap to 0 and nothing would be erased.
  const std::size_t date = from.find('T') + 1;  // "YYYY-MM-DDT"
  if (to.compare(0, date, from, 0, date) == 0) to.erase(0, date);
  return QString::fromStdString(from + " to " + to);
}

QString ChannelName(int channel) {
  return QStringLiteral("%1 %2").arg(channel).arg(
      QString::fromUtf8(Channel(channel).label.Name.data(), static_cast<qsizetype>(Channel(channel).label.Name.size()))
          .trimmed());
}

QComboBox* ChannelPicker(int slot, QWidget* parent) {
  auto* picker = new QComboBox(parent);
  picker->setObjectName(QStringLiteral("TrendChannel%1").arg(slot + 1));
  // As wide as the window lets it be, never wider for a long name.
  picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  picker->setMinimumContentsLength(12);
  // The first picker has no empty entry, so one channel at least stays chosen. In the others this
  // entry shifts the list by one, which is why channels are looked up with findData and not by
  // index.
  if (slot > 0) picker->addItem(QStringLiteral("(none)"), NoChannel);
  for (int channel = 0; channel < static_cast<int>(ChannelCount); ++channel) {
    picker->addItem(ChannelName(channel), channel);
  }
  return picker;
}

}  // namespace

// Returns an empty string when the dialog is cancelled, which OnExport takes as "do nothing".
QString AskForCsvPath(QWidget* parent) {
  return QFileDialog::getSaveFileName(parent, QStringLiteral("Export visible range as CSV"), QString(),
                                      QStringLiteral("CSV files (*.csv);;All files (*)"));
}

TrendsWindow::TrendsWindow(TrendsSeams seams, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_seams(std::move(seams)),
      m_chart(new TrendChart(this)),
      m_axisPicker(new QComboBox(this)),
      m_readout(new ElidedLineEdit(this)),
      m_reader(new TrendReader(this)),
      m_watch(nullptr),
      m_refreshLater(new QTimer(this)) {
  m_refreshLater->setSingleShot(true);
  // The watch must exist before the first Reread at the end of the constructor, which calls Mark
  // on it.
  Watch();
  connect(m_refreshLater, &QTimer::timeout, this, [this] { Reread(KeptView::TimeAndValues); });
  setObjectName(QStringLiteral("TrendsWindow"));
  setWindowTitle(QStringLiteral("Trends"));
  auto* top = new QHBoxLayout;
  for (int slot = 0; slot < MaxTrendChannels; ++slot) {
    m_pickers[static_cast<std::size_t>(slot)] = ChannelPicker(slot, this);
    top->addWidget(m_pickers[static_cast<std::size_t>(slot)]);
  }
  m_axisPicker->setObjectName(QStringLiteral("TrendAxis"));
  m_axisPicker->addItem(QStringLiteral("Reception time (UTC)"), static_cast<int>(archive::TrendAxis::ReceptionTime));
  m_axisPicker->addItem(QStringLiteral("Satellite time"), static_cast<int>(archive::TrendAxis::SatelliteTime));
  m_axisPicker->addItem(QStringLiteral("Archive order"), static_cast<int>(archive::TrendAxis::ArchiveOrder));
  // The axis and the buttons on a row of their own, so that the window can
  // be made narrow.
  auto* controls = new QHBoxLayout;
  controls->addWidget(m_axisPicker);
  auto* reset = new QPushButton(QStringLiteral("Reset Zoom"), this);
  reset->setObjectName(QStringLiteral("TrendResetZoom"));
  auto* exportButton = new QPushButton(QStringLiteral("Export visible range as CSV..."), this);
  exportButton->setObjectName(QStringLiteral("TrendExport"));
  controls->addWidget(reset);
  controls->addWidget(exportButton);
  controls->addStretch();
  auto* pictures = new QHBoxLayout;
  AddPictureButtons(pictures);
  pictures->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(controls);
  layout->addLayout(pictures);
  layout->addWidget(m_chart, 1);
  for (int slot = 0; slot < MaxTrendChannels; ++slot) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("TrendSummary%1").arg(slot + 1));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long line is cut, the window stays
    m_summaries[static_cast<std::size_t>(slot)] = label;
    layout->addWidget(label);
  }
  m_readout->setObjectName(QStringLiteral("TrendReadout"));
  // A line of the window, not a field: its middle left out when too long
  // (a log's name stays in view), the whole text there to select.
  m_readout->setReadOnly(true);
  m_readout->setFrame(false);
  QPalette plain = m_readout->palette();
  plain.setColor(QPalette::Base, plain.color(QPalette::Window));
  m_readout->setPalette(plain);
  m_readout->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(m_readout);
  resize(1000, 640);

  // The default comes first, so that Recall can replace it. Both run before the pickers are
  // connected: restoring the stored choice neither saves it again nor starts a read for each
  // picker.
  m_pickers[0]->setCurrentIndex(m_pickers[0]->findData(FirstChannel));
  Recall();
  for (QComboBox* picker : m_pickers) {
    connect(picker, &QComboBox::currentIndexChanged, this, [this] {
      // SetChannels changes several pickers in a row and does the saving and the reading itself,
      // once, at its end.
      if (m_choosing) return;
      Remember();
      Reread(KeptView::Time);
    });
  }
  connect(m_axisPicker, &QComboBox::currentIndexChanged, this, [this] {
    Remember();
    // The table in memory serves every axis, so only x, order and breaks are worked out again. The
    // view is not kept, because a range in days means nothing as a range of beacon numbers.
    m_series.SetAxis(ChosenAxis());
    m_chart->Show(&m_series, KeptView::Nothing);
  });
  connect(reset, &QPushButton::clicked, m_chart, &TrendChart::ResetZoom);
  connect(exportButton, &QPushButton::clicked, this, &TrendsWindow::OnExport);
  connect(m_chart, &TrendChart::rangeChanged, this, [this] {
    ShowSummaries();
    // What the mouse was over may be out of view now.
    if (!m_readoutIsCount) ShowCount();
  });
  connect(m_chart, &TrendChart::hovered, this, [this](std::optional<TrendHover> hover) {
    // When the mouse leaves the data the hover is empty and the last text stays, so it can still
    // be selected and copied.
    if (hover) ShowInReadout(HoverText(*hover), false);
  });
  connect(m_reader, &TrendReader::seriesRead, this, &TrendsWindow::OnRead);
  connect(m_reader, &TrendReader::failed, this, &TrendsWindow::OnReadFailed);
  // Empty until the first read: an axis with nothing to read off it.
  m_series.SetAxis(ChosenAxis());
  m_chart->Show(&m_series, KeptView::Nothing);
  Reread(KeptView::Nothing);
}

// The pickers are child widgets, destroyed after this body by the base class, so their choice can
// still be read here.
TrendsWindow::~TrendsWindow() { Remember(); }

void TrendsWindow::Recall() {
  if (!m_seams.settingsFile) return;
  const TrendsChoice choice = LoadTrendsChoice(*m_seams.settingsFile);
  if (!choice.channels.empty()) {
    for (int slot = 0; slot < MaxTrendChannels; ++slot) {
      const std::size_t i = static_cast<std::size_t>(slot);
      // Slots past the end of the stored list are set to "(none)": a stored {5} leaves channel 5
      // in the first picker and clears the other three. A channel that a picker does not offer is
      // skipped and that picker keeps its entry.
      const int channel = i < choice.channels.size() ? choice.channels[i] : NoChannel;
      QComboBox* picker = m_pickers[i];
      if (const int index = picker->findData(channel); index >= 0) picker->setCurrentIndex(index);
    }
  }
  // During construction the axis picker is not connected yet, so this only moves the picker; the
  // constructor puts the series on that axis later.
  if (choice.axis) SetAxis(*choice.axis);
  if (choice.size.isValid()) resize(choice.size);
}

void TrendsWindow::Remember() const {
  if (m_seams.settingsFile) SaveTrendsChoice(*m_seams.settingsFile, {ChosenChannels(), ChosenAxis(), size()});
}

void TrendsWindow::hideEvent(QHideEvent* event) {
  // Closing a window hides it, so the choice is stored then even if the object lives on.
  Remember();
  QWidget::hideEvent(event);
}

void TrendsWindow::SetChannels(const std::vector<int>& channels) {
  // Holds back the pickers' handler, so that up to four changes cost one save and one read. With
  // an empty list the first picker keeps its channel, since it has no "(none)" to find.
  m_choosing = true;
  for (int slot = 0; slot < MaxTrendChannels; ++slot) {
    const int channel = slot < static_cast<int>(channels.size()) ? channels[static_cast<std::size_t>(slot)] : NoChannel;
    QComboBox* picker = m_pickers[static_cast<std::size_t>(slot)];
    const int index = picker->findData(channel);
    if (index >= 0) picker->setCurrentIndex(index);
  }
  m_choosing = false;
  Remember();
  Reread(KeptView::Time);
}

void TrendsWindow::SetAxis(archive::TrendAxis axis) {
  // Once the constructor has connected the picker, its handler does the rest: it saves the choice
  // and redraws. Setting the axis already chosen emits no signal and so does nothing.
  m_axisPicker->setCurrentIndex(m_axisPicker->findData(static_cast<int>(axis)));
}

// Empty pickers are left out, so places in the result need not match the pickers: channels 5, none
// and 7 give {5, 7}, and 7 becomes slot 1 of the series. Summaries and hover texts go by the
// series' slots for that reason.
std::vector<int> TrendsWindow::ChosenChannels() const {
  std::vector<int> channels;
  for (const QComboBox* picker : m_pickers) {
    const int channel = picker->currentData().toInt();
    if (channel != NoChannel) channels.push_back(channel);
  }
  return channels;
}

archive::TrendAxis TrendsWindow::ChosenAxis() const {
  return static_cast<archive::TrendAxis>(m_axisPicker->currentData().toInt());
}

void TrendsWindow::Watch() {
  // Deleting the old watch also drops its connection, so changes to the archive before no longer
  // cause a refresh. On the first call the pointer is null and delete does nothing.
  delete m_watch;
  m_watch = new ArchiveWatch(m_seams.archivePath, m_seams.watchInterval, this);
  connect(m_watch, &ArchiveWatch::changed, this, &TrendsWindow::Refresh);
}

void TrendsWindow::SetArchivePath(const QString& location) {
  if (location == m_seams.archivePath) return;
  m_seams.archivePath = location;
  // Has to come after the path is set, which the new watch is built from, and before Reread, which
  // marks the watch.
  Watch();
  // Nothing of the archive before stays on view, even should the new one
  // not be read.
  m_series = TrendSeries();
  m_chart->Show(&m_series, KeptView::Nothing);
  ShowSummaries();
  // Another archive: its first read may put it on satellite time again.
  m_firstRead = true;
  Reread(KeptView::Nothing);
}

QString TrendsWindow::ArchiveName() const { return ShownLocation(m_seams.archivePath); }

void TrendsWindow::Refresh() {
  // A refresh already waiting will read whatever has been added by then, so further changes need
  // no timer of their own.
  if (m_refreshLater->isActive()) return;
  const qint64 gap = std::max(MinRefreshGapMs, RefreshGapPerReadMs * m_lastReadMs);
  // The gap counts from when the last read was asked for. After a read of 800 ms the gap is 4000
  // ms, so a change noticed at 1500 ms waits another 2500 ms.
  const qint64 wait = m_sinceRead.isValid() ? gap - m_sinceRead.elapsed() : 0;
  if (wait <= 0) {
    Reread(KeptView::TimeAndValues);
  } else {
    m_refreshLater->start(static_cast<int>(wait));
  }
}

// A refresh still waiting for its timer counts as reading, though the reader is idle meanwhile.
bool TrendsWindow::Reading() const { return m_reader->Busy() || m_refreshLater->isActive(); }

int TrendsWindow::Reads() const { return m_reader->Reads(); }

void TrendsWindow::Reread(KeptView kept) {
  // Until a read comes in, the least kept of those asked for holds.
  m_keptAfterRead = std::min(m_keptAfterRead, kept);
  m_refreshLater->stop();  // this read brings what it would
  // Restarted by each request, so OnRead measures from the newest one, including any time it
  // waited behind a read under way.
  m_sinceRead.start();
  m_watch->Mark();
  // m_firstRead is cleared in OnRead only, so if the first read fails the next one may still fall
  // back to satellite time.
  m_reader->Read({m_seams.archivePath, ChosenChannels(), ChosenAxis(), m_firstRead});
  // A refresh following the archive leaves the readout alone until its
  // count comes in.
  if (kept != KeptView::TimeAndValues) {
    ShowInReadout(QStringLiteral("reading the archive '%1' ...").arg(ArchiveName()), true);
  }
}

void TrendsWindow::OnRead(const std::shared_ptr<TrendSeries>& series) {
  m_lastReadMs = m_sinceRead.elapsed();
  // TimeAndValues is put back because it is the neutral start for the minimum taken in Reread: any
  // request that keeps less will lower it.
  const KeptView kept = std::exchange(m_keptAfterRead, KeptView::TimeAndValues);
  m_series = std::move(*series);
  // Logs without reception times place nothing on that axis: the first
  // read put them on satellite time instead, and the picker says so.
  if (std::exchange(m_firstRead, false) && ChosenAxis() == archive::TrendAxis::ReceptionTime &&
      m_series.Axis() == archive::TrendAxis::SatelliteTime) {
    const QSignalBlocker quiet(m_axisPicker);  // shown once, below
    SetAxis(archive::TrendAxis::SatelliteTime);
  }
  // The axis may have changed while the read ran.
  if (m_series.Axis() != ChosenAxis()) m_series.SetAxis(ChosenAxis());
  // With no beacon on the axis there is nothing for a kept range to refer to, so the view starts
  // afresh.
  m_chart->Show(&m_series, m_series.Placed() > 0 ? kept : KeptView::Nothing);
  // The "reading" line is replaced by the count here, while a hover text stays put through a
  // refresh.
  if (m_readoutIsCount) ShowCount();
  emit shown();
}

// Counts the whole table, including beacons out of view and those with no place on the current
// axis.
void TrendsWindow::ShowCount() {
  ShowInReadout(QStringLiteral("%1 beacons in the archive '%2'").arg(m_series.Table().Size()).arg(ArchiveName()), true);
}

void TrendsWindow::ShowInReadout(const QString& text, bool count) {
  m_readout->setText(text);
  // Setting the text leaves the cursor at its end, which would scroll a long line away from its
  // beginning.
  m_readout->setCursorPosition(0);
  m_readoutIsCount = count;
}

// The series and the chart are left as they were, so after a failed refresh the last good data
// stays in view. The text is flagged as a count, so the next read that succeeds replaces it.
void TrendsWindow::OnReadFailed(const QString& problem) {
  QString reason = WithoutPasswordsOf(m_seams.archivePath, problem);
  // The line names the archive already; the reason need not again.
  for (const QString& named : {QStringLiteral("'%1': ").arg(ArchiveName()), ArchiveName() + QStringLiteral(": ")}) {
    if (reason.startsWith(named)) {
      reason.remove(0, named.size());
      break;
    }
  }
  ShowInReadout(QStringLiteral("cannot read the archive '%1': %2").arg(ArchiveName(), reason), true);
}

QString TrendsWindow::SummaryText(int slot) const {
  // Fewer channels than labels may be chosen; the labels left over get an empty text and are
  // hidden by ShowSummaries.
  if (slot >= m_series.Slots()) return {};
  const series::RangeSummary summary = m_series.Summary(slot, m_chart->VisibleX());
  const QString name = ChannelName(m_series.ChannelOf(slot));
  if (summary.count == 0) return QStringLiteral("%1: no beacons in view").arg(name);
  const char separator = m_seams.decimalSeparator;
  return QStringLiteral("%1: minimum %2, maximum %3, mean %4 (%5 beacons in view)")
      .arg(name, QString::fromStdString(FixedForm(summary.minY, separator)),
           QString::fromStdString(FixedForm(summary.maxY, separator)),
           QString::fromStdString(FixedForm(summary.meanY, separator)))
      .arg(summary.count);
}

// Called when the chart's range changes and when the archive is replaced, since the figures cover
// only the beacons in view.
void TrendsWindow::ShowSummaries() {
  for (int slot = 0; slot < MaxTrendChannels; ++slot) {
    QLabel* label = m_summaries[static_cast<std::size_t>(slot)];
    label->setText(SummaryText(slot));
    label->setVisible(slot < m_series.Slots());
  }
}

QString TrendsWindow::ReadoutText() const { return m_readout->text(); }

QString TrendsWindow::ValueText(int channel, double value) const {
  QString text = QString::fromStdString(DisplayText(value, Channel(channel).display, m_seams.decimalSeparator));
  const QString unit = ToQString(Channel(channel).label.Unit).trimmed();
  if (!unit.isEmpty()) text += QLatin1Char(' ') + unit;
  return text;
}

// Where the beacon was first received: the station where the archive
// knows it, and the file by its name (the readout is one line).
QString TrendsWindow::SourceOf(std::uint32_t beacon) const {
  const archive::TrendTable& table = m_series.Table();
  // A negative log number turns into a huge unsigned one, so the single comparison below catches
  // it together with numbers past the end.
  const auto logId = static_cast<std::size_t>(table.logId[beacon]);
  if (logId >= table.logPaths.size()) return QStringLiteral("an unknown file");
  const QString file = QFileInfo(QString::fromStdString(table.logPaths[logId])).fileName();
  // The list of stations may be shorter than that of paths, so it has a bound check of its own.
  if (logId >= table.logStations.size() || table.logStations[logId].empty()) return file;
  return QStringLiteral("station %1 (%2)").arg(QString::fromStdString(table.logStations[logId]), file);
}

QString TrendsWindow::HoverText(const TrendHover& hover) const {
  const archive::TrendTable& table = m_series.Table();
  const int channel = m_series.ChannelOf(hover.slot);
  const QString name = ChannelName(channel);
  // A band stands for many beacons, so its text gives the spread of values and times; hover.beacon
  // then serves only to name a source file.
  if (hover.band) {
    const series::PassBand& band = *hover.band;
    return QStringLiteral("%1: min %2, mean %3, max %4 over %5 beacons in %6, %7, first archived from %8")
        .arg(name, ValueText(channel, band.minY), ValueText(channel, band.meanY), ValueText(channel, band.maxY))
        .arg(band.count)
        .arg(band.passes == 1 ? QStringLiteral("1 pass") : QStringLiteral("%1 passes").arg(band.passes))
        .arg(BandTimes(m_series.Scale(), band), SourceOf(hover.beacon));
  }
  const std::int64_t ms = table.receivedMs[hover.beacon];
  // The file the beacon was first archived from: its earliest reception
  // time may have come from another file since.
  return QStringLiteral("%1 = %2, received %3, first archived from %4, beacon %5 of the archive")
      .arg(name, ValueText(channel, m_series.Values(hover.slot)[hover.beacon]),
           ms == archive::NoTime ? QStringLiteral("(unknown)") : QString::fromStdString(UtcTime(ms)),
           SourceOf(hover.beacon))
      .arg(table.order[hover.beacon]);
}

// Collects the archive's numbers for the beacons in view, then opens the archive again to write
// them, on the calling thread. Success and failure both come back as a line for the readout, with
// passwords removed from the error's text.
QString TrendsWindow::ExportVisible(const QString& path) {
  std::vector<std::int64_t> ids;
  for (const std::uint32_t beacon : m_series.BeaconsIn(m_chart->VisibleX())) {
    ids.push_back(m_series.Table().order[beacon]);
  }
  try {
    archive::Archive archive =
        archive::OpenArchive(ToLocationString(m_seams.archivePath), archive::ArchiveAccess::Read);
    WriteTrendCsv(archive, ids, path.toStdString(), m_seams.decimalSeparator);
  } catch (const std::exception& e) {
    return QStringLiteral("cannot export to '%1': %2")
        .arg(path, WithoutPasswordsOf(m_seams.archivePath, QString::fromStdString(e.what())));
  }
  return QStringLiteral("%1 beacons written to '%2'").arg(ids.size()).arg(path);
}

void TrendsWindow::OnExport() {
  const QString path = m_seams.saveDialog(this);
  // Not flagged as a count, so a refresh that comes in later leaves the outcome on view.
  if (!path.isEmpty()) ShowInReadout(ExportVisible(path), false);
}

void TrendsWindow::AddPictureButtons(QHBoxLayout* row) {
  for (const PictureFormat format : {PictureFormat::Png, PictureFormat::Svg}) {
    const bool png = format == PictureFormat::Png;
    auto* button = new QPushButton(png ? QStringLiteral("Save chart as PNG...") : QStringLiteral("SVG..."), this);
    button->setObjectName(png ? QStringLiteral("TrendSavePng") : QStringLiteral("TrendSaveSvg"));
    // The format is captured by value because the loop variable is gone by the time the button is
    // clicked.
    connect(button, &QPushButton::clicked, this, [this, format] { OnSavePicture(format); });
    row->addWidget(button);
  }
}

void TrendsWindow::OnSavePicture(PictureFormat format) {
  QStringList channels;
  for (int slot = 0; slot < m_series.Slots(); ++slot)
    channels << ToQString(Channel(m_series.ChannelOf(slot)).label.Name);
  const QString path = m_seams.savePictureDialog(
      this, SuggestedPicturePath({}, QStringList{QStringLiteral("trends")} + channels, format));
  // The suffix is settled before saving, as SaveChart is given only the path and not the format.
  if (!path.isEmpty()) ShowInReadout(SaveChart(WithSuffix(path, format)), false);
}

QString TrendsWindow::SaveChart(const QString& path) { return SaveChartPicture(m_chart, PictureTitle(), path); }

// Builds the heading from what is charted now: the channels with their units, the visible range
// and the archive's name, divided by bars, as in "5 Name [unit], 7 Name | range | archive".
QString TrendsWindow::PictureTitle() const {
  QStringList channels;
  for (int slot = 0; slot < m_series.Slots(); ++slot) {
    const ChannelLabel& label = Channel(m_series.ChannelOf(slot)).label;
    QString text = QStringLiteral("%1 %2").arg(m_series.ChannelOf(slot)).arg(ToQString(label.Name).trimmed());
    const QString unit = ToQString(label.Unit).trimmed();
    if (!unit.isEmpty()) text += QStringLiteral(" [%1]").arg(unit);
    channels << text;
  }
  return QStringList{channels.join(QStringLiteral(", ")),
                     RangeText(m_series.Scale(), m_chart->VisibleX(), QStringLiteral("beacons")), ArchiveName()}
      .join(QStringLiteral(" | "));
}

}  // namespace qelta::ui
