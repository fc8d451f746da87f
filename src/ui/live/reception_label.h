#pragma once

#include <QLabel>
#include <cstdint>
#include <optional>

#include "ui/common/twips.h"

namespace qelta::ui {

// When the frame on view was received, in UTC ("received
// 2026-12-14T01:23:45.678Z"), right of the chart's caption, where the
// client area has room; empty for a frame without a time.
class ReceptionLabel : public QLabel {
  Q_OBJECT

 public:
  ReceptionLabel(const TwipScale& scale, QWidget* host);

  void ShowTime(std::optional<std::int64_t> ms);
};

}  // namespace qelta::ui
