#pragma once

#include <array>

#include "ui/panels/panel_layout.h"
#include "ui/common/twips.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace qelta::ui {

// The four controls of one channel: radio button (no visible text), caption,
// read-only value box and unit. Their object names carry the channel number
// (Option1_17, Label1_17, Text1_17, Label2_17) and so does the property
// "index".
struct ChannelRow {
  QRadioButton* option = nullptr;
  QLabel* caption = nullptr;
  QLineEdit* value = nullptr;
  QLabel* unit = nullptr;

  std::array<QWidget*, 4> Widgets() const;
};

ChannelRow BuildChannelRow(QWidget* parent, const RowPlace& place, const TwipScale& scale);

}  // namespace qelta::ui
