#include "ui/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>

#include "format/value_forms.h"
#include "ui/panels/channel_board.h"
#include "ui/chart/channel_chart.h"
#include "ui/panels/frame_selector.h"
#include "ui/info/info_window.h"
#include "ui/main/load_command.h"
#include "ui/panels/sat_time_box.h"
#include "ui/panels/satellite_picture.h"
#include "ui/main/tlm_command.h"
#include "ui/live/live_pass.h"
#include "ui/live/reception_label.h"

namespace qelta::ui {
namespace {

// Thrown from the load's frame hook when Exit was chosen during the load.
struct LoadAborted {};

QString DroppedLogPath(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1) return {};
  const QUrl& url = mime->urls().front();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

// Open, Write TLM File and the selector rest while a load runs: a second
// load inside the first would mix both.
class MainWindow::BusyScope {
 public:
  explicit BusyScope(MainWindow& window) : m_window(window) { m_window.SetBusy(true); }
  ~BusyScope() { m_window.SetBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  MainWindow& m_window;
};

MainWindow::MainWindow(WindowSeams seams)
    : m_seams(std::move(seams)), m_scale(TwipScale::ForScreen()), m_area(BuildClientArea(m_scale)) {
  if (!m_seams.quit) m_seams.quit = [] { QCoreApplication::exit(0); };
  setWindowTitle(ToQString(ProgramTitle));
  setWindowIcon(SatelliteIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setCentralWidget(m_area.widget);
  m_received = new ReceptionLabel(m_scale, m_area.widget);
  m_actions = BuildMenus(menuBar());
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  setAcceptDrops(true);

  connect(m_actions.open, &QAction::triggered, this, &MainWindow::OnOpen);
  connect(m_actions.connectTnc, &QAction::triggered, this, &MainWindow::OnConnect);
  connect(m_actions.followLog, &QAction::triggered, this, &MainWindow::OnFollow);
  connect(m_actions.stop, &QAction::triggered, this, &MainWindow::StopLive);
  connect(m_actions.exit, &QAction::triggered, this, &MainWindow::Exit);
  connect(m_actions.writeTlm, &QAction::triggered, this, &MainWindow::OnWriteTlm);
  connect(m_actions.info, &QAction::triggered, this, &MainWindow::OnInfo);
  connect(m_area.selector, &FrameSelector::positionChanged, this, &MainWindow::OnPositionChanged);
  connect(m_area.board, &ChannelBoard::channelClicked, this, &MainWindow::OnChannelClicked);
  InitChannelTable();
}

MainWindow::~MainWindow() = default;

void MainWindow::OnOpen() {
  if (m_loading) return;
  OpenPath(m_seams.openDialog(this));
}

void MainWindow::OpenPath(const QString& path) {
  if (m_loading) return;
  StopLive();
  if (!path.isEmpty()) m_lastLogFolder = QFileInfo(path).absolutePath();
  const QString previousPath = m_logPath;
  m_logPath = path;
  InitChannelTable();
  SetStatus(path);
  if (!path.isEmpty()) LoadFile(path, previousPath);
}

void MainWindow::InitChannelTable() {
  m_area.board->FillCaptions();
  m_area.board->ClearValues(0, 2);
}

void MainWindow::LoadFile(const QString& path, const QString& previousPath) {
  LoadOutcome outcome;
  {
    const BusyScope busy(*this);
    EventYield yield(m_seams.yieldInterval);
    try {
      yield.ProcessNow();  // the path and the wait cursor on view before reading
      outcome = RunLoad(path, m_seams.decimalSeparator, [this, &yield] {
        yield.AfterFrame();
        if (m_exitRequested) throw LoadAborted{};
      });
    } catch (const LoadAborted&) {
      return;
    } catch (const std::exception& e) {
      outcome.loaded = false;
      outcome.message = QStringLiteral("cannot load '%1': %2").arg(path, QString::fromStdString(e.what()));
    }
    if (m_exitRequested) return;
    if (outcome.loaded) {
      m_store.Swap(outcome.records);
      m_times.Swap(outcome.times);
      ShowLoadedRecord();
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
    if (m_store.TlmCount() > 0) ShowRecordAt(m_area.selector->Position());
    return;
  }
  m_area.board->Select(ChannelAfterLoad);
  if (!outcome.message.isEmpty()) SetStatus(outcome.message);
}

void MainWindow::SetBusy(bool busy) {
  m_loading = busy;
  m_actions.open->setEnabled(!busy);
  m_actions.writeTlm->setEnabled(!busy);
  m_actions.connectTnc->setEnabled(!busy);
  m_actions.followLog->setEnabled(!busy);
  m_area.selector->SetBusy(busy);
  if (busy) {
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
  m_received->ShowTime(m_times.At(static_cast<std::size_t>(std::max(position, 0))));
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
  if (position > 0) ShowRecordAt(position);
}

void MainWindow::OnChannelClicked(int channel) {
  m_area.board->Highlight(channel);
  ShowChannelChart(channel);
}

void MainWindow::ShowChannelChart(int channel) {
  m_chartChannel = channel;
  m_area.chartFrame->setTitle(ChartCaption(channel));
  // The chart's last buffer is filled again: a fresh one for a long log would
  // first have to be paged in, which the user would feel as a pause.
  std::vector<double> values = m_area.chart->TakeValues();
  values.clear();
  values.reserve(m_store.TlmCount());
  for (const TelemetryRecord& record : m_store.Records()) values.push_back(record.Value[static_cast<std::size_t>(channel)]);
  const ChannelInfo& info = Channel(channel);
  m_area.chart->ShowSeries(std::move(values), ToQString(info.label.Unit), info.display, m_seams.decimalSeparator);
}

void MainWindow::OnWriteTlm() {
  if (m_loading) return;
  if (m_logPath.isEmpty()) {
    SetStatus(QStringLiteral("no input file"));
    return;
  }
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
    m_info->move(screen()->availableGeometry().center() - m_info->rect().center());
  }
  m_info->show();
  m_info->raise();
  m_info->activateWindow();
}

void MainWindow::Exit() {
  if (m_exitRequested) return;
  m_exitRequested = true;
  StopLive();
  if (m_info != nullptr) m_info->close();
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
  if (m_loading || path.isEmpty()) return;
  event->acceptProposedAction();
  // Load after the drop has finished, so the dragging program is not kept
  // waiting for the whole load.
  QMetaObject::invokeMethod(this, [this, path] { OpenPath(path); }, Qt::QueuedConnection);
}

void MainWindow::SetStatus(const QString& text) {
  m_area.status->setText(text);
  m_area.status->setCursorPosition(0);
}

}  // namespace qelta::ui
