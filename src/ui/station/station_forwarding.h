#pragma once

// The window's part in forwarding: the station's settings (read from and
// written to the station file the commands share) and, while a live pass
// runs with "Forward beacons to the network" checked, a Forwarder that
// takes its beacons on a thread of its own.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "network/station.h"

namespace qelta::network {
class Forwarder;
}

namespace qelta::ui {

class StationForwarding : public QObject {
  Q_OBJECT

 public:
  // settingsFile: the window's settings file (empty: the user's own); the
  // station file lies beside it. outboxPath: empty for the default.
  StationForwarding(const QString& settingsFile, std::string outboxPath, QObject* parent = nullptr);
  ~StationForwarding() override;

  const std::string& StationFile() const { return m_stationFile; }
  // The station as the file has it (a file that cannot be read: the
  // defaults, and trouble says why).
  network::Station Station();
  // Writes the station file; trouble says when it cannot.
  bool Save(const network::Station& station);

  // A pass begins: forwarding starts when the station says so.
  void BeginPass();
  // A beacon of the pass; frame holds its bytes after the KISS command
  // byte.
  void Take(std::span<const std::uint8_t> frame, std::int64_t receivedMs);
  // The pass is over: what was taken is in the outbox, the rest waits.
  void EndPass();

  bool Forwarding() const { return m_forwarder != nullptr; }
  // "forwarded N, waiting M" of the pass (the last pass's once it is
  // over), or an empty text without forwarding.
  QString StatusText() const;

 signals:
  void countsChanged();
  void trouble(const QString& message);

 private:
  std::string m_stationFile;
  std::string m_outboxPath;
  std::unique_ptr<network::Forwarder> m_forwarder;
  QString m_lastStatus;
};

}  // namespace qelta::ui
