/*
 * Runs qelta-decode's --listen and --follow on Qt's event loop until a stop signal or an error.
 * RunLiveCommand checks the source, then LiveRun connects it to a LiveSession: bytes go from the
 * source through Guarded into the session, whose hooks collect text in m_lines and pass beacons to
 * the forwarder if there is one. SIGINT and SIGTERM arrive through a descriptor instead of a
 * handler, so a stop is one more event on the loop and the files are finished in the normal way.
 * BlockStopSignals must have run first, and a QCoreApplication must exist.
 */
#include "cli/decode/live_command.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <memory>

#include "cli/decode/report_lines.h"
#include "cli/station_options.h"
#include "format/utc_time.h"
#include "format/value_forms.h"
#include "tnc/source_factory.h"
#include "model/error.h"
#include "live/live_session.h"
#include "network/outbox.h"
#include "network/qt/forwarder.h"

namespace qelta::cli {
namespace {

constexpr int ExitOk = 0, ExitFailed = 1, ExitUsage = 2;
// The forwarding status line is written at most this often.
constexpr int ForwardStatusEveryMs = 2000;

// Shared by the blocking and the signalfd, which must agree: a signal that is not blocked takes
// its default action and ends the process instead of arriving at the descriptor.
sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// logs.front() relies on ParseCommandLine, which leaves exactly one log for Follow.
std::unique_ptr<tnc::LiveSource> MakeSource(const CommandLine& command) {
  if (command.action == CommandLine::Action::Follow) return tnc::MakeFollowedLog(command.logs.front());
  return tnc::MakeTncSource(command.source);
}

// receivedMs may be unset; the line then ends in "received at an unknown time".
std::string BeaconLine(const LiveBeacon& beacon) {
  return "beacon " + std::to_string(beacon.number) + ": satellite time " + SatTimeText(beacon.record.Value[3]) +
         ", received " + (beacon.receivedMs ? UtcTime(*beacon.receivedMs) : "at an unknown time") + "\n";
}

// What cannot be waited out, checked before anything is created.
std::string Precondition(const CommandLine& command) {
  // An empty result means that nothing stands in the way.
  if (command.action == CommandLine::Action::Follow) return tnc::FollowedLogProblem(command.logs.front());
  return tnc::TncProblem(command.source);
}

// The forwarder --forward asks for, or none; throws QeltaError when the
// station cannot forward or the outbox or certificate authority cannot be
// read.
std::unique_ptr<network::Forwarder> MakeForwarder(const CommandLine& command) {
  // The null result is what the rest of LiveRun tests to see whether forwarding is on.
  if (command.forward.empty()) return nullptr;
  const StationSettings settings = ReadStationSettings();
  network::ForwarderOptions options;
  options.station = StationWith(settings.station, command.station);
  // Checked on the combined station, as a value lacking in the settings may have come from the
  // command line.
  const std::string problem = network::ForwardingProblem(options.station, settings.Name());
  if (!problem.empty()) throw QeltaError(problem);
  options.servers = command.forward;
  options.outboxPath = command.outbox.empty() ? network::DefaultOutboxPath() : command.outbox;
  options.caFile = command.caFile;
  return std::make_unique<network::Forwarder>(options);
}

// One run: the session, its source and the stop signals on one event loop.
class LiveRun {
 public:
  // The forwarder is initialised before the source and the session, so a station that cannot
  // forward throws before any session exists.
  LiveRun(const CommandLine& command, char separator, const Console& console)
      : m_command(command), m_console(console), m_forwarder(MakeForwarder(command)), m_source(MakeSource(command)) {
    LiveSessionOptions options;
    options.decimalSeparator = separator;
    options.receptionColumn = command.utc;
    options.startMs = tnc::NowMs();
    if (command.action == CommandLine::Action::Listen) {
      options.recordFolder = command.recordDir;
    } else {
      options.followedLog = command.logs.front();
    }
    // Made in the body, when the members that its hooks reach through this, such as m_lines, are
    // all constructed.
    m_session = std::make_unique<LiveSession>(options, Hooks());
  }

