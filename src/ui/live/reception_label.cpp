#include "ui/live/reception_label.h"

#include "ui/common/qt_text.h"

namespace qelta::ui {

ReceptionLabel::ReceptionLabel(const TwipScale& scale, QWidget* host) : QLabel(host) {
  setObjectName(QStringLiteral("ReceivedTime"));
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The chart frame's caption row, right half: the longest caption ends
  // well before it.
  Place(this, scale, 6720, 5640, 11775 - 6720, 240);
}

void ReceptionLabel::ShowTime(std::optional<std::int64_t> ms) { setText(ReceivedText(ms)); }

}  // namespace qelta::ui
