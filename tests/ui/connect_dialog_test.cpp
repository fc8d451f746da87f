// The connect dialog, its remembered choice, and the window's command line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>

#include "support/temp_dir.h"
#include "ui/live/connect_dialog.h"
#include "ui/live/window_start.h"

namespace qelta::uitest {
namespace {

// Looks the widget up by object name at any depth under the dialog. A name that is not found is
// recorded as a failure but the null is still returned, and the callers here use the result at
// once, so the names must match those set in the dialog exactly.
template <typename W>
W* Child(const QWidget& dialog, const char* name) {
  W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// Takes the first button box it finds, without a name, so it relies on the dialog holding just
// one, with an OK button in it.
bool OkEnabled(const ui::ConnectDialog& dialog) {
  return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
}

// What the user enters and the source it names; none where OK must rest.
TEST(ConnectDialog, FieldsNameTheSource) {
  struct Case {
    bool serial;
    const char* host;
    int port;
    const char* device;
    const char* speed;
    // The text Source() must give; empty means the fields name no source, and then OK must be
    // disabled too.
    const char* source;
  };
  // Spaces around a host are dropped, and an IPv6 host gets brackets so that its own colons stay
  // apart from the port's: "::1" with 8001 becomes "[::1]:8001". A speed that is no number, or a
  // device without its leading path, gives no source at all. The fields of the other kind are
  // never entered, so their values in a row do not matter.
  const Case cases[] = {
      {false, "127.0.0.1", 8001, "", "", "127.0.0.1:8001"},
      {false, " tnc.local ", 8100, "", "", "tnc.local:8100"},
      {false, "::1", 8001, "", "", "[::1]:8001"},
      {false, "", 8001, "", "", ""},
      {true, "", 0, "/dev/ttyUSB0", "9600", "/dev/ttyUSB0@9600"},
      {true, "", 0, "/dev/ttyS1", "1200", "/dev/ttyS1@1200"},
      {true, "", 0, "/dev/ttyS1", "fast", ""},
      {true, "", 0, "ttyS1", "9600", ""},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, so that nothing typed for one case can complete the next.
    ui::ConnectDialog dialog;
    Child<QRadioButton>(dialog, c.serial ? "Serial" : "Tcp")->setChecked(true);
    if (c.serial) {
      Child<QLineEdit>(dialog, "Device")->setText(QString::fromLatin1(c.device));
      // Free text such as "fast" gets in only if the combo box is editable; otherwise
      // setCurrentText just picks a matching item.
      Child<QComboBox>(dialog, "Speed")->setCurrentText(QString::fromLatin1(c.speed));
    } else {
      Child<QLineEdit>(dialog, "Host")->setText(QString::fromLatin1(c.host));
      Child<QSpinBox>(dialog, "Port")->setValue(c.port);
    }
    EXPECT_EQ(dialog.Source().toStdString(), c.source);
    EXPECT_EQ(OkEnabled(dialog), *c.source != '\0') << c.source;
    EXPECT_EQ(Child<QLineEdit>(dialog, "Host")->isEnabled(), !c.serial);
  }
}

// The choice accepted is the one the next dialog starts from, in the
// settings the caller gives (here a file of the test's own).
TEST(ConnectDialog, RemembersTheLastChoice) {
  testing::TempDir dir;
  // The folder is declared before the settings, so the settings write themselves out and close
  // before the folder is removed.
  QSettings settings(QString::fromStdString(dir.File("qelta.conf")), QSettings::IniFormat);
  EXPECT_EQ(ui::LastSource(settings), "");
  // A serial source first, then a TCP one, so the second round also shows that a new choice
  // replaces a stored one of the other kind.
  for (const char* source : {"/dev/ttyACM0@4800", "192.0.2.7:8100"}) {
    // AskForTncSource blocks in the modal dialog's own event loop. The timer has to be queued
    // before the call, as it fires inside that loop; queued after it, nothing would ever accept
    // the dialog.
    QTimer::singleShot(0, [source] {
      auto* dialog = qobject_cast<ui::ConnectDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->SetSource(QString::fromLatin1(source));
      dialog->accept();
    });
    EXPECT_EQ(ui::AskForTncSource(nullptr, settings).toStdString(), source);
    EXPECT_EQ(ui::LastSource(settings).toStdString(), source);
    // Takes the stored text through the fields and back, so a source that SetSource could not
    // split would show here.
    ui::ConnectDialog next;
    next.SetSource(ui::LastSource(settings));
    EXPECT_EQ(next.Source().toStdString(), source);
  }
  // Closing counts as cancelling: the answer is empty and the choice stored by the second round
  // stays.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_EQ(ui::AskForTncSource(nullptr, settings), "");
  EXPECT_EQ(ui::LastSource(settings), "192.0.2.7:8100");
}

TEST(WindowStart, ArgumentsChooseHowTheWindowStarts) {
  using Action = ui::WindowStart::Action;
  struct Case {
    QStringList args;
    Action action;
    const char* value;  // the log or source; the error when none
    const char* folder;
  };
  const Case cases[] = {
      {{}, Action::None, "", ""},
      {{"pass.kss"}, Action::Open, "pass.kss", ""},
      {{"--connect", "127.0.0.1:8001"}, Action::Connect, "127.0.0.1:8001", ""},
      {{"--connect", "/dev/ttyUSB0@1200", "--record", "/srv/passes"},
       Action::Connect,
       "/dev/ttyUSB0@1200",
       "/srv/passes"},
      {{"--record", "/srv", "--connect", "h:1"}, Action::Connect, "h:1", "/srv"},
      {{"--follow", "live.kss"}, Action::Follow, "live.kss", ""},
  };
  for (const Case& c : cases) {
    QString error;
    const auto start = ui::ParseWindowStart(c.args, &error);
    ASSERT_TRUE(start) << c.args.join(' ').toStdString() << ": " << error.toStdString();
    EXPECT_EQ(start->action, c.action);
    // Only Connect fills the source; the other actions are checked by their log, which for None
    // must be empty.
    EXPECT_EQ((c.action == Action::Connect ? start->source : start->log).toStdString(), c.value);
    EXPECT_EQ(start->recordFolder.toStdString(), c.folder);
  }
  // Here the value is the exact error text; the action and folder are not looked at. Port 0 is
  // refused as just below the range, while "h:1" above is accepted.
  const Case bad[] = {
      {{"--connect", "localhost"},
       Action::None,
       "bad source 'localhost' (give HOST:PORT, or a serial device path such as /dev/ttyUSB0@9600)",
       ""},
      {{"--connect", "h:0"}, Action::None, "bad port '0' in source 'h:0' (1 to 65535)", ""},
      {{"--connect"}, Action::None, "--connect needs a value", ""},
      {{"--follow", "a.kss", "--record", "/srv"}, Action::None, "--record goes with --connect", ""},
      {{"a.kss", "b.kss"}, Action::None, "one log or source at a time: 'b.kss'", ""},
      {{"--listen", "h:1"}, Action::None, "unknown option '--listen'", ""},
  };
  for (const Case& c : bad) {
    QString error;
    EXPECT_FALSE(ui::ParseWindowStart(c.args, &error)) << c.value;
    EXPECT_EQ(error.toStdString(), c.value);
  }
}

}  // namespace
}  // namespace qelta::uitest
