/*
 * Keeps the chosen channels, axis and window size under three settings keys and reads them back.
 * Loading checks each value, so an unusable one leaves its field empty; saving writes what it is
 * given.
 */
#include "ui/trends/trends_settings.h"

#include <QStringList>

#include "model/channel_catalogue.h"
#include "ui/common/settings_file.h"

namespace qelta::ui {
namespace {

const QString ChannelsKey = QStringLiteral("trends/channels");
const QString AxisKey = QStringLiteral("trends/axis");
const QString SizeKey = QStringLiteral("trends/size");
constexpr int MaxChannels = 4;
constexpr int MinSide = 200;

}  // namespace

TrendsChoice LoadTrendsChoice(const QString& settingsFile) {
  const auto settings = OpenSettings(settingsFile);
  TrendsChoice choice;
  // A file edited by hand or from another version: what does not name a
  // channel is passed over.
  for (const QString& text : settings->value(ChannelsKey).toStringList()) {
    bool ok = false;
    const int channel = text.toInt(&ok);
    // Of "17", "x", "-3" and "5", 17 and 5 are kept in that order. Duplicates pass, and valid
    // channels beyond MaxChannels are dropped.
    if (ok && channel >= 0 && channel < ChannelCount && static_cast<int>(choice.channels.size()) < MaxChannels) {
      choice.channels.push_back(channel);
    }
  }
  bool ok = false;
  const int axis = settings->value(AxisKey).toInt(&ok);
  // The bounds check relies on ReceptionTime and ArchiveOrder being the lowest and highest axis
  // numbers.
  if (ok && axis >= static_cast<int>(archive::TrendAxis::ReceptionTime) &&
      axis <= static_cast<int>(archive::TrendAxis::ArchiveOrder)) {
    choice.axis = static_cast<archive::TrendAxis>(axis);
  }
  const QSize size = settings->value(SizeKey).toSize();
  if (size.width() >= MinSide && size.height() >= MinSide) choice.size = size;
  return choice;
}

void SaveTrendsChoice(const QString& settingsFile, const TrendsChoice& choice) {
  const auto settings = OpenSettings(settingsFile);
  QStringList channels;
  for (const int channel : choice.channels) channels << QString::number(channel);
  settings->setValue(ChannelsKey, channels);
  // An unset axis or invalid size leaves the stored value alone, whereas the channel list is
  // overwritten even when empty.
  if (choice.axis) settings->setValue(AxisKey, static_cast<int>(*choice.axis));
  if (choice.size.isValid()) settings->setValue(SizeKey, choice.size);
}

}  // namespace qelta::ui
