#pragma once

#include <QString>

class QLabel;
class QLineEdit;

namespace qelta::ui {

// The layout's widths were made for a narrower font than most desktops
// have. These narrow a control's font, in steps, until its text fits its
// width, and leave the font alone when it fits already.

// Labels: down to MinLabelStretch percent.
inline constexpr int MinLabelStretch = 80;
void FitTextWidth(QLabel* label);

// Value boxes: eight binary digits in a box of 735 twips need more.
inline constexpr int MinValueStretch = 66;
void SetFittedText(QLineEdit* box, const QString& text);

// The frame counter: "#10000000 / 10000000" in a box of 975 twips needs the
// font narrowed further and then made smaller, down to MinCounterPoints.
inline constexpr int MinCounterStretch = 50;
inline constexpr double MinCounterPoints = 6.0;
void SetCounterText(QLineEdit* box, const QString& text);

// Pixels a line edit leaves for its text.
int TextRoom(const QLineEdit* box);

}  // namespace qelta::ui
