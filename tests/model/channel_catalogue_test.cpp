/*
 * Pins the fixed table of channels: caption widths, units, and the panel and display kind of a
 * channel. The tests read it through Channel(ch) and Channels() and share no state, so a changed
 * entry shows up as a failure naming its channel or its panel's count.
 */
#include "model/channel_catalogue.h"

#include <gtest/gtest.h>

#include <map>

namespace qelta {
namespace {

TEST(ChannelCatalogue, CaptionsKeepTheirPaddingWidth) {
  // Captions pad the value apart in the TLM file: 19 characters for the ROM
  // rows and the first two solar-cell temperatures, 18 for the rest.
  for (int ch = 0; ch < ChannelCount; ++ch) {
    EXPECT_EQ(Channel(ch).label.Name.size(), ch <= 12 ? 19u : 18u) << "channel " << ch;
  }
  EXPECT_EQ(Channel(0).label.Name, "Data Type          ");
  EXPECT_EQ(Channel(9).label.Name, "Page address stored");
  EXPECT_EQ(Channel(17).label.Name, "Curr Solar Cell 1 ");
}

TEST(ChannelCatalogue, UnitsAreEmptyNotBlankWhereThereIsNone) {
  // The degree sign is two UTF-8 bytes, and "C" stands in a literal of its own because the
  // compiler would otherwise read it as a further hex digit of \xB0.
  const std::map<int, std::string_view> units = {
      {0, ""},
      {1, ""},
      {3, "sec"},
      {10, ""},
      {11,
       "\xC2\xB0"
       "C"},
      {17, "mA"},
      {23, "V"},
      {25, "rad/s"},
      {28, "gauss"},
      {33,
       "\xC2\xB0"
       "C"},
      {38,
       "\xC2\xB0"
       "C"},
  };
  for (const auto& [ch, unit] : units) EXPECT_EQ(Channel(ch).label.Unit, unit) << "channel " << ch;
}

TEST(ChannelCatalogue, PanelsAndDisplayKinds) {
  // A panel's count starts at zero on first use. The counts below add up to 39, channels 0 to 38,
  // so moving a channel to another panel upsets two of them.
  std::map<Panel, int> rows;
  for (const auto& c : Channels()) ++rows[c.panel];
  EXPECT_EQ(rows[Panel::Rom], 10);
  EXPECT_EQ(rows[Panel::Temperature], 11);
  EXPECT_EQ(rows[Panel::Current], 6);
  EXPECT_EQ(rows[Panel::Sensor], 9);
  EXPECT_EQ(rows[Panel::Voltage], 2);
  EXPECT_EQ(rows[Panel::None], 1);
  EXPECT_EQ(Channel(3).panel, Panel::None);
  EXPECT_EQ(Channel(0).display, DisplayKind::Bits);
  for (int ch : {1, 2, 9, 10}) EXPECT_EQ(Channel(ch).display, DisplayKind::Hex) << ch;
  EXPECT_EQ(Channel(3).display, DisplayKind::Time);
  for (int ch : {4, 5, 6, 7, 8}) EXPECT_EQ(Channel(ch).display, DisplayKind::Integer) << ch;
  for (int ch = 11; ch < ChannelCount; ++ch) EXPECT_EQ(Channel(ch).display, DisplayKind::Fixed) << ch;
}

}  // namespace
}  // namespace qelta