  int Run() {
    const sigset_t stop = StopSignals();
    const int stopFd = ::signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK);
    QSocketNotifier notifier(stopFd, QSocketNotifier::Read);
    // The signal is not read from the descriptor; the first one is enough to end the loop, which
    // is not entered again.
    QObject::connect(&notifier, &QSocketNotifier::activated, [] { QCoreApplication::exit(ExitOk); });
    // Connected before Start, so nothing the source emits while starting is lost.
    Wire();
    if (m_command.action == CommandLine::Action::Listen) {
      Err("recording to " + m_session->LogPath() + ", its CSV " + m_session->CsvPath());
      for (const std::string& server : m_command.forward) Err("forwarding beacons to " + server);
    } else if (!m_session->CsvNotWritten().empty()) {
      Err(m_session->CsvNotWritten() + "; showing the beacons without writing it");
    }
    m_source->Start();
    // A failure during Start calls QCoreApplication::exit before the loop runs, where it has no
    // effect. Without the test of m_failed, exec would then wait although the run is over.
    int status = m_failed ? ExitFailed : QCoreApplication::exec();
    // The source stops first, so that no more bytes come in while the session is being finished.
    m_source->Stop();
    ::close(stopFd);
    try {
      // An error here still lets the summary and the forwarder's status be printed; only the exit
      // status changes.
      m_session->Finish();
    } catch (const QeltaError& error) {
      Err(error.what());
      status = ExitFailed;
    }
    // Shows what the hooks may have added during Finish, ahead of the summary.
    ShowLines();
    m_console.out(SessionSummary());
    if (m_forwarder) {
      // Stopped after Finish, since the session's hooks hand it beacons; the status is read after
      // that, for the closing counts.
      m_forwarder->Stop();
      m_console.out(m_session->LogPath() + ": " + m_forwarder->StatusText() + "\n");
    }
    return m_failed ? ExitFailed : status;
  }

 private:
  std::string SessionSummary() const {
    const bool listening = m_command.action == CommandLine::Action::Listen;
    const std::string csv = m_session->CsvNotWritten().empty()
                                ? m_session->CsvPath()
                                : "no CSV ('" + m_session->CsvPath() + "' is another QELTA's)";
    // The CSV is named after " -> ". When nothing was recorded, the text from the last such arrow
    // on is replaced, line end included.
    const std::string summary =
        Summary(m_session->LogPath(), m_session->Report(), csv, listening ? "cut short by a lost connection" : "");
    // Neither file is there to point to.
    if (m_session->RecordedNothing()) return summary.substr(0, summary.rfind(" -> ")) + "; nothing recorded\n";
    return summary;
  }

  LiveSessionHooks Hooks() {
    LiveSessionHooks hooks;
    // The hooks only collect text; Guarded writes it once the step is over.
    hooks.onBeacon = [this](const LiveBeacon& beacon) {
      m_lines += BeaconLine(beacon);
      // The frame as the log holds it after the KISS command byte.
      if (m_forwarder && beacon.receivedMs && !beacon.frame.empty()) {
        // Drops the KISS command byte. subspan(1) is undefined on an empty span, hence the test
        // above; a beacon without a reception time is not forwarded either.
        m_forwarder->Take(beacon.frame.subspan(1), *beacon.receivedMs);
      }
    };
    if (m_command.verbose) {
      const bool listening = m_command.action == CommandLine::Action::Listen;
      hooks.onRejected = [this, listening](const RejectedFrame& frame) {
        // Such a frame is not in the recorded log, so a line with its offset there would point to
        // nothing.
        if (listening && frame.reason == FrameVerdict::CutShort) {
          m_lines += m_session->LogPath() + ": frame cut short by the lost connection (not recorded)\n";
        } else {
          m_lines += RejectionLine(m_session->LogPath(), frame);
        }
      };
      hooks.onTimestamp = [this](std::uint64_t offset, std::optional<std::int64_t> ms) {
        m_lines += TimestampLine(m_session->LogPath(), offset, ms);
      };
    }
    return hooks;
  }

  // Forwarding tells its trouble at once and its counts now and then.
  void WireForwarder() {
    if (!m_forwarder) return;
    QObject::connect(m_forwarder.get(), &network::Forwarder::trouble,
                     [this](const QString& message) { Err(message.toStdString()); });
    m_statusTimer.setSingleShot(true);
    QObject::connect(&m_statusTimer, &QTimer::timeout, [this] {
      const std::string status = m_forwarder->StatusText();
      // Counts may change and yet give the same text; it is not repeated.
      if (status != m_lastStatus) Err(status);
      m_lastStatus = status;
    });
    // Told on the sender's thread; the timer is this thread's.
    QObject::connect(m_forwarder.get(), &network::Forwarder::countsChanged, &m_statusTimer, [this] {
      // A running timer is left alone, as restarting it would put the line off for as long as
      // changes kept coming. Changes at 0, 500 and 1900 ms give one line at 2000 ms, with the
      // status as it is then; one at 2100 ms gives the next at 4100 ms.
      if (!m_statusTimer.isActive()) m_statusTimer.start(ForwardStatusEveryMs);
    });
  }

