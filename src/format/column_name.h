#pragma once

#include <string>
#include <string_view>

namespace qelta {

// A caption as a column name tools can use without quoting: lower case,
// every run of characters other than ASCII letters and digits turned into
// one '_', none at either end ("C&DH reset times   " gives
// "c_dh_reset_times", "ROM number #" gives "rom_number").
std::string ColumnName(std::string_view caption);

}  // namespace qelta
