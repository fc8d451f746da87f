#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace qelta::ui {

// A small satellite with two solar wings over the rim of the earth, drawn
// here so the program carries no picture files.
QPixmap DrawSatellitePicture(QSize size);

// The satellite alone on a transparent ground, for the windows' icon.
QIcon SatelliteIcon();

}  // namespace qelta::ui
