#pragma once

#include <QDialog>

#include <functional>
#include <optional>

#include "network/station.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qelta::ui {

// Station...: who this station is for the network's database, and whether
// the window forwards the beacons of its live passes there. OK keeps the
// values only when they can be read, and, with forwarding on, only when
// they are enough to forward (the dialog says what is missing).
class StationDialog : public QDialog {
  Q_OBJECT

 public:
  StationDialog(const network::Station& station, QWidget* parent = nullptr);

  // The values as edited; valid once the dialog was accepted.
  network::Station Chosen() const { return m_chosen; }

  void accept() override;

 private:
  network::Station m_chosen;
  QLineEdit* m_callsign;
  QLineEdit* m_latitude;
  QLineEdit* m_longitude;
  QLineEdit* m_norad;
  QLineEdit* m_server;
  QCheckBox* m_forward;
  QLabel* m_problem;
};

// Asks with the dialog; nothing when cancelled.
using StationDialogSeam = std::function<std::optional<network::Station>(QWidget*, const network::Station&)>;
std::optional<network::Station> AskForStation(QWidget* parent, const network::Station& current);

}  // namespace qelta::ui
