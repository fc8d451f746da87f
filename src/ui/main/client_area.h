#pragma once

#include "ui/common/twips.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace qelta::ui {

class ChannelBoard;
class ChannelChart;
class FrameSelector;
class SatTimeBox;

// The controls of the main window's client area (11955 x 10755 twips, light
// grey), each at its place: the channel panels, the chart in its frame, the
// picture, the satellite time, the status line and the frame selector.
// Names like Form1, Frame1, Text4 and HScroll1 (in the comments here and as
// the widgets' object names) are the window's documented control names,
// kept so the layout can be checked against that description.
struct ClientArea {
  QWidget* widget = nullptr;
  ChannelBoard* board = nullptr;
  QGroupBox* chartFrame = nullptr;  // Frame1
  ChannelChart* chart = nullptr;    // MSChart1
  SatTimeBox* satTime = nullptr;    // Text5
  QLineEdit* status = nullptr;      // Text4
  FrameSelector* selector = nullptr;
};

inline constexpr int ClientWidth = 11955;
inline constexpr int ClientHeight = 10755;

ClientArea BuildClientArea(const TwipScale& scale);

}  // namespace qelta::ui
