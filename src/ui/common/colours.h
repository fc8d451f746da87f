#pragma once

// Colours as the layout gives them: &H00BBGGRR, red in the lowest byte.

#include <QColor>
#include <cstdint>

namespace qelta::ui {

inline QColor FromBgr(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

inline constexpr std::uint32_t WindowGrey = 0x00E0E0E0;
inline constexpr std::uint32_t ValueWhite = 0x00FFFFFF;
inline constexpr std::uint32_t HighlightYellow = 0x00C0FFFF;
inline constexpr std::uint32_t StatusTextGrey = 0x00808080;
inline constexpr std::uint32_t LinkBlue = 0x00FF0000;

}  // namespace qelta::ui
