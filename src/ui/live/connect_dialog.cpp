/*
 * Lets the user name a TNC and turns the choice into one source text, remembered in the settings.
 * ParseTncAddress is the one judge of what is valid: SetSource fills the fields from a text it
 * accepts, and Source builds a text from the fields and returns it only if it parses. Update ties
 * the OK button to that result, and AskForTncSource runs the round from the last choice to the new
 * one.
 */
#include "ui/live/connect_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ingest/tnc_address.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

// LastSource and RememberSource must share this key; under a changed one, choices saved earlier
// would no longer be found.
const QString SourceKey = QStringLiteral("tnc/source");
constexpr int DireWolfKissPort = 8001;

// The parser's error text is dropped, as the dialog only needs to know whether the text names a
// source.
std::optional<TncAddress> Parse(const QString& text) {
  std::string error;
  return ParseTncAddress(text.toStdString(), &error);
}

}  // namespace

ConnectDialog::ConnectDialog(QWidget* parent)
    : QDialog(parent),
      m_tcp(new QRadioButton(QStringLiteral("KISS over &TCP"), this)),
      m_serial(new QRadioButton(QStringLiteral("KISS over a &serial line"), this)),
      m_host(new QLineEdit(QStringLiteral("127.0.0.1"), this)),
      m_port(new QSpinBox(this)),
      m_device(new QLineEdit(QStringLiteral("/dev/ttyUSB0"), this)),
      m_baud(new QComboBox(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
  setWindowTitle(QStringLiteral("Connect to TNC"));
  setObjectName(QStringLiteral("ConnectDialog"));
  m_tcp->setObjectName(QStringLiteral("Tcp"));
  m_serial->setObjectName(QStringLiteral("Serial"));
  m_host->setObjectName(QStringLiteral("Host"));
  m_port->setObjectName(QStringLiteral("Port"));
  m_device->setObjectName(QStringLiteral("Device"));
  m_baud->setObjectName(QStringLiteral("Speed"));
  // The range keeps the port valid whatever is typed, so its changes are not connected to Update
  // below.
  m_port->setRange(1, 65535);
  m_port->setValue(DireWolfKissPort);
  m_baud->setEditable(true);
  for (const int baud : {1200, 4800, 9600, 19200, 38400, 57600, 115200}) m_baud->addItem(QString::number(baud));
  m_baud->setCurrentText(QString::number(DefaultBaud));
  m_tcp->setChecked(true);

  auto* tcp = new QFormLayout;
  tcp->addRow(QStringLiteral("Host"), m_host);
  tcp->addRow(QStringLiteral("Port"), m_port);
  auto* serial = new QFormLayout;
  serial->addRow(QStringLiteral("Device"), m_device);
  serial->addRow(QStringLiteral("Speed (baud)"), m_baud);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tcp);
  layout->addLayout(tcp);
  layout->addWidget(m_serial);
  layout->addLayout(serial);
  layout->addWidget(m_buttons);

  connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // One button is enough: the two radio buttons share a parent and exclude each other, so choosing
  // either one toggles m_tcp.
  connect(m_tcp, &QRadioButton::toggled, this, &ConnectDialog::Update);
  connect(m_host, &QLineEdit::textChanged, this, &ConnectDialog::Update);
  connect(m_device, &QLineEdit::textChanged, this, &ConnectDialog::Update);
  connect(m_baud, &QComboBox::currentTextChanged, this, &ConnectDialog::Update);
  // The defaults were set before the signals were connected, so the first state has to be worked
  // out here.
  Update();
}

// Only the fields of the kind named change; those of the other kind keep what they had.
void ConnectDialog::SetSource(const QString& source) {
  const std::optional<TncAddress> address = Parse(source);
  if (!address) return;
  if (address->kind == TncAddress::Kind::Tcp) {
    m_tcp->setChecked(true);
    m_host->setText(ToQString(address->host));
    m_port->setValue(address->port);
  } else {
    m_serial->setChecked(true);
    m_device->setText(ToQString(address->device));
    m_baud->setCurrentText(QString::number(address->baud));
  }
  Update();
}

// A host with a colon is put in brackets to keep its own colons apart from the port's: "::1" and
// 8001 give "[::1]:8001". What comes back is the parsed address as Describe writes it, not the
// text as typed.
QString ConnectDialog::Source() const {
  const QString text =
      m_tcp->isChecked()
          ? (m_host->text().trimmed().contains(':') ? "[" + m_host->text().trimmed() + "]" : m_host->text().trimmed()) +
                ":" + QString::number(m_port->value())
          : m_device->text().trimmed() + "@" + m_baud->currentText().trimmed();
  const std::optional<TncAddress> address = Parse(text);
  return address ? ToQString(address->Describe()) : QString();
}

void ConnectDialog::Update() {
  const bool tcp = m_tcp->isChecked();
  m_host->setEnabled(tcp);
  m_port->setEnabled(tcp);
  m_device->setEnabled(!tcp);
  m_baud->setEnabled(!tcp);
  m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!Source().isEmpty());
}

// A key not yet stored gives an empty text.
QString LastSource(QSettings& settings) { return settings.value(SourceKey).toString(); }

void RememberSource(QSettings& settings, const QString& source) { settings.setValue(SourceKey, source); }

// The settings change only after an accepted choice, so a cancel keeps the last source.
QString AskForTncSource(QWidget* parent, QSettings& settings) {
  ConnectDialog dialog(parent);
  dialog.SetSource(LastSource(settings));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QString source = dialog.Source();
  if (!source.isEmpty()) RememberSource(settings, source);
  return source;
}

// A plain QSettings finds its store by the organisation and application names set on the
// application object.
QString AskForTncSource(QWidget* parent) {
  QSettings settings;
  return AskForTncSource(parent, settings);
}

}  // namespace qelta::ui
