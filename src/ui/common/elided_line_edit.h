#pragma once

#include <QLineEdit>

namespace qelta::ui {

// A read-only line that shows a text too long for it with its middle left
// out, so both the beginning (what happened) and the end (a file's name)
// stay in view. text() stays whole; with the focus, the line shows and
// scrolls the whole text for selecting and copying, and the mouse resting
// on it shows the whole text as a tooltip.
class ElidedLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit ElidedLineEdit(QWidget* parent = nullptr);

  // What the line shows without the focus.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRect TextRect() const;
};

}  // namespace qelta::ui
