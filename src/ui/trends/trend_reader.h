#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "archive/channel_trend.h"
#include "ui/trends/trend_series.h"

namespace qelta::ui {

// What the window wants charted.
struct TrendRequest {
  QString archivePath;
  std::vector<int> channels;
  archive::TrendAxis axis = archive::TrendAxis::ReceptionTime;
  // On reception time with no beacon dated, satellite time instead.
  bool satelliteWhenUndated = false;
};

// A read's outcome: the series, or why there is none.
struct TrendReadResult {
  std::shared_ptr<TrendSeries> series;  // null when the read failed
  QString problem;
};

// Lives on the reader's thread and does the reads one at a time.
class TrendReadWorker : public QObject {
  Q_OBJECT

 public:
  explicit TrendReadWorker(const std::atomic<bool>& giveUp) : m_giveUp(giveUp) {}

  // Opens the archive, reads the channels and puts them on the axis.
  void Run(const TrendRequest& request);

 signals:
  void done(const qelta::ui::TrendReadResult& result);

 private:
  // Set when the program ends during a read: it stops at once.
  const std::atomic<bool>& m_giveUp;
};

// Reads the archive's trends on a thread of its own: over a million beacons
// a read takes about a second, and the window stays usable meanwhile. While
// a read runs only the newest request waits, so a burst of channel changes
// costs at most one read more; a result that a newer request has made stale
// is dropped unseen.
class TrendReader : public QObject {
  Q_OBJECT

 public:
  explicit TrendReader(QObject* parent = nullptr);
  // Does not wait: a read under way finishes on its thread, which then ends
  // and goes (the application waits for it when it quits first).
  ~TrendReader() override;

  void Read(TrendRequest request);
  // A read asked for has not come back yet.
  bool Busy() const { return m_running; }
  // Reads started, for tests and benchmarks: a burst coalesced costs few.
  int Reads() const { return m_reads; }

 signals:
  // The newest request's series, on the reader's thread (the window's);
  // the receiver may move it out, no one else holds it.
  void seriesRead(const std::shared_ptr<qelta::ui::TrendSeries>& series);
  void failed(const QString& problem);

 private:
  void Start(TrendRequest request);
  void OnDone(const TrendReadResult& result);

  QPointer<QThread> m_thread;
  TrendReadWorker* m_worker;  // lives on m_thread
  std::optional<TrendRequest> m_waiting;
  bool m_running = false;
  int m_reads = 0;
};

}  // namespace qelta::ui

Q_DECLARE_METATYPE(qelta::ui::TrendReadResult)
