/*
 * Writes a snapshot to a .tlm path derived from the log's and turns the outcome into status text.
 */
#include "ui/main/tlm_command.h"

#include "export/output_path.h"
#include "model/error.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {

QString WriteTlmBeside(const QString& logPath, const TlmSnapshot& snapshot) {
  const std::string log = ToPathString(logPath);
  const std::string tlmPath = DeriveOutputPath(log, ".tlm");
  // Checked before the writer runs, because afterwards the log's content would already be
  // replaced.
  if (IsSameFile(log, tlmPath)) {
    return QStringLiteral("cannot write '%1': it would replace the log itself").arg(FromPathString(tlmPath));
  }
  try {
    WriteTlmFile(tlmPath, snapshot);
  } catch (const QeltaError& e) {
    return QString::fromStdString(e.what());
  }
  return FromPathString(tlmPath) + QStringLiteral(" written");
}

}  // namespace qelta::ui
