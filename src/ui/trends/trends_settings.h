#pragma once

#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "archive/channel_trend.h"

namespace qelta::ui {

// What Trends shows again when it next opens: the channels, the x axis and
// the window's size. Nothing stored (or nothing sensible) is left empty.
struct TrendsChoice {
  std::vector<int> channels;
  std::optional<archive::TrendAxis> axis;
  QSize size;
};

// From the settings file (empty: the user's own settings).
TrendsChoice LoadTrendsChoice(const QString& settingsFile);
void SaveTrendsChoice(const QString& settingsFile, const TrendsChoice& choice);

}  // namespace qelta::ui
