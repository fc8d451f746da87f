// qelta-window-load: opens one long log through the window's File > Open,
// offscreen, and reports what the load cost the user: wall time, how often
// and how regularly the window processed its events, and resident memory.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "event_loop_probe.h"
#include "log_generator.h"
#include "process_memory.h"
#include "ui/main/main_window.h"
#include "ui/common/qt_text.h"

namespace {

using namespace qelta;

constexpr std::string_view Usage =
    "usage: qelta-window-load [--beacons N] [--seed S] [LOG]\n"
    "Opens LOG, or a generated log of N beacons (default 100000) in a temporary\n"
    "folder, in the window offscreen, and reports time, event processing and\n"
    "resident memory. The CSV goes beside the log, as in the window.\n";

struct Options {
  std::uint64_t beacons = 100000;
  std::uint64_t seed = 1;
  std::string log;  // empty: generate one
};

// The whole text must be one decimal number. "12x" stops at the x and is refused, as are an empty
// text, a sign, and a number too large for 64 bits.
std::optional<std::uint64_t> ParseCount(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The two options take the following argument as their value. A trailing "--seed" with nothing
// after it falls through to the last branch and is refused, and so is a second log path.
std::optional<Options> ParseOptions(int argc, char* argv[]) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--beacons" || arg == "--seed") && i + 1 < argc) {
      const auto value = ParseCount(argv[++i]);
      if (!value) return std::nullopt;
      (arg == "--beacons" ? options.beacons : options.seed) = *value;
    } else if (!arg.starts_with("-") && options.log.empty()) {
      options.log = arg;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// After a failed write the remaining chunks are still generated but no longer written, because
// written stays false once it is false.
bool GenerateLogFile(const Options& options, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = true;
  genlog::GenerateLog({.beacons = options.beacons, .seed = options.seed}, [&](std::span<const std::uint8_t> chunk) {
    written = written && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  });
  // fclose stands first so that the file is closed even after a failed write. Its result counts
  // too, since the last buffered bytes may reach the disk only here.
  return std::fclose(file) == 0 && written;
}

// A window that does not answer for this long feels stuck.
constexpr double LongGapMs = 50.0;

double Mib(std::uint64_t kib) { return static_cast<double>(kib) / 1024.0; }

// The sizes before and after frame the load alone. The peak in after belongs to the load only when
// peakReset is true; otherwise it reaches back to the start of the process.
struct Measurement {
  double loadMs = 0;
  double repaintMs = 0;
  bench::ResidentMemory before, after;
  bool peakReset = false;
  std::uint64_t records = 0;
  QString counter, status;
};

// Opens path through File > Open of a shown window while probe watches the
// event loop.
Measurement MeasureLoad(const QString& path, bench::EventLoopProbe& probe) {
  ui::WindowSeams seams;
  // Answers the file dialog at once with the path, so that the triggered command goes on without a
  // user.
  seams.openDialog = [path](QWidget*, const QString&) { return path; };
  seams.quit = [] {};
  // The user's recent logs are no business of a benchmark.
  seams.settingsFile = path + QStringLiteral(".bench-settings.ini");
  // Nor is the mission archive: the load is measured alone.
  QSettings(seams.settingsFile, QSettings::IniFormat).setValue(QStringLiteral("archive/addLoadedLogs"), false);
  ui::MainWindow window(seams);
  window.show();
  // Lets the window's pending show and paint events run now, so that they are not counted in the
  // load.
  QCoreApplication::processEvents();

  Measurement m;
  // The peak restarts from the current resident size, so this comes after the window is up and
  // just before the load.
  m.peakReset = bench::ResetPeakMemory();
  m.before = bench::ReadResidentMemory();
  QElapsedTimer clock;
  probe.Start();
  clock.start();
  // The figures rely on the load running inside trigger(): the clock, the probe and the memory are
  // read as soon as it returns, before any further events are processed here.
  window.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
  m.loadMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  probe.Stop();
  m.after = bench::ReadResidentMemory();
  // Timed apart from the load, because the window repaints only when its events are processed.
  clock.restart();
  QCoreApplication::processEvents();  // the first repaint with the new records
  m.repaintMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;

  m.records = window.Records().TlmCount();
  m.counter = window.findChild<QLineEdit*>(QStringLiteral("Text2"))->text();
  m.status = window.findChild<QLineEdit*>(QStringLiteral("Text4"))->text();
  return m;
}

void PrintMeasurement(const Measurement& m, const bench::EventLoopProbe& probe) {
  std::printf("records:             %llu\n", static_cast<unsigned long long>(m.records));
  std::printf("counter (Text2):     %s\n", m.counter.toUtf8().constData());
  std::printf("status (Text4):      %s\n", m.status.toUtf8().constData());
  std::printf("load wall time:      %.0f ms\n", m.loadMs);
  std::printf("event passes:        %llu\n", static_cast<unsigned long long>(probe.Passes()));
  std::printf("longest gap:         %.1f ms\n", probe.LongestGapMs());
  std::printf("gap after last pass: %.1f ms (CSV commit and refresh)\n", probe.LastGapMs());
  // Each gap longer than 50 ms gets a line of its own with its start, so a stall can be matched to
  // a stage of the load.
  for (const auto& gap : probe.GapsLongerThan(LongGapMs)) {
    std::printf("  gap over %.0f ms:     %.1f ms from %.0f ms\n", LongGapMs, gap.lengthMs, gap.startMs);
  }
  // The second number is how often the timer would fire if the event loop were never held up: at a
  // 10 ms interval, a load of 2000 ms gives 200.
  std::printf("10 ms timer fired:   %llu of %.0f\n", static_cast<unsigned long long>(probe.Ticks()),
              m.loadMs / static_cast<double>(bench::EventLoopProbe::TickInterval.count()));
  std::printf("first repaint:       %.0f ms\n", m.repaintMs);
  std::printf("resident before:     %.1f MiB\n", Mib(m.before.currentKiB));
  std::printf("resident after:      %.1f MiB\n", Mib(m.after.currentKiB));
  std::printf("peak during load:    %.1f MiB%s\n", Mib(m.after.peakKiB), m.peakReset ? "" : " (peak since start)");
  // The sizes are unsigned, so a peak below the earlier resident size must give 0 here; the plain
  // difference would wrap to a huge number.
  std::printf("needed by the load:  %.1f MiB above the resident size before\n",
              Mib(m.after.peakKiB > m.before.currentKiB ? m.after.peakKiB - m.before.currentKiB : 0));
}

// True when the counter ends on the first of all the log's records.
bool CounterIsRight(const Measurement& m, std::optional<std::uint64_t> expectedRecords) {
  // For a log named by the user the count is not known beforehand. The window's own count then
  // stands in, and only the counter's text is really tested.
  const std::uint64_t expected = expectedRecords.value_or(m.records);
  // A load of 100000 records must show "#1 / 100000", and an empty one "#0 / 0".
  const QString expectedCounter = QStringLiteral("#%1 / %2").arg(expected > 0 ? 1 : 0).arg(expected);
  if (m.records == expected && m.counter == expectedCounter) return true;
  std::fprintf(stderr, "qelta-window-load: expected the counter '%s'\n", expectedCounter.toUtf8().constData());
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    // fputs needs a terminating zero, which Usage has because it views a whole string literal.
    std::fputs(Usage.data(), stderr);
    return 2;
  }
  // Must be set before QApplication is made, which picks the platform then. The 0 keeps a value
  // the caller has already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // Lives until main returns, so a generated log and the files written beside it stay in place for
  // the whole measurement and go with the folder.
  QTemporaryDir dir;
  QString path = QString::fromStdString(options->log);
  std::optional<std::uint64_t> expected;
  if (path.isEmpty()) {
    path = dir.filePath(QStringLiteral("long.kss"));
    QElapsedTimer clock;
    clock.start();
    if (!GenerateLogFile(*options, ui::ToPathString(path))) {
      std::fprintf(stderr, "qelta-window-load: cannot write a log in %s\n", ui::ToPathString(dir.path()).c_str());
      return 1;
    }
    std::printf("generated:           %llu beacons in %lld ms\n", static_cast<unsigned long long>(options->beacons),
                static_cast<long long>(clock.elapsed()));
    // Set only for a generated log, where each beacon asked for must come out as one record.
    expected = options->beacons;
  }
  std::printf("log:                 %s\n", ui::ToPathString(path).c_str());
  bench::EventLoopProbe probe;
  const Measurement measurement = MeasureLoad(path, probe);
  PrintMeasurement(measurement, probe);
  // Exit status 1 also covers a log that could not be written; 2 is kept for a wrong command line.
  return CounterIsRight(measurement, expected) ? 0 : 1;
}
