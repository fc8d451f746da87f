/*
 * Asks for the station's settings in a modal form and hands back a station only when the entries
 * pass its checks. The constructor fills the fields from the current station. OK runs accept,
 * which reads them into a copy and either shows the first problem and stays open, or stores the
 * copy in m_chosen and closes. AskForStation runs this and returns nothing when the dialog is
 * cancelled, so the caller knows not to save.
 */
#include "ui/station/station_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "format/fixed_form.h"

namespace qelta::ui {
namespace {

// A ten-thousandth of a degree is about 11 metres on the ground from north to south.
constexpr int CoordinateDecimals = 4;

QLineEdit* Field(QWidget* parent, const char* objectName, const QString& text) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(QString::fromLatin1(objectName));
  return field;
}

// The decimal point is fixed here, whatever separator the system's locale uses.
QString Degrees(double value) { return QString::fromStdString(FixedDecimals(value, CoordinateDecimals, '.')); }

}  // namespace

StationDialog::StationDialog(const network::Station& station, QWidget* parent)
    : QDialog(parent),
      m_chosen(station),
      m_callsign(Field(this, "StationCallsign", QString::fromStdString(station.callsign))),
      m_latitude(Field(this, "StationLatitude", Degrees(station.latitude))),
      m_longitude(Field(this, "StationLongitude", Degrees(station.longitude))),
      m_norad(Field(this, "StationNorad", station.norad ? QString::number(*station.norad) : QString())),
      m_server(Field(this, "StationServer",
                     QString::fromStdString(station.servers.empty() ? std::string("satnogs") : station.servers[0]))),
      m_forward(new QCheckBox(QStringLiteral("Forward beacons to the network"), this)),
      m_problem(new QLabel(this)) {
  setWindowTitle(QStringLiteral("Station"));
  setObjectName(QStringLiteral("StationDialog"));
  m_forward->setObjectName(QStringLiteral("StationForward"));
  m_forward->setChecked(station.forward);
  m_problem->setObjectName(QStringLiteral("StationProblem"));
  m_problem->setWordWrap(true);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Callsign:"), m_callsign);
  form->addRow(QStringLiteral("Latitude (north +):"), m_latitude);
  form->addRow(QStringLiteral("Longitude (east +):"), m_longitude);
  form->addRow(QStringLiteral("NORAD number:"), m_norad);
  form->addRow(QStringLiteral("Server (URL or satnogs):"), m_server);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &StationDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &StationDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_forward);
  layout->addWidget(m_problem);
  layout->addWidget(buttons);
}

void StationDialog::accept() {
  // Starting from a copy keeps whatever the form does not show, and leaves m_chosen untouched
  // until every check has passed.
  network::Station station = m_chosen;
  station.callsign = m_callsign->text().trimmed().toStdString();
  const auto latitude = network::ParseLatitude(m_latitude->text().trimmed().toStdString());
  const auto longitude = network::ParseLongitude(m_longitude->text().trimmed().toStdString());
  // The typed text is kept beside the parsed number so that the check below can tell an empty
  // field, which it lets through, from text that gives no number.
  const std::string norad = m_norad->text().trimmed().toStdString();
  station.norad = network::ParseNorad(norad);
  const std::string server = m_server->text().trimmed().toStdString();
  // The form edits a single server: the list becomes that one entry, or empty when the field is
  // blank.
  station.servers = server.empty() ? std::vector<std::string>{} : std::vector<std::string>{server};
  station.forward = m_forward->isChecked();
  QString problem;
  if (!latitude) {
    problem = QStringLiteral("The latitude must be degrees from -90 to 90 (north positive).");
  } else if (!longitude) {
    problem = QStringLiteral("The longitude must be degrees from -180 to 180 (east positive).");
  } else if (!norad.empty() && !station.norad) {
    problem = QStringLiteral("The NORAD number must be a whole number above 0.");
  }
  if (problem.isEmpty()) {
    // With no problem found so far both coordinates hold a value, so they can be dereferenced from
    // here on.
    station.latitude = *latitude;
    station.longitude = *longitude;
    const std::string url = network::ServerUrl(server);
    // This check and the next apply only with forwarding ticked, so a station can be stored
    // without them while it is off. The URL test looks at what ServerUrl returns, but the station
    // keeps the server as typed.
    if (station.forward && !network::ForwardingProblem(station, "the station file").empty()) {
      problem = QString::fromStdString(network::ForwardingProblem(station, "the station file"));
    } else if (station.forward && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
      problem = QStringLiteral("The server must be an http:// or https:// URL, or satnogs.");
    }
  }
  // Set on success too, so that a message from an earlier attempt is cleared.
  m_problem->setText(problem);
  // Leaving before QDialog::accept keeps the dialog open with the entries as typed, ready to be
  // corrected.
  if (!problem.isEmpty()) return;
  m_chosen = station;
  QDialog::accept();
}

std::optional<network::Station> AskForStation(QWidget* parent, const network::Station& current) {
  StationDialog dialog(current, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace qelta::ui
