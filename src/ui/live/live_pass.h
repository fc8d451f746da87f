#pragma once

#include <QObject>
#include <QString>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <span>
#include <memory>
#include <optional>
#include <vector>

#include "ingest/frame_list.h"
#include "tnc/live_source.h"
#include "model/telemetry_record.h"
#include "live/live_session.h"
#include "archive/live_batch.h"

namespace qelta::ui {

// The beacons that arrived since the window last looked.
struct LiveArrivals {
  // The followed log was replaced or cut back: the records before these
  // belong to content that is gone.
  bool startedOver = false;
  std::vector<TelemetryRecord> records;
  std::vector<std::optional<std::int64_t>> receivedMs;  // one per record
};

// A live source feeding the core's live session for the window: a TNC whose
// frames are recorded, or a log another program is still writing. The
// window hears of it at most once per UpdateMs, however fast beacons come,
// so that a burst costs one redraw, not one per beacon.
class LivePass : public QObject {
  Q_OBJECT

 public:
  static constexpr int UpdateMs = 150;
  // Beacons go to the archive at most this often: each batch is a write,
  // and an open Trends window reads the archive again after it.
  static constexpr int ArchiveMs = 1000;

  // Creates the session (the recorded log and the CSV); throws QeltaError
  // naming what could not be created.
  LivePass(std::unique_ptr<tnc::LiveSource> source, const LiveSessionOptions& options, QObject* parent = nullptr);
  ~LivePass() override;

  void Start();
  // Ends listening; the CSV gets its last lines. Returns what went wrong
  // on the way, or an empty text.
  QString Stop();
  bool Running() const { return m_running; }

  QString LogPath() const;
  // "connected to 127.0.0.1:8001: 12 beacons, 40 frames; recording to ..."
  QString StatusLine() const;
  LiveArrivals TakeArrivals();
  // Every frame of the log so far (since it last started over), growing as
  // the pass runs, and what the session counted: for Frames and Statistics.
  std::shared_ptr<const FrameList> Frames() const { return m_frames; }
  const LoadReport& Report() const;

  // Whether the beacons are kept for the mission archive. Turned on, the
  // pass cuts them into batches; turned off, it forgets those not taken.
  void SetArchiving(bool on);
  // The batches cut since the last call, the beacons received since then
  // in a new one when the last was cut ArchiveMs ago (else updated comes
  // again when it is due); after the pass, the last batch describes the
  // whole log.
  std::vector<archive::LiveBatch> TakeArchiveBatches();

  // Hears each beacon with a reception time as it arrives (its bytes after
  // the KISS command byte), once it is in the log: for forwarding.
  using BeaconTap = std::function<void(std::span<const std::uint8_t> frame, std::int64_t receivedMs)>;
  void SetBeaconTap(BeaconTap tap) { m_beaconTap = std::move(tap); }

 signals:
  // Beacons arrived or the state changed (coalesced).
  void updated();
  // The pass ended by itself: something that cannot be waited out (a full
  // disk, a device that does not exist). message says what.
  void ended(const QString& message);

 private:
  void Wire();
  template <typename Step>
  void Guarded(const Step& step);
  void Fail(const QString& message);
  void SetState(const QString& state);
  void Touch();
  void Receive(std::span<const std::uint8_t> bytes);
  void KeepReceived();
  void CutArchiveBatch(bool evenEmpty);

  std::unique_ptr<tnc::LiveSource> m_source;
  std::unique_ptr<LiveSession> m_session;
  bool m_recording;
  bool m_running = false;
  QString m_state;
  LiveArrivals m_arrivals;
  std::shared_ptr<FrameList> m_frames = std::make_shared<FrameList>();
  QTimer m_update;
  // For the archive: the beacons of the piece being received (in the log
  // only once it is written), those received since the last batch, the log
  // as it was after them, and the batches cut.
  BeaconTap m_beaconTap;
  bool m_archiving = false;
  std::vector<archive::LiveReception> m_receiving;
  archive::LiveBatch m_batch;
  archive::SourceFile m_described;
  QElapsedTimer m_lastCut;
  QTimer m_archiveDue;
  std::vector<archive::LiveBatch> m_batches;
};

// A pass on a TNC named as the command line names it, recording into
// folder; throws QeltaError for a source that names nothing or a record
// that cannot be created.
std::unique_ptr<LivePass> MakeTncPass(const QString& source, const QString& folder, char decimalSeparator);
// A pass following the log at path, its CSV beside it; throws QeltaError
// when the log is not there.
std::unique_ptr<LivePass> MakeFollowingPass(const QString& path, char decimalSeparator);

}  // namespace qelta::ui
