#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "ui/archive/archive_place.h"
#include "ui/common/open_dialog.h"

class QLineEdit;

namespace qelta::ui {

// Archive Settings...: where the archive is, a file (Browse... picks one,
// there or not yet) or a PostgreSQL server's URI. A password the chosen
// URI carries is not shown: the URI appears without it and, left as it
// is, keeps it.
class ArchiveSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  ArchiveSettingsDialog(const ArchivePlace& place, ArchiveFileDialog browse, QWidget* parent = nullptr);

  // The place as edited, empty for the user's own archive.
  QString Chosen() const;

 private:
  void OnBrowse();

  ArchivePlace m_place;
  ArchiveFileDialog m_browse;
  QLineEdit* m_location;
  QString m_shownChosen;  // m_place.chosen as shown
};

// Asks with the dialog; nothing when cancelled.
using ArchiveSettingsSeam = std::function<std::optional<QString>(QWidget* parent, const ArchivePlace& place)>;
std::optional<QString> AskForArchivePlace(QWidget* parent, const ArchivePlace& place);

}  // namespace qelta::ui
