#pragma once

#include <QFontMetrics>
#include <QLineEdit>

namespace qelta::ui {

// text as it fits in width: whole, else with the middle of its longest
// path left out (what happened, where and why stay, and the file's name),
// else with the middle of the whole left out.
QString ElidedText(const QFontMetrics& metrics, const QString& text, int width);

// A read-only line that shows a text too long for it as ElidedText does,
// so both the beginning (what happened) and the end (a file's name) stay
// in view. text() stays whole; with the focus, the line shows and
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
