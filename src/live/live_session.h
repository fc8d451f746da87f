#pragma once

// A live log, whoever delivers its bytes: a TNC over TCP or a serial line,
// or a log another program is still writing. Bytes come in pieces as they
// arrive; the same framing and intake as a log file's turn them into
// records; a TNC's frames are recorded with their reception times; the CSV
// grows by whole lines after each piece. No Qt and no event loop here: the
// command and the window drive it with the same calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "export/csv_appender.h"
#include "export/log_recorder.h"
#include "ingest/frame_intake.h"
#include "ingest/kiss_framer.h"
#include "ingest/log_loader.h"

namespace qelta {

// A beacon as it arrives.
struct LiveBeacon {
  std::uint64_t number = 0;  // 1 for the session's first beacon
  const TelemetryRecord& record;
  std::optional<std::int64_t> receivedMs;
  // Its bytes (frame positions 1.., KISS command byte first), valid during
  // the call, and the offset of the FEND that opens it in the recorded or
  // followed log: what a load of that log reports for the same beacon. A
  // recorded beacon is in the log once Receive has returned.
  std::span<const std::uint8_t> frame;
  std::uint64_t offset = 0;
};

struct LiveSessionOptions {
  // Record into this folder (a TNC); empty: the bytes come from a log
  // that is its own record (a followed log).
  std::string recordFolder;
  std::string followedLog;  // the log followed, when not recording
  char decimalSeparator = '.';
  bool receptionColumn = false;
  std::int64_t startMs = 0;  // when recording began, for the log's name
};

struct LiveSessionHooks {
  std::function<void(const LiveBeacon&)> onBeacon;
  std::function<void(const RejectedFrame&)> onRejected;
  std::function<void(std::uint64_t offset, std::optional<std::int64_t> ms)> onTimestamp;
};

class LiveSession {
 public:
  // Creates the recorded log (when recording) and the CSV beside the log;
  // throws QeltaError naming what could not be created, and leaves nothing
  // created then. A followed log whose CSV another QELTA writes (it records
  // that log) is decoded without writing the CSV: CsvNotWritten tells.
  LiveSession(const LiveSessionOptions& options, LiveSessionHooks hooks);

  // The next bytes, received at nowMs: frames are taken, recorded and
  // decoded; the log gets the piece's frames in one write, then the CSV
  // their lines in one write; the hooks hear of the frames once they are in
  // the log. Throws QeltaError when the log or the CSV cannot be written;
  // what was written before stays whole, and the CSV never has a line whose
  // frame is not in the log. A piece the log could not take is neither
  // counted nor told; a recording that fails before its first frame is
  // written leaves no file.
  void Receive(std::span<const std::uint8_t> bytes, std::int64_t nowMs);
  // The connection was lost: a frame it cut off is counted cut short and
  // not recorded; the bytes after the next connection start afresh.
  void ConnectionLost();
  // The followed log shrank or was replaced: decoding starts over on its
  // new content, the CSV with it.
  void StartOver();
  // Ends the session: a frame left unfinished is cut short, the CSV gets
  // its last lines and is closed (another writer may have it then). A
  // recording that got no frame into its log removes it and its CSV.
  void Finish();
  // Finished with no frame recorded: no log and no CSV are left.
  bool RecordedNothing() const { return m_recordedNothing; }

  const LoadReport& Report() const { return m_report; }
  // The recorded log, or the followed one.
  const std::string& LogPath() const { return m_logPath; }
  const std::string& CsvPath() const { return m_csvPath; }
  // Why the CSV beside the log is not written (another QELTA writes it), or
  // an empty text.
  const std::string& CsvNotWritten() const { return m_csvHeld; }
  // Complete frames recorded (timestamp frames not counted).
  std::uint64_t FramesRecorded() const { return m_recorder ? m_recorder->Frames() : 0; }

 private:
  void TakeFrames(std::span<const std::uint8_t> bytes, std::int64_t nowMs);
  void KeepUnfinished(std::span<const std::uint8_t> bytes, std::uint64_t pieceStart);
  std::span<const std::uint8_t> WireFrame(std::span<const std::uint8_t> bytes, std::uint64_t pieceStart);
  void WireHooks();
  void EndFrame();
  void WriteFailed();
  void Tell();

  LiveSessionHooks m_hooks;
  LoadHooks m_loadHooks;
  LoadReport m_report;
  FrameIntake m_intake{m_loadHooks, m_report};
  KissFramer m_framer;
  std::unique_ptr<LogRecorder> m_recorder;
  std::string m_logPath;
  std::string m_csvPath;
  std::unique_ptr<CsvAppender> m_csv;  // none when another writer holds it
  std::string m_csvHeld;
  bool m_recordedNothing = false;
  std::uint64_t m_beacons = 0;
  // What the hooks are told once the frames are written, and the counts
  // as they were before the piece, for a piece that cannot be written.
  std::vector<std::function<void()>> m_untold;
  LoadReport m_reportBefore;
  std::uint64_t m_beaconsBefore = 0;
  // The wire bytes of the frame being assembled that came in earlier
  // pieces (recording only), and the frame handed to the recorder.
  std::vector<std::uint8_t> m_unfinished;
  std::vector<std::uint8_t> m_wire;
};

// Frames longer than this on the wire are recorded as their first bytes
// and a closing FEND: read back they are still too long, and a peer
// sending bytes without end cannot make memory grow.
inline constexpr std::size_t MaxRecordedFrame = 4096;

}  // namespace qelta
