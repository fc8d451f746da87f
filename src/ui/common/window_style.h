#pragma once

class QWidget;

namespace qelta::ui {

inline constexpr double WindowFontPoints = 8.25;

// The window's own font size and grey background. The layout is fixed in
// twips, so the text must not follow a desktop's larger default font.
void StyleAsWindow(QWidget* widget);

}  // namespace qelta::ui
