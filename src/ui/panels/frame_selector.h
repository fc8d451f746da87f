#pragma once

#include <QWidget>

#include "ui/common/twips.h"

class QLineEdit;
class QScrollBar;

namespace qelta::ui {

// The frame counter (Text2, "#n / N") and the frame selector (HScroll1),
// which stands on a record number from 1 to the number of records. With no
// records it stands on 0 and cannot be moved.
class FrameSelector : public QWidget {
  Q_OBJECT

 public:
  FrameSelector(const TwipScale& scale, QWidget* parent);

  // New range 1 to count: the position is kept when it lies in it, moved to
  // count when above it and to 1 when there was none. Writes the counter;
  // emits nothing, the caller shows the record.
  void SetCount(int count);
  int Position() const;
  // As the user moving the selector to position (clamped to 1..count):
  // writes the counter and emits positionChanged when it moved. Does nothing
  // while busy or without records.
  void MoveTo(int position);
  // Moves to position (1 to Count()) for the program, as SetCount: writes
  // the counter, emits nothing.
  void SetPosition(int position);
  int Count() const { return m_count; }
  // While a load runs the selector cannot be moved.
  void SetBusy(bool busy);

 signals:
  // The user moved the selector; the counter is already written.
  void positionChanged(int position);

 private:
  void WriteCounter();

  QLineEdit* m_counter;
  QScrollBar* m_bar;
  int m_count = 0;
  bool m_busy = false;
};

}  // namespace qelta::ui
