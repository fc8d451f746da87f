#pragma once

// The sender's side of a Forwarder, living on its thread: queues what the
// pipeline heard into the outbox, posts due frames to each server (a few
// at a time, over kept-alive connections), judges the answers and records
// them, pausing a server that fails.

#include <QObject>
#include <QSslConfiguration>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/outbox.h"
#include "network/retry_policy.h"
#include "network/sids_body.h"
#include "network/qt/forwarder.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace qelta::network {

// Milliseconds since 1970 UTC: the outbox's and the answers' clock.
std::int64_t NowMs();

class SidsSender : public QObject {
  Q_OBJECT

 public:
  SidsSender(Forwarder& owner, std::unique_ptr<Outbox> outbox, const ForwarderOptions& options,
             const QSslConfiguration& tls);
  ~SidsSender() override;

  // On the sender's thread: start sending what waits.
  void Start();
  // On the sender's thread: queue what was heard, then send.
  void Drain();
  // On the sender's thread: queue what was heard, record the answers, let
  // unanswered requests go back to waiting.
  void Shutdown();

 private:
  struct Server {
    std::string url;
    int inFlight = 0;
    int failuresInARow = 0;
    std::int64_t pauseUntilMs = 0;
    std::string lastTrouble;
  };
  struct InFlight {
    QNetworkReply* reply;
    std::size_t server;
    std::int64_t id;
  };

  void Pump();
  void Post(std::size_t server, const OutboxEntry& entry);
  void Answered(QNetworkReply* reply, std::size_t server, std::int64_t id);
  void Judge(std::size_t server, std::int64_t id, const ServerAnswer& answer);
  void Flush();
  void ScheduleNextPump();
  void CountWaiting();
  void Tell();
  void Trouble(Server& server, const std::string& reason, std::int64_t pauseMs);

  Forwarder& m_owner;
  std::unique_ptr<Outbox> m_outbox;
  ForwarderOptions m_options;
  SidsBodies m_bodies;
  HeardFrames m_batch;  // the buffer the pipeline's is swapped with
  QSslConfiguration m_tls;
  QNetworkAccessManager* m_manager = nullptr;
  std::vector<Server> m_servers;
  std::vector<InFlight> m_inFlight;
  std::string m_queueTrouble;           // why the outbox last refused frames, while it does
  std::vector<OutboxResult> m_results;  // answers not yet in the outbox
  // Children, so that they move to the sender's thread with it.
  QTimer m_pumpTimer{this}, m_flushTimer{this};
  bool m_shuttingDown = false;
};

}  // namespace qelta::network
