#pragma once

// Where every channel's row sits: five panels of rows, and channel 3's row
// placed beyond the right edge of the window so that it is never seen but
// still holds the values the snapshot writes. All numbers are twips.

#include <vector>

#include "model/channel_catalogue.h"

namespace qelta::ui {

// The x positions of a row's four controls inside its panel, and the widths
// that vary between panels.
struct RowColumns {
  int option;
  int caption;
  int captionWidth;
  int value;
  int unit;
};

struct RowPlace {
  int channel;
  int y;
  RowColumns columns;
  int unitWidth;
};

struct PanelPlace {
  Panel panel;
  const char* objectName;
  const char* caption;  // empty for the holder of the hidden row
  int x, y, width, height;
  std::vector<RowPlace> rows;
};

inline constexpr int OptionSize = 255;
inline constexpr int ValueWidth = 735;
// Rows are 240 apart, so a value box of the usual 285 would cover the top of
// the box below it.
inline constexpr int ValueHeight = 240;
inline constexpr int LabelHeight = 255;

// The five panels, then the holder of channel 3's row (Panel::None).
const std::vector<PanelPlace>& PanelPlaces();

}  // namespace qelta::ui
