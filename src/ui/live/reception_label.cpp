#include "ui/live/reception_label.h"

#include "format/utc_time.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {

ReceptionLabel::ReceptionLabel(const TwipScale& scale, QWidget* host) : QLabel(host) {
  setObjectName(QStringLiteral("ReceivedTime"));
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The chart frame's caption row, right half: the longest caption ends
  // well before it.
  Place(this, scale, 6720, 5640, 11775 - 6720, 240);
}

void ReceptionLabel::ShowTime(std::optional<std::int64_t> ms) {
  setText(ms && *ms >= 0 ? QStringLiteral("received ") + ToQString(UtcTime(*ms)) : QString());
}

}  // namespace qelta::ui
