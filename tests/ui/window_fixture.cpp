/*
 * Drives a main window without real dialogs: the constructor fills the seams with lambdas that
 * take answers from the front of queues, then builds the window from them. A test queues its
 * answers first, then triggers actions by object name and reads the widgets back. A dialog that
 * finds its queue empty gets a cancel instead of waiting.
 */
#include "window_fixture.h"

#include <QAction>
#include <QRadioButton>

namespace qelta::uitest {

WindowTest::WindowTest() {
  seams.openDialog = [this](QWidget*, const QString& startFolder) {
    dialogFolders.push_back(startFolder);
    ++dialogCalls;
    if (dialogAnswers.empty()) return QString();
    QString answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
  };
  // Must follow the assignment above; both dialogs then share one answer queue, one folder list
  // and one call count.
  seams.followDialog = seams.openDialog;
  seams.connectDialog = [this](QWidget*) {
    if (connectAnswers.empty()) return QString();
    QString answer = connectAnswers.front();
    connectAnswers.pop_front();
    return answer;
  };
  seams.quit = [this] { ++quitCalls; };
  seams.frameDialog = [this](QWidget*, int current, int count) -> std::optional<int> {
    frameAsked.emplace_back(current, count);
    // A queued nullopt and an empty queue both cancel, but the request is recorded either way.
    if (frameAnswers.empty()) return std::nullopt;
    const std::optional<int> answer = frameAnswers.front();
    frameAnswers.pop_front();
    return answer;
  };
  seams.savePngDialog = [this](QWidget*, const QString& suggested) {
    pngSuggested = suggested;
    if (pngAnswers.empty()) return QString();
    QString answer = pngAnswers.front();
    pngAnswers.pop_front();
    return answer;
  };
  seams.yieldInterval = std::chrono::milliseconds(0);
  seams.settingsFile = QString::fromStdString(settingsDir.File("settings.ini"));
  seams.decimalSeparator = '.';
  seams.archivePath = QString::fromStdString(settingsDir.File("archive.sqlite"));
  // Comes last because the window is built from the seams, so they must be complete by now.
  window = std::make_unique<ui::MainWindow>(seams);
}

WindowTest::~WindowTest() = default;

std::string WindowTest::MakeLog(const std::string& name, const Bytes& bytes) {
  const std::string path = dir.File(name);
  WriteBytes(path, bytes);
  return path;
}

void WindowTest::Open(const std::string& path) {
  // Joins the back of the queue, so answers left from earlier are used before this path.
  dialogAnswers.push_back(QString::fromStdString(path));
  Trigger("MenuFileOpen");
}

void WindowTest::Trigger(const char* actionName) {
  QAction* action = window->findChild<QAction*>(QString::fromLatin1(actionName));
  // A failed assertion returns from this helper only; the calling test carries on.
  ASSERT_NE(action, nullptr) << actionName;
  action->trigger();
}

QLineEdit* WindowTest::Box(int channel) const { return Find<QLineEdit>(QStringLiteral("Text1_%1").arg(channel)); }

std::string WindowTest::Text(const char* lineEditName) const {
  return Find<QLineEdit>(QString::fromLatin1(lineEditName))->text().toStdString();
}

void WindowTest::Select(int channel) { Find<QRadioButton>(QStringLiteral("Option1_%1").arg(channel))->click(); }

}  // namespace qelta::uitest
