#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

namespace qelta::ui {

// A small satellite with two solar wings over the rim of the earth, drawn
// here so the program carries no picture files.
QPixmap DrawSatellitePicture(QSize size);

// The satellite alone on a transparent ground, for the windows' icon.
QIcon SatelliteIcon();

// The same satellite as a side x side image, for the icon files a desktop
// shows.
QImage SatelliteImage(int side);

}  // namespace qelta::ui
