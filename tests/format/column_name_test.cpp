/*
 * Checks the rule that turns a caption into a column name, first on the real catalogue and then on
 * made-up captions. Letters become lower case, digits stay, and whatever lies between them shrinks
 * to one underscore.
 */
#include "format/column_name.h"

#include <gtest/gtest.h>

#include <set>

#include "model/channel_catalogue.h"

namespace qelta {
namespace {

// Every channel's column, by channel number: the names tools see in a
// values export, so a caption edited in the catalogue shows up here.
TEST(ColumnName, EveryChannelsCaptionGivesItsUniqueName) {
  // Several entries show the rule at work: "C&DH" gives c_dh, "Li-Ion" gives li_ion, and the "#"
  // that ends "ROM number #" leaves nothing behind. The order must follow the channel numbers,
  // since the loop compares by index.
  const char* const expected[ChannelCount] = {
      "data_type",          "eeprom_page_addr",   "eeprom_rom_addr",    "satellite_time",     "eps_reset_times",
      "fmr_reset_times",    "c_dh_reset_times",   "cw_reset_times",     "rom_number",         "page_address_stored",
      "rom_address_stored", "temp_solar_cell_1",  "temp_solar_cell_2",  "temp_solar_cell_3",  "temp_solar_cell_4",
      "temp_solar_cell_5",  "temp_solar_cell_6",  "curr_solar_cell_1",  "curr_solar_cell_2",  "curr_solar_cell_3",
      "curr_solar_cell_4",  "curr_solar_cell_5",  "curr_solar_cell_6",  "li_ion_batt_volt",   "bus_voltage",
      "gyro_sensor_x",      "gyro_sensor_y",      "gyro_sensor_z",      "geomagn_sensor_x",   "geomagn_sensor_y",
      "geomagn_sensor_z",   "temp_li_ion_batt_1", "temp_li_ion_batt_2", "temp_gyro_sensor_x", "temp_gyro_sensor_y",
      "temp_gyro_sensor_z", "temp_digitalker",    "temp_transmitter",   "temp_receiver",
  };
  // Two captions that differ only in punctuation or case would give the same name. The set would
  // then hold fewer than 39 entries.
  std::set<std::string> names;
  for (int ch = 0; ch < ChannelCount; ++ch) {
    const std::string name = ColumnName(Channel(ch).label.Name);
    EXPECT_EQ(name, expected[ch]) << "channel " << ch;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(ChannelCount));
}

// Runs at either end vanish instead of leaving an underscore, so a caption made only of such
// characters gives an empty name. In the degree case the blank and both bytes of the sign form a
// single run.
TEST(ColumnName, RunsOfOtherCharactersBecomeOneUnderscoreInside) {
  const struct {
    const char* caption;
    const char* name;
  } cases[] = {
      {"", ""},
      {"  #&  ", ""},
      {"ABC", "abc"},
      {"  Lead and trail  ", "lead_and_trail"},
      {"a--__..b", "a_b"},
      {"Temp \xC2\xB0"
       "C 2",
       "temp_c_2"},  // a non-ASCII letter is another character
      {"x1y2", "x1y2"},
  };
  for (const auto& c : cases) EXPECT_EQ(ColumnName(c.caption), c.name) << c.caption;
}

}  // namespace
}  // namespace qelta
