/*
 * Holds the station's settings file and, during a pass, the forwarder made from it. BeginPass
 * reads the file afresh, checks it and builds the forwarder, Take hands frames to it, and EndPass
 * stops it and keeps its closing status text. Whether m_forwarder is set is the whole state of
 * forwarding: without it, Take drops its frame. Station, Save and BeginPass report a QeltaError
 * through trouble instead of passing it on.
 */
#include "ui/station/station_forwarding.h"

#include "model/error.h"
#include "network/outbox.h"
#include "network/qt/forwarder.h"
#include "network/station_file.h"

namespace qelta::ui {

StationForwarding::StationForwarding(const QString& settingsFile, std::string outboxPath, QObject* parent)
    : QObject(parent),
      m_stationFile(settingsFile.isEmpty() ? network::DefaultStationFile()
                                           : network::StationFileBeside(settingsFile.toStdString())),
      m_outboxPath(std::move(outboxPath)) {}

StationForwarding::~StationForwarding() { EndPass(); }

network::Station StationForwarding::Station() {
  // Without a path the defaults are returned silently; only Save treats the lack of a file as
  // trouble.
  if (m_stationFile.empty()) return {};
  try {
    return network::ReadStationFile(m_stationFile);
  } catch (const QeltaError& error) {
    emit trouble(QString::fromStdString(error.what()));
    return {};
  }
}

bool StationForwarding::Save(const network::Station& station) {
  try {
    if (m_stationFile.empty()) throw QeltaError("no station file: neither XDG_CONFIG_HOME nor HOME is set");
    network::WriteStationFile(m_stationFile, station);
    return true;
  } catch (const QeltaError& error) {
    emit trouble(QString::fromStdString(error.what()));
    return false;
  }
}

void StationForwarding::BeginPass() {
  EndPass();
  // Cleared after EndPass, which fills it: a pass that does not forward then shows an empty text,
  // not the previous pass's counts.
  m_lastStatus.clear();
  const network::Station station = Station();
  if (!station.forward) return;
  try {
    const std::string problem = network::ForwardingProblem(station, m_stationFile);
    if (!problem.empty()) throw QeltaError("not forwarding: " + problem);
    network::ForwarderOptions options;
    options.station = station;
    for (const std::string& server : station.servers) options.servers.push_back(network::ServerUrl(server));
    if (options.servers.empty()) options.servers.push_back(network::ServerUrl("satnogs"));
    options.outboxPath = m_outboxPath.empty() ? network::DefaultOutboxPath() : m_outboxPath;
    // Set only once the checks and options went through, so a throw above leaves no forwarder.
    m_forwarder = std::make_unique<network::Forwarder>(options);
    connect(m_forwarder.get(), &network::Forwarder::countsChanged, this, &StationForwarding::countsChanged);
    connect(m_forwarder.get(), &network::Forwarder::trouble, this, &StationForwarding::trouble);
  } catch (const QeltaError& error) {
    emit trouble(QString::fromStdString(error.what()));
  }
}

void StationForwarding::Take(std::span<const std::uint8_t> frame, std::int64_t receivedMs) {
  if (m_forwarder) m_forwarder->Take(frame, receivedMs);
}

void StationForwarding::EndPass() {
  if (!m_forwarder) return;
  // Stopped before its text is read, so the text kept is that of the finished forwarder.
  m_forwarder->Stop();
  m_lastStatus = QString::fromStdString(m_forwarder->StatusText());
  m_forwarder.reset();
}

QString StationForwarding::StatusText() const {
  return m_forwarder ? QString::fromStdString(m_forwarder->StatusText()) : m_lastStatus;
}

}  // namespace qelta::ui
