#pragma once

#include <cstdint>
#include <string>

#include "model/channel_catalogue.h"

namespace qelta {

// The byte as 8 characters "0"/"1", most significant bit first.
std::string ByteToBits(std::uint8_t b);

// Rounds to the nearest whole number, an exact half going to the even one.
double RoundHalfEven(double value);

// The value rounded half-to-even, in upper-case hexadecimal without leading
// zeros ("0" for zero).
std::string HexForm(double value);

// The value rounded half-to-even, in decimal; the exact whole number even
// beyond the 32-bit range.
std::string IntegerForm(double value);

// Whole seconds as "Dd HH:MM:SS" (200000 gives "2d 07:33:20").
std::string FormatSatTime(std::int64_t seconds);

// The text a channel's value box shows, by its display kind. The time kind
// shows the integer seconds; the satellite-time box uses SatTimeText.
std::string DisplayText(double value, DisplayKind kind, char decimalSeparator);

// The satellite-time box text for channel 3's value.
std::string SatTimeText(double channel3Value);

}  // namespace qelta
