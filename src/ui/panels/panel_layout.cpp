/*
 * Holds the window's layout as a table of panels, each with its rows' channel numbers and
 * positions. Rows turns pairs of channel and y into rows that share one set of columns, Join puts
 * two lists of rows together, and Build assembles the whole. PanelPlaces builds the table on its
 * first call and returns the same one from then on.
 */
#include "ui/panels/panel_layout.h"

namespace qelta::ui {
namespace {

constexpr RowColumns Standard{240, 600, 1935, 2520, 3360};
constexpr RowColumns VoltageColumns{240, 600, 1815, 2400, 3240};
// The columns of VoltageColumns moved 4080 to the right, for a second block of rows beside the
// first: 240 becomes 4320 and 2400 becomes 6480.
constexpr RowColumns TemperatureRight{4320, 4680, 1815, 6480, 7320};
// Channel 3's row: the window places its controls at x 12840, 13200, 15120
// and 16560; the holder starts at 12600.
constexpr RowColumns HiddenColumns{240, 600, 1935, 2520, 3960};

constexpr int Unit = 375;
constexpr int WideUnit = 495;  // "gauss"

std::vector<RowPlace> Rows(std::initializer_list<std::pair<int, int>> channelAtY, RowColumns columns) {
  std::vector<RowPlace> rows;
  for (const auto& [channel, y] : channelAtY) rows.push_back({channel, y, columns, Unit});
  return rows;
}

std::vector<RowPlace> Join(std::vector<RowPlace> a, const std::vector<RowPlace>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every channel needs a row here, as ChannelBoard asserts; a channel listed twice would leave the
// board with only the later row.
std::vector<PanelPlace> Build() {
  std::vector<RowPlace> magnetometer = Rows({{28, 1200}, {29, 1440}, {30, 1680}}, Standard);
  // Rows has given these three the usual unit width, so they are widened before being joined to
  // the others.
  for (RowPlace& row : magnetometer) row.unitWidth = WideUnit;
  const std::vector<RowPlace> sensor = Join(Join(Rows({{25, 360}, {26, 600}, {27, 840}}, Standard), magnetometer),
                                            Rows({{33, 2040}, {34, 2280}, {35, 2520}}, Standard));
  return {
      {Panel::Rom, "ROM", "ROM", 0, 120, 3975, 3255,
       Rows(
           {{0, 360}, {1, 600}, {2, 840}, {8, 1080}, {9, 1320}, {10, 1560}, {4, 2040}, {5, 2280}, {6, 2520}, {7, 2760}},
           Standard)},
      {Panel::Temperature, "Frame2", "Temperature", 4080, 120, 7815, 2175,
       Join(Rows({{11, 360}, {12, 600}, {13, 840}, {14, 1080}, {15, 1320}, {16, 1560}}, Standard),
            Rows({{36, 360}, {37, 600}, {38, 840}, {31, 1320}, {32, 1560}}, TemperatureRight))},
      {Panel::Current, "Frame3", "Current", 0, 3480, 3975, 2055,
       Rows({{17, 360}, {18, 600}, {19, 840}, {20, 1080}, {21, 1320}, {22, 1560}}, Standard)},
      {Panel::Sensor, "Frame4", "Sensor", 4080, 2400, 3975, 3135, sensor},
      {Panel::Voltage, "Frame5", "Voltage", 8160, 2400, 3735, 1095, Rows({{23, 360}, {24, 600}}, VoltageColumns)},
      {Panel::None, "HiddenRows", "", 12600, 5640, 4500, 300, Rows({{3, 0}}, HiddenColumns)},
  };
}

}  // namespace

const std::vector<PanelPlace>& PanelPlaces() {
  static const std::vector<PanelPlace> places = Build();
  return places;
}

}  // namespace qelta::ui
