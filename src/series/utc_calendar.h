#pragma once

// The calendar a UTC time axis needs, read off the project's own UTC text
// (WriteUtcTime) rather than worked out a second time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelta::series {

// The last millisecond the UTC routines write with a four-digit year
// (9999-12-31T23:59:59.999Z); axes are held within [0, this].
inline constexpr std::int64_t LastUtcMs = 253'402'300'799'999;

struct UtcFields {
  std::string date;   // "2026-12-14", to compare days
  std::string year;   // "2026"
  int month = 1;      // 1 to 12
  std::string day;    // "14", "1": no leading zero
  std::string clock;  // "02:05:30"
};

UtcFields FieldsOf(std::int64_t ms);

// "Jan" to "Dec".
std::string_view MonthName(int month);

// Midnight UTC of the first of the month, or of the year, that holds ms.
std::optional<std::int64_t> StartOfMonth(std::int64_t ms);
std::optional<std::int64_t> StartOfYear(std::int64_t ms);

}  // namespace qelta::series
