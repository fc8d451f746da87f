#pragma once

// The station's settings file, shared by the window and the commands. It
// lies beside the window's own settings (QELTA/qelta.conf under
// $XDG_CONFIG_HOME), in a file of its own: the window rewrites its file
// whole from memory whenever it saves, which would undo a command's change
// made meanwhile, and a file of plain lines needs no Qt to read.
//
//   # comments and blank lines are ignored
//   callsign=JA1ZZZ
//   latitude=35.6800        degrees, north positive
//   longitude=139.7600      degrees, east positive
//   norad=12345
//   server=satnogs          one line per server; "satnogs" or a URL
//   forward=true            the window forwards live passes

#include <string>

#include "network/station.h"

namespace qelta::network {

// $XDG_CONFIG_HOME/QELTA/station.conf, else ~/.config/QELTA/station.conf;
// empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string DefaultStationFile();

// The station file beside a settings file the window was given.
std::string StationFileBeside(const std::string& settingsFile);

// Reads the file; a missing file is an empty station. Throws QeltaError
// naming the file and line for a value that cannot be read, or when the
// file cannot be read.
Station ReadStationFile(const std::string& path);

// Writes the file whole (a new file renamed over the old one), creating its
// folder; throws QeltaError naming the file when it cannot.
void WriteStationFile(const std::string& path, const Station& station);

}  // namespace qelta::network
