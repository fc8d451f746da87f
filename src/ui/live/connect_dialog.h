#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QRadioButton;
class QSettings;
class QSpinBox;

namespace qelta::ui {

// Asks where the TNC is; returns the source as the command line names it
// ("127.0.0.1:8001", "/dev/ttyUSB0@9600"), or an empty text when the user
// cancels. The window holds one of these so tests can answer in its place.
using ConnectTncDialog = std::function<QString(QWidget* parent)>;

// File > Connect to TNC...: KISS over TCP (host and port) or over a serial
// line (device and speed). OK rests while the choice names no source.
class ConnectDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ConnectDialog(QWidget* parent = nullptr);

  // The fields set from a source text; a text that names no source leaves
  // the defaults (Dire Wolf's port on this machine).
  void SetSource(const QString& source);
  // The source the fields name, or an empty text.
  QString Source() const;

 private:
  void Update();

  QRadioButton* m_tcp;
  QRadioButton* m_serial;
  QLineEdit* m_host;
  QSpinBox* m_port;
  QLineEdit* m_device;
  QComboBox* m_baud;
  QDialogButtonBox* m_buttons;
};

// The last source chosen, kept in settings, and the dialog starting from it
// that keeps the new choice when accepted.
QString LastSource(QSettings& settings);
void RememberSource(QSettings& settings, const QString& source);
QString AskForTncSource(QWidget* parent, QSettings& settings);

// The dialog the window uses outside tests, on the program's settings.
QString AskForTncSource(QWidget* parent);

}  // namespace qelta::ui
