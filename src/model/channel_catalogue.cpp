/*
 * Holds the constant table from which Channels() and Channel() take each channel's caption, unit,
 * panel and display kind. A row carries no number of its own: its position is the channel number,
 * so Satellite Time, the fourth row, is channel 3. Moving a row therefore relabels the record
 * values at the indexes it crosses.
 */
#include "model/channel_catalogue.h"

namespace qelta {
namespace {

using enum Panel;
using enum DisplayKind;

// Two UTF-8 bytes spell the degree sign. The literal is split because a hex escape takes in every
// hex digit after it: joined, the C would become part of the second escape.
constexpr std::string_view DegC =
    "\xC2\xB0"
    "C";

// Too many rows do not compile, but too few do: the missing ones at the end would have empty text,
// panel Rom and display Bits. Captions of channels 0 to 12 are 19 characters wide, the later ones
// 18.
constexpr std::array<ChannelInfo, ChannelCount> Catalogue = {{
    {{"Data Type          ", ""}, Rom, Bits},
    {{"EEPROM page addr   ", ""}, Rom, Hex},
    {{"EEPROM ROM addr    ", ""}, Rom, Hex},
    {{"Satellite Time     ", "sec"}, None, Time},
    {{"EPS reset times    ", ""}, Rom, Integer},
    {{"FMR reset times    ", ""}, Rom, Integer},
    {{"C&DH reset times   ", ""}, Rom, Integer},
    {{"CW reset times     ", ""}, Rom, Integer},
    {{"ROM number #       ", ""}, Rom, Integer},
    {{"Page address stored", ""}, Rom, Hex},
    {{"ROM address stored ", ""}, Rom, Hex},
    {{"Temp Solar Cell 1  ", DegC}, Temperature, Fixed},
    {{"Temp Solar Cell 2  ", DegC}, Temperature, Fixed},
    {{"Temp Solar Cell 3 ", DegC}, Temperature, Fixed},
    {{"Temp Solar Cell 4 ", DegC}, Temperature, Fixed},
    {{"Temp Solar Cell 5 ", DegC}, Temperature, Fixed},
    {{"Temp Solar Cell 6 ", DegC}, Temperature, Fixed},
    {{"Curr Solar Cell 1 ", "mA"}, Current, Fixed},
    {{"Curr Solar Cell 2 ", "mA"}, Current, Fixed},
    {{"Curr Solar Cell 3 ", "mA"}, Current, Fixed},
    {{"Curr Solar Cell 4 ", "mA"}, Current, Fixed},
    {{"Curr Solar Cell 5 ", "mA"}, Current, Fixed},
    {{"Curr Solar Cell 6 ", "mA"}, Current, Fixed},
    {{"Li-Ion Batt Volt  ", "V"}, Voltage, Fixed},
    {{"Bus Voltage       ", "V"}, Voltage, Fixed},
    {{"Gyro Sensor X     ", "rad/s"}, Sensor, Fixed},
    {{"Gyro Sensor Y     ", "rad/s"}, Sensor, Fixed},
    {{"Gyro Sensor Z     ", "rad/s"}, Sensor, Fixed},
    {{"Geomagn Sensor X  ", "gauss"}, Sensor, Fixed},
    {{"Geomagn Sensor Y  ", "gauss"}, Sensor, Fixed},
    {{"Geomagn Sensor Z  ", "gauss"}, Sensor, Fixed},
    {{"Temp Li-Ion Batt 1", DegC}, Temperature, Fixed},
    {{"Temp Li-Ion Batt 2", DegC}, Temperature, Fixed},
    {{"Temp Gyro Sensor X", DegC}, Sensor, Fixed},
    {{"Temp Gyro Sensor Y", DegC}, Sensor, Fixed},
    {{"Temp Gyro Sensor Z", DegC}, Sensor, Fixed},
    {{"Temp Digitalker   ", DegC}, Temperature, Fixed},
    {{"Temp Transmitter  ", DegC}, Temperature, Fixed},
    {{"Temp Receiver     ", DegC}, Temperature, Fixed},
}};

}  // namespace

const std::array<ChannelInfo, ChannelCount>& Channels() { return Catalogue; }

}  // namespace qelta
