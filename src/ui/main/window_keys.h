#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

namespace qelta::ui {

// A line edit claims Ctrl+C, Ctrl+Home and Ctrl+End for itself even when it
// has nothing to copy or is read-only. Installed on the window's boxes, this
// hands those keys to the window's commands instead, unless the box has text
// selected to copy.
class WindowKeyFilter : public QObject {
 public:
  WindowKeyFilter(QList<QKeySequence> windowKeys, QObject* parent)
      : QObject(parent), m_windowKeys(std::move(windowKeys)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<QKeySequence> m_windowKeys;
};

}  // namespace qelta::ui
