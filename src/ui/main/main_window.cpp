/*
 * Runs the main window: it opens logs, shows the record at the selector's position and charts one
 * channel over all records. A log goes from OpenPath to LoadFile, which reads it with events
 * processed in between, and then through ShowRecords into m_store, from which the board, the chart
 * and the time axis are filled. Since events run during a load, commands can arrive in the middle
 * of it: m_loading holds most of them back, while Exit and Escape only set flags that the load's
 * hook turns into exceptions.
 */
#include "ui/main/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <cmath>

#include "format/value_forms.h"
#include "ui/panels/channel_board.h"
#include "ui/chart/channel_chart.h"
#include "ui/panels/frame_selector.h"
#include "ui/info/info_window.h"
#include "ui/main/load_command.h"
#include "ui/main/load_findings.h"
#include "ui/panels/sat_time_box.h"
#include "ui/panels/satellite_picture.h"
#include "ui/main/tlm_command.h"
#include "ui/main/window_keys.h"
#include "ui/archive/archive_controller.h"
#include "ui/live/live_controller.h"
#include "ui/live/reception_label.h"
#include "ui/trends/trends_window.h"

namespace qelta::ui {
namespace {

// Thrown from the load's frame hook when Exit was chosen during the load.
struct LoadAborted {};
// Thrown from the load's frame hook when Escape cancelled the load.
struct LoadCancelled {};

constexpr double SecondsPerDay = 86400;
constexpr double MsPerHour = 3600000;
// The progress text is written at most this often.
constexpr qint64 ProgressEveryMs = 100;

QString DroppedLogPath(const QMimeData* mime) {
  // Only a single local file counts as a log. Several files, a web address or a plain text give an
  // empty path, which the drop handlers take as a refusal.
  if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1) return {};
  const QUrl& url = mime->urls().front();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

std::optional<int> AskForFrameNumber(QWidget* parent, int current, int count) {
  bool ok = false;
  const int number = QInputDialog::getInt(parent, QStringLiteral("Go to Frame"),
                                          QStringLiteral("Frame (1 to %1):").arg(count), current, 1, count, 1, &ok);
  if (!ok) return std::nullopt;
  return number;
}

// Open, Write TLM File and the selector rest while a load runs: a second
// load inside the first would mix both.
class MainWindow::BusyScope {
 public:
  explicit BusyScope(MainWindow& window) : m_window(window) { m_window.SetBusy(true); }
  // The destructor also runs on the early returns of LoadFile, so the commands and the cursor come
  // back however the load ends.
  ~BusyScope() { m_window.SetBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  MainWindow& m_window;
};

MainWindow::MainWindow(WindowSeams seams)
    : m_seams(std::move(seams)),
      m_scale(TwipScale::ForScreen()),
      m_area(BuildClientArea(m_scale)),
      m_findings(new LoadFindings(m_seams.decimalSeparator, this)),
      m_recent(m_seams.settingsFile),
      m_live(new LiveController(m_seams.decimalSeparator, this)),
      m_archive(new ArchiveController(m_seams.archivePath, m_seams.settingsFile, this)) {
  // Exit calls this without a check, so it must never be empty.
  if (!m_seams.quit) m_seams.quit = [] { QCoreApplication::exit(0); };
  setWindowTitle(ToQString(ProgramTitle));
  setWindowIcon(SatelliteIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setCentralWidget(m_area.widget);
  m_received = new ReceptionLabel(m_scale, m_area.widget);
  m_actions = BuildMenus(menuBar());
  BuildViewMenu(menuBar(), m_actions);
  BuildArchiveMenu(menuBar(), m_actions);
  BuildStationMenu(menuBar(), m_actions);
  BuildFrameKeys(this, m_actions);
  // The window takes the size its layout asks for and the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  setAcceptDrops(true);

  connect(m_actions.open, &QAction::triggered, this, &MainWindow::OnOpen);
  connect(m_actions.exit, &QAction::triggered, this, &MainWindow::Exit);
  connect(m_actions.writeTlm, &QAction::triggered, this, &MainWindow::OnWriteTlm);
  connect(m_actions.info, &QAction::triggered, this, &MainWindow::OnInfo);
  connect(m_area.selector, &FrameSelector::positionChanged, this, &MainWindow::OnPositionChanged);
  connect(m_area.board, &ChannelBoard::channelClicked, this, &MainWindow::OnChannelClicked);
  connect(m_actions.frames, &QAction::triggered, m_findings, &LoadFindings::ShowFrames);
  connect(m_actions.statistics, &QAction::triggered, m_findings, &LoadFindings::ShowStatistics);
  connect(m_findings, &LoadFindings::recordRequested, m_area.selector, &FrameSelector::MoveTo);
  // The menus and keys have to exist by now, as ConnectKeys connects their actions and reads their
  // shortcuts.
  ConnectKeys();
  WireLive();
  WireArchive();
  WireStation();
  FillRecentMenu();
  InitChannelTable();
}

void MainWindow::ConnectKeys() {
  connect(m_actions.reload, &QAction::triggered, this, &MainWindow::OnReload);
  connect(m_actions.goToFrame, &QAction::triggered, this, &MainWindow::OnGoToFrame);
  connect(m_actions.copyFrame, &QAction::triggered, this, &MainWindow::OnCopyFrame);
  connect(m_actions.nextFrame, &QAction::triggered, this, [this] { StepFrame(1); });
  connect(m_actions.previousFrame, &QAction::triggered, this, [this] { StepFrame(-1); });
  connect(m_actions.firstFrame, &QAction::triggered, this, [this] { m_area.selector->MoveTo(1); });
  connect(m_actions.lastFrame, &QAction::triggered, this,
          [this] { m_area.selector->MoveTo(m_area.selector->Count()); });
  // Outside a load this stores false, so no stray request waits for the next one.
  connect(m_actions.cancelLoad, &QAction::triggered, this, [this] { m_cancelRequested = m_loading; });
  for (QAction* choice : {m_actions.xAxisRecord, m_actions.xAxisSatTime, m_actions.xAxisReception}) {
    connect(choice, &QAction::triggered, this, &MainWindow::OnXAxisChosen);
  }
  connect(m_area.chart, &ChannelChart::recordClicked, this,
          [this](std::size_t record) { m_area.selector->MoveTo(static_cast<int>(record)); });
  connect(m_area.chart, &ChannelChart::saved, this, &MainWindow::SetStatus);
  if (m_seams.savePngDialog) m_area.chart->SetSavePngDialog(m_seams.savePngDialog);
  // The chart asks for a time when it needs one, so it reads the records in the store at that
  // moment.
  m_area.chart->SetReceptionTimes([this](std::size_t record) { return m_store.ReceivedMs(record); });
  // The boxes would keep these keys to themselves.
  auto* filter = new WindowKeyFilter(
      {m_actions.nextFrame->shortcut(), m_actions.previousFrame->shortcut(), m_actions.firstFrame->shortcut(),
       m_actions.lastFrame->shortcut(), m_actions.goToFrame->shortcut(), m_actions.reload->shortcut()},
      this);
  // This reaches the line edits that exist now. A box added to the client area later needs the
  // filter installed on its own.
  for (QLineEdit* box : m_area.widget->findChildren<QLineEdit*>()) box->installEventFilter(filter);
}

void MainWindow::StepFrame(int delta) {
  if (m_area.selector->Count() > 0) m_area.selector->MoveTo(m_area.selector->Position() + delta);
}

void MainWindow::OnGoToFrame() {
  const int count = m_area.selector->Count();
  if (m_loading || count == 0) return;
  const std::optional<int> number = m_seams.frameDialog(this, m_area.selector->Position(), count);
  if (number.has_value()) m_area.selector->MoveTo(*number);
}

void MainWindow::OnCopyFrame() {
  // The text comes from the boxes as they stand, with whatever the user typed over them.
  if (m_loading || m_area.selector->Count() == 0) return;
  // The snapshot's bytes are Latin-1; the clipboard takes the same characters.
  QApplication::clipboard()->setText(QString::fromLatin1(BuildTlmText(TakeSnapshot())));
}

void MainWindow::OnReload() {
  if (m_loading || m_logPath.isEmpty()) return;
  // The argument is m_logPath itself, so OpenPath's assignment changes nothing and a reload that
  // fails keeps the same name.
  OpenPath(m_logPath);
}

void MainWindow::FillRecentMenu() {
  m_actions.recent->clear();
  const QStringList logs = m_recent.List();
  for (const QString& path : logs) {
    QAction* item = m_actions.recent->addAction(path);
    connect(item, &QAction::triggered, this, [this, path] { OpenPath(path); });
  }
  m_actions.recent->setEnabled(!logs.isEmpty() && !m_loading);
}

MainWindow::~MainWindow() = default;

void MainWindow::OnOpen() {
  if (m_loading) return;
  OpenPath(m_seams.openDialog(this, m_recent.LastFolder()));
}

void MainWindow::OpenPath(const QString& path) {
  if (m_loading) return;
  // A cancelled dialog during a pass leaves it listening and recording:
  // only a log opened ends it.
  if (path.isEmpty() && IsLive()) return;
  // An empty path gets here when no pass is live. It clears the log's name, the status line and
  // the first values, but the records in m_store stay.
  StopLive();
  if (!path.isEmpty()) m_live->SetLastLogFolder(QFileInfo(path).absolutePath());
  // LoadFile puts this back when the new log cannot be loaded, so that the name again fits the
  // records still in the store.
  const QString previousPath = m_logPath;
  m_logPath = path;
  InitChannelTable();
  SetStatus(path);
  if (!path.isEmpty()) LoadFile(path, previousPath);
}

void MainWindow::InitChannelTable() {
  m_area.board->FillCaptions();
  // Both ends of the range are included: this empties channels 0, 1 and 2, and the others keep
  // their texts until a record is shown.
  m_area.board->ClearValues(0, 2);
}

void MainWindow::LoadFile(const QString& path, const QString& previousPath) {
  LoadOutcome outcome;
  bool cancelled = false;
  {
    // The scope ends with the inner block, so the commands work again before the outcome is
    // reported below.
    const BusyScope busy(*this);
    EventYield yield(m_seams.yieldInterval);
    LoadProgress progress;
    QElapsedTimer sinceStart, sinceShown;
    sinceStart.start();
    try {
      yield.ProcessNow();  // the path and the wait cursor on view before reading
      outcome = RunLoad(
          path, m_seams.decimalSeparator,
          [&] {
            // This may process events, and those set the two flags, so the flags are tested right
            // after it. Exit is tested first and wins if both were chosen.
            yield.AfterFrame();
            if (m_exitRequested) throw LoadAborted{};
            if (m_cancelRequested) throw LoadCancelled{};
            // Loads shorter than progressDelay show no progress at all. After that the first text
            // comes at once, because sinceShown is not yet valid, and further ones at least 100 ms
            // apart.
            if (sinceStart.elapsed() >= m_seams.progressDelay.count() &&
                (!sinceShown.isValid() || sinceShown.elapsed() >= ProgressEveryMs)) {
              ShowProgress(progress);
              sinceShown.start();
            }
          },
          &progress);
    } catch (const LoadAborted&) {
      // Exit has already closed the windows, so nothing more is shown.
      return;
    } catch (const LoadCancelled&) {
      cancelled = true;
      // RunLoad threw before its result was assigned, so outcome holds no records and the store
      // was not touched.
      outcome.loaded = false;
      outcome.message = QStringLiteral("loading '%1' cancelled").arg(path);
    } catch (const std::exception& e) {
      outcome.loaded = false;
      outcome.message = QStringLiteral("cannot load '%1': %2").arg(path, QString::fromStdString(e.what()));
    }
    // Exit may also have come in the first ProcessNow. If the log then failed before the hook ran,
    // no LoadAborted was thrown.
    if (m_exitRequested) return;
    if (outcome.loaded) {
      // The records are moved out here, so nothing after this may read outcome.records. Update
      // needs only the frames, report and statistics.
      ShowRecords(std::move(outcome.records));
      m_findings->Update(outcome, path);
      // Charting a long log takes a while of its own: let the window answer
      // in between, while commands still wait.
      yield.ProcessNow();
      if (m_exitRequested) return;
    }
  }
  if (!outcome.loaded) {
    // The records on view still belong to the earlier log.
    m_logPath = previousPath;
    SetStatus(outcome.message);
    // OpenPath has already emptied the first values, so the record on view is written into the
    // board again.
    if (m_store.TlmCount() > 0) ShowRecordAt(m_area.selector->Position());
    if (cancelled) m_area.board->Highlight(m_chartChannel);
    return;
  }
  // Failed and cancelled loads returned above, so only logs read to their end enter the recent
  // list and the archive.
  m_recent.Add(path);
  FillRecentMenu();
  m_area.board->Select(ChannelAfterLoad);
  // The progress gives way to the path again.
  SetStatus(outcome.message.isEmpty() ? path : outcome.message);
  m_archive->AddLog(path);
}

void MainWindow::ShowRecords(RecordStore records) {
  // The earlier records end up in the parameter and are freed when it goes out of scope.
  m_store.Swap(records);
  const bool times = m_store.HasReceptionTimes();
  m_actions.xAxisReception->setEnabled(times);
  // A log without times cannot keep the reception axis. setChecked does not emit triggered, so
  // OnXAxisChosen does not run, and the placement is set below, after the choice is settled.
  if (!times && m_actions.xAxisReception->isChecked()) m_actions.xAxisRecord->setChecked(true);
  m_area.chart->SetPlacement(Placement());
  ShowLoadedRecord();
}

void MainWindow::ShowProgress(const LoadProgress& progress) {
  // Whole percent, rounded down: 1 of 3 bytes gives 33. An empty log gives 0 instead of a division
  // by zero.
  const std::uint64_t percent = progress.logSize > 0 ? progress.bytesRead * 100 / progress.logSize : 0;
  // Short enough for the status line; the path was on view before.
  SetStatus(QStringLiteral("reading: %1 of %2 bytes (%3 %), Esc cancels")
                .arg(progress.bytesRead)
                .arg(progress.logSize)
                .arg(percent));
}

XPlacement MainWindow::Placement() const {
  // Left as it is, with no positions, this stands for the axis by record number.
  XPlacement placement;
  const std::size_t count = m_store.TlmCount();
  if (m_actions.xAxisSatTime->isChecked()) {
    placement.scale = {TimeKind::Satellite, 0, SecondsPerDay * 1000};
    placement.xs.reserve(count);
    // Value[3] is the satellite time in seconds, so 129600 lands at 1.5 days.
    for (const TelemetryRecord& record : m_store.Records()) placement.xs.push_back(record.Value[3] / SecondsPerDay);
  } else if (m_actions.xAxisReception->isChecked() && m_store.HasReceptionTimes()) {
    std::optional<std::int64_t> first;
    // The first record may have no time, so the search goes on to the first that has one.
    // HasReceptionTimes was asked above because *first needs a value.
    for (std::size_t n = 1; n <= count && !first; ++n) first = m_store.ReceivedMs(n);
    const QDate day = QDateTime::fromMSecsSinceEpoch(*first, Qt::UTC).date();
    // Hours count from midnight UTC of the first dated record's day. With a first time of 90000000
    // ms the day starts at 86400000, and the record lands at 3600000 / 3600000 = 1 hour. Later
    // days go on past 24.
    const double dayStartMs = static_cast<double>(QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    placement.scale = {TimeKind::Reception, dayStartMs, MsPerHour};
    placement.xs.reserve(count);
    for (std::size_t n = 1; n <= count; ++n) {
      const std::optional<std::int64_t> ms = m_store.ReceivedMs(n);
      // A record without a time still takes an entry, NAN, so that entry n - 1 keeps belonging to
      // record n.
      placement.xs.push_back(ms ? (static_cast<double>(*ms) - dayStartMs) / MsPerHour : NAN);
    }
  }
  return placement;
}

void MainWindow::OnXAxisChosen() {
  m_area.chart->SetPlacement(Placement());
  if (m_store.TlmCount() > 0) ShowChannelChart(m_chartChannel);
}

void MainWindow::SetBusy(bool busy) {
  m_loading = busy;
  // Cleared at the start and at the end, so an Escape from one load cannot cancel the next.
  m_cancelRequested = false;
  m_actions.open->setEnabled(!busy);
  m_actions.writeTlm->setEnabled(!busy);
  m_actions.reload->setEnabled(!busy);
  m_actions.recent->setEnabled(!busy && !m_actions.recent->isEmpty());
  m_actions.goToFrame->setEnabled(!busy);
  // Escape belongs to the load only while one runs (the Info window closes
  // with it too).
  m_actions.cancelLoad->setEnabled(busy);
  m_actions.cancelLoad->setShortcut(busy ? QKeySequence(Qt::Key_Escape) : QKeySequence());
  m_actions.connectTnc->setEnabled(!busy);
  m_actions.followLog->setEnabled(!busy);
  m_live->SetLoading(busy);
  m_area.selector->SetBusy(busy);
  if (busy) {
    // Qt stacks override cursors, so each call with true needs one with false. BusyScope keeps
    // them paired.
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void MainWindow::ShowLoadedRecord() {
  m_area.selector->SetCount(static_cast<int>(m_store.TlmCount()));
  ShowRecordAt(m_area.selector->Position());
}

void MainWindow::ShowRecordAt(int position) {
  // A negative position would turn into a huge number in the cast, so it is raised to 0 first.
  m_received->ShowTime(m_store.ReceivedMs(static_cast<std::size_t>(std::max(position, 0))));
  // Positions count from 1. Anything outside the records, such as 0 with an empty store, empties
  // the board and the time box instead of reading the store.
  if (position < 1 || static_cast<std::size_t>(position) > m_store.TlmCount()) {
    m_area.board->ClearValues(0, ChannelCount - 1);
    m_area.satTime->clear();
    return;
  }
  const TelemetryRecord& record = m_store.Tlm(static_cast<std::size_t>(position));
  m_area.board->ShowValues(record, m_seams.decimalSeparator);
  m_area.satTime->ShowTime(ToQString(SatTimeText(record.Value[3])));
}

void MainWindow::OnPositionChanged(int position) {
  // Position 0 means no record. ShowLoadedRecord clears the board in that case.
  if (position <= 0) return;
  ShowRecordAt(position);
  m_area.chart->SetCursor(static_cast<std::size_t>(position));
}

void MainWindow::OnChannelClicked(int channel) {
  m_area.board->Highlight(channel);
  ShowChannelChart(channel);
}

void MainWindow::ShowChannelChart(int channel) {
  // Remembered so that a change of axis can draw the same channel again.
  m_chartChannel = channel;
  m_area.chartFrame->setTitle(ChartCaption(channel));
  m_area.chart->SetSubject(ChartCaption(channel), m_logPath);
  // The chart's last buffer is filled again: a fresh one for a long log would
  // first have to be paged in, which the user would feel as a pause.
  std::vector<double> values = m_area.chart->TakeValues();
  // clear keeps the capacity, so the reserve below allocates only when the log has more records
  // than the buffer ever held.
  values.clear();
  values.reserve(m_store.TlmCount());
  for (const TelemetryRecord& record : m_store.Records())
    values.push_back(record.Value[static_cast<std::size_t>(channel)]);
  const ChannelInfo& info = Channel(channel);
  m_area.chart->ShowSeries(std::move(values), ToQString(info.label.Unit), info.display, m_seams.decimalSeparator);
  m_area.chart->SetCursor(static_cast<std::size_t>(std::max(0, m_area.selector->Position())));
}

void MainWindow::OnWriteTlm() {
  if (m_loading) return;
  if (m_logPath.isEmpty()) {
    SetStatus(QStringLiteral("no input file"));
    return;
  }
  // The snapshot holds the texts of the boxes, so values the user typed over go into the TLM file.
  SetStatus(WriteTlmBeside(m_logPath, TakeSnapshot()));
}

TlmSnapshot MainWindow::TakeSnapshot() const {
  TlmSnapshot snapshot;
  snapshot.satelliteTime = m_area.satTime->text().toStdString();
  for (int ch = 0; ch < ChannelCount; ++ch) {
    snapshot.valueTexts[static_cast<std::size_t>(ch)] = m_area.board->ValueText(ch).toStdString();
  }
  return snapshot;
}

void MainWindow::OnInfo() {
  if (m_info == nullptr) {
    m_info = new InfoWindow(m_scale, this);
    m_info->setAttribute(Qt::WA_DeleteOnClose);
    // Centre minus half the size gives the top left corner: 400 x 300 on a free area of 1920 x
    // 1080 goes to 760, 390. Only a new window is moved, so an open one stays where the user put
    // it.
    m_info->move(screen()->availableGeometry().center() - m_info->rect().center());
  }
  m_info->show();
  m_info->raise();
  m_info->activateWindow();
}

void MainWindow::Exit() {
  if (m_exitRequested) return;
  // Set before anything closes, because close() leads through closeEvent back into Exit, and the
  // second call must return at once. A load in progress is still on the stack below this call and
  // ends when its hook next sees the flag.
  m_exitRequested = true;
  StopLive();
  if (m_info != nullptr) m_info->close();
  m_findings->CloseWindows();
  if (m_trends != nullptr) m_trends->close();
  close();
  m_seams.quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close box ends the program as Exit does, during a load too.
  Exit();
  event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!m_loading && !DroppedLogPath(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString path = DroppedLogPath(event->mimeData());
  // Tested again, since a load may have begun after the drag entered the window.
  if (m_loading || path.isEmpty()) return;
  event->acceptProposedAction();
  // Load after the drop has finished, so the dragging program is not kept
  // waiting for the whole load.
  QMetaObject::invokeMethod(
      this, [this, path] { OpenPath(path); }, Qt::QueuedConnection);
}

void MainWindow::SetStatus(const QString& text) {
  m_area.status->setText(text);
  // setText leaves the cursor at the end, and a text too long for the box would then show its
  // tail.
  m_area.status->setCursorPosition(0);
}

}  // namespace qelta::ui
