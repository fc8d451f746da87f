/*
 * Filters ShortcutOverride, which Qt sends to the focused widget before it tries shortcuts, so
 * line edits give up the window's keys.
 */
#include "ui/main/window_keys.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace qelta::ui {

bool WindowKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (box == nullptr) return false;
  if (key->matches(QKeySequence::Copy)) {
    if (box->hasSelectedText()) return false;
  } else if (!m_windowKeys.contains(QKeySequence(key->keyCombination()))) {
    return false;
  }
  // Not claimed: the window's shortcut takes the key.
  event->ignore();
  // True keeps the event from the box, which could otherwise accept it.
  return true;
}

}  // namespace qelta::ui
