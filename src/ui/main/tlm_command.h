#pragma once

#include <QString>

#include "export/tlm_writer.h"

namespace qelta::ui {

// Writes the snapshot beside the log; returns the status line's text:
// "<path> written", or why it was not.
QString WriteTlmBeside(const QString& logPath, const TlmSnapshot& snapshot);

}  // namespace qelta::ui