  void Wire() {
    WireForwarder();
    tnc::LiveSource* source = m_source.get();
    // The session gets a view into bytes, not a copy, and the time at which the piece is handled
    // as its reception time.
    QObject::connect(source, &tnc::LiveSource::bytesReceived, [this](const QByteArray& bytes) {
      Guarded([&] {
        m_session->Receive(
            {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())},
            tnc::NowMs());
      });
    });
    // A lost connection does not end the run; only failed and an error thrown in a step do.
    QObject::connect(source, &tnc::LiveSource::connectionLost,
                     [this] { Guarded([&] { m_session->ConnectionLost(); }); });
    QObject::connect(source, &tnc::LiveSource::startedOver, [this](const QString& reason) {
      Err(reason.toStdString());
      Guarded([&] { m_session->StartOver(); });
    });
    QObject::connect(source, &tnc::LiveSource::stateChanged,
                     [this](const QString& message) { Err(message.toStdString()); });
    QObject::connect(source, &tnc::LiveSource::failed, [this](const QString& message) { Fail(message.toStdString()); });
  }

  // Runs a step of the session and shows its lines, in one write however
  // many beacons a piece held; an error of the log or the CSV ends the run.
  template <typename Step>
  void Guarded(const Step& step) {
    // After a failure, pieces still arriving must not reach the session.
    if (m_failed) return;
    try {
      step();
    } catch (const QeltaError& error) {
      // Beacons read before the error are shown ahead of its message. The call at the end then
      // finds m_lines empty.
      ShowLines();
      Fail(error.what());
    }
    ShowLines();
  }

  void ShowLines() {
    if (m_lines.empty()) return;
    m_console.out(m_lines);
    m_lines.clear();
  }

  void Fail(const std::string& message) {
    Err(message);
    // Set before Stop, so that anything the source still delivers while stopping is dropped by
    // Guarded. Run also reads it, for a failure before the loop has started.
    m_failed = true;
    m_source->Stop();
    QCoreApplication::exit(ExitFailed);
  }

  void Err(const std::string& message) { m_console.err("qelta-decode: " + message + "\n"); }

  // Both are references, so the caller's objects must outlive the run.
  const CommandLine& m_command;
  const Console& m_console;
  // Members are initialised in the order declared here, which the constructor relies on; keep this
  // one ahead of m_source and m_session.
  std::unique_ptr<network::Forwarder> m_forwarder;
  // Also the context object of the countsChanged connection, which makes Qt run that handler on
  // this timer's thread.
  QTimer m_statusTimer;
  std::string m_lastStatus;
  std::unique_ptr<tnc::LiveSource> m_source;
  std::unique_ptr<LiveSession> m_session;
  bool m_failed = false;
  std::string m_lines;  // for standard output, written after each step
};

}  // namespace

// Call this before any other thread is started: new threads inherit the mask, and a thread without
// it could still take the signal and end the process before the files are finished.
void BlockStopSignals() {
  const sigset_t stop = StopSignals();
  ::pthread_sigmask(SIG_BLOCK, &stop, nullptr);
}

int RunLiveCommand(const CommandLine& command, char decimalSeparator, const Console& console) {
  if (command.action == CommandLine::Action::Listen) {
    // A source that is named wrongly is the user's mistake and gives status 2; one that is named
    // well but cannot be used gives 1 below.
    if (const std::string misnamed = tnc::TncMisnamed(command.source); !misnamed.empty()) {
      console.err("qelta-decode: " + misnamed + "\n");
      return ExitUsage;
    }
  }
  if (const std::string problem = Precondition(command); !problem.empty()) {
    console.err("qelta-decode: " + problem + "\n");
    return ExitFailed;
  }
  // Covers the constructor too, where the forwarder and the session may throw.
  try {
    LiveRun run(command, decimalSeparator, console);
    return run.Run();
  } catch (const QeltaError& error) {
    console.err(std::string("qelta-decode: ") + error.what() + "\n");
    return ExitFailed;
  }
}

}  // namespace qelta::cli
