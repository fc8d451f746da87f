#pragma once

#include <QWidget>

#include "ui/common/twips.h"

namespace qelta::ui {

inline constexpr const char* ProgramVersion = "1.1";
inline constexpr const char* ReleaseDate = "10 May 2009";

// "Version 1.1    (10 May 2009)": four blanks before the date.
QString VersionText();

// The program's name, version and a picture; not modal, no commands. The
// "links" look like links and react to nothing.
class InfoWindow : public QWidget {
  Q_OBJECT

 public:
  InfoWindow(const TwipScale& scale, QWidget* parent);
};

}  // namespace qelta::ui
