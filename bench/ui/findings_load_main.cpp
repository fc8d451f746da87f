// qelta-findings-load: what the Frames and Statistics windows add to the
// window's load. Opens a generated log through File > Open offscreen, then
// times the two additions alone on the same log: filling the frame list
// from the loader's hooks (replayed from memory, so reading and decoding are
// not counted twice) and the channels' statistics over the records. Reports
// their share of the load and the frame list's bytes per frame.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ingest/frame_list.h"
#include "log_generator.h"
#include "model/channel_statistics.h"
#include "model/record_store.h"
#include "ui/common/qt_text.h"
#include "ui/main/main_window.h"

namespace {

using namespace qelta;

constexpr int Rounds = 3;
constexpr double AllowedShare = 0.20;

// Processor time of the whole process (every thread), so that other
// programs on a shared machine do not stretch what is measured.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Clock {
  QElapsedTimer wall;
  double cpuStart = CpuMs();
  Clock() { wall.start(); }
  double WallMs() const { return static_cast<double>(wall.nsecsElapsed()) / 1e6; }
  double CpuSpentMs() const { return CpuMs() - cpuStart; }
};

struct Cost {
  double wallMs = 1e300, cpuMs = 1e300;
  void Take(const Clock& clock) {
    wallMs = std::min(wallMs, clock.WallMs());
    cpuMs = std::min(cpuMs, clock.CpuSpentMs());
  }
};

bool GenerateLogFile(std::uint64_t beacons, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = true;
  genlog::GenerateLog({.beacons = beacons, .othersRatio = 1.0, .seed = 1, .awkward = true},
                      [&](std::span<const std::uint8_t> chunk) {
                        written = written && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
                      });
  return std::fclose(file) == 0 && written;
}

void WindowLoad(const QString& path, Cost& cost) {
  ui::WindowSeams seams;
  seams.openDialog = [path](QWidget*, const QString&) { return path; };
  seams.quit = [] {};
  // The user's recent logs and mission archive are no business of a
  // benchmark: the load is measured alone.
  const QTemporaryDir settings;
  seams.settingsFile = settings.filePath(QStringLiteral("settings.ini"));
  QSettings(seams.settingsFile, QSettings::IniFormat).setValue(QStringLiteral("archive/addLoadedLogs"), false);
  ui::MainWindow window(seams);
  window.show();
  QCoreApplication::processEvents();
  const Clock clock;
  window.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
  cost.Take(clock);
}

// What the loader's hooks hand over, kept so the frame list can be filled
// again without reading the log.
struct HookCalls {
  struct Call {
    bool beacon;
    std::uint64_t offset;
    std::size_t length;
    FrameVerdict verdict;
    std::uint32_t source;  // index into sources
  };
  std::vector<Call> calls;
  std::vector<std::string> sources{std::string()};
  std::vector<std::uint8_t> beaconBytes = std::vector<std::uint8_t>(BeaconLength);
  RecordStore records;
};

HookCalls RecordHooks(const std::string& path) {
  HookCalls hooks;
  LoadHooks loader;
  loader.onBeacon = [&](const TelemetryRecord& r) { hooks.records.Add(r); };
  loader.onBeaconFrame = [&](const BeaconFrame& f, const TelemetryRecord&) {
    hooks.calls.push_back({true, f.offset, f.bytes.size(), FrameVerdict::Beacon, 0});
  };
  loader.onRejected = [&](const RejectedFrame& f) {
    std::uint32_t source = 0;
    if (!f.source.empty()) {
      const auto found = std::find(hooks.sources.begin(), hooks.sources.end(), f.source);
      source = static_cast<std::uint32_t>(found - hooks.sources.begin());
      if (found == hooks.sources.end()) hooks.sources.emplace_back(f.source);
    }
    hooks.calls.push_back({false, f.offset, f.length, f.reason, source});
  };
  LoadLog(path, loader);
  return hooks;
}

FrameList FillFrameList(const HookCalls& hooks) {
  FrameList frames;
  std::uint32_t record = 0;
  for (const HookCalls::Call& call : hooks.calls) {
    if (call.beacon) {
      frames.AddBeacon(BeaconFrame{std::span(hooks.beaconBytes.data(), call.length), call.offset, std::nullopt},
                       ++record);
    } else {
      frames.AddRejected(
          RejectedFrame{call.offset, call.verdict, hooks.sources[call.source], call.length, std::nullopt});
    }
  }
  return frames;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::uint64_t beacons = 1'000'000;
  if (argc == 3 && std::string_view(argv[1]) == "--beacons") {
    std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), beacons);
  } else if (argc != 1) {
    std::fputs("usage: qelta-findings-load [--beacons N]   (default 1000000, as many other frames)\n", stderr);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("long.kss"));
  if (!GenerateLogFile(beacons, ui::ToPathString(path))) {
    std::fputs("qelta-findings-load: cannot write the log\n", stderr);
    return 1;
  }
  const HookCalls hooks = RecordHooks(ui::ToPathString(path));
  Cost window, list, statistics;
  std::size_t listBytes = 0, frames = 0;
  // Best of a few rounds each: the machine is shared.
  for (int round = 0; round < Rounds; ++round) {
    WindowLoad(path, window);
    Clock clock;
    const FrameList filled = FillFrameList(hooks);
    list.Take(clock);
    listBytes = filled.MemoryBytes();
    frames = filled.Count();
    clock = Clock();
    const LoadStatistics computed = ComputeStatistics(hooks.records.Records());
    statistics.Take(clock);
    if (computed.records != hooks.records.TlmCount()) return 1;
  }
  const double addedCpu = list.cpuMs + statistics.cpuMs;
  const double share = addedCpu / (window.cpuMs - addedCpu);
  std::printf("frames:              %zu (%zu beacons)\n", frames, hooks.records.TlmCount());
  std::printf("                     processor   wall\n");
  std::printf("window load:         %6.0f ms %6.0f ms (frame list and statistics included)\n", window.cpuMs,
              window.wallMs);
  std::printf("frame list:          %6.0f ms %6.0f ms\n", list.cpuMs, list.wallMs);
  std::printf("statistics:          %6.0f ms %6.0f ms\n", statistics.cpuMs, statistics.wallMs);
  std::printf("added to the load:   %.1f %% of the processor time without them (allowed %.0f %%)\n", share * 100,
              AllowedShare * 100);
  std::printf("frame list memory:   %.1f MiB, %.1f bytes a frame\n", static_cast<double>(listBytes) / (1 << 20),
              static_cast<double>(listBytes) / static_cast<double>(std::max<std::size_t>(frames, 1)));
  return share <= AllowedShare ? 0 : 1;
}
