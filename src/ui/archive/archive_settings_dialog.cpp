/*
 * Edits the archive's place as one line of text and hands back what to store. The constructor
 * fills the field with the chosen place as it may be shown and remembers that text, so that Chosen
 * can tell an untouched field from an edited one. AskForArchivePlace runs the dialog and reads
 * Chosen after OK; a cancel gives nullopt, which callers must keep apart from an empty string, the
 * user's own archive.
 */
#include "ui/archive/archive_settings_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/archive_location.h"

namespace qelta::ui {
namespace {

constexpr int LocationMinimumWidth = 460;

QLabel* Note(const QString& text, QWidget* parent, const char* objectName) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(objectName));
  label->setWordWrap(true);
  return label;
}

}  // namespace

ArchiveSettingsDialog::ArchiveSettingsDialog(const ArchivePlace& place, ArchiveFileDialog browse, QWidget* parent)
    : QDialog(parent),
      m_place(place),
      m_browse(std::move(browse)),
      m_location(new QLineEdit(this)),
      m_shownChosen(ShownLocation(place.chosen)) {
  setWindowTitle(QStringLiteral("Archive Settings"));
  setObjectName(QStringLiteral("ArchiveSettingsDialog"));
  m_location->setObjectName(QStringLiteral("ArchiveLocation"));
  m_location->setText(m_shownChosen);
  // A placeholder rather than text: Chosen then still returns an empty string, not this path as if
  // it had been picked.
  m_location->setPlaceholderText(place.defaultPath);
  m_location->setMinimumWidth(LocationMinimumWidth);
  auto* browseButton = new QPushButton(QStringLiteral("Browse..."), this);
  browseButton->setObjectName(QStringLiteral("ArchiveBrowse"));
  connect(browseButton, &QPushButton::clicked, this, &ArchiveSettingsDialog::OnBrowse);
  auto* row = new QHBoxLayout;
  row->addWidget(m_location, 1);
  row->addWidget(browseButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Where the archive is:"), this));
  layout->addLayout(row);
  layout->addWidget(Note(QStringLiteral("A file (made by the first add when it is not there yet), or a PostgreSQL "
                                        "server as postgresql://user@host/dbname: keep its password in ~/.pgpass "
                                        "rather than here. Empty: your own archive."),
                         this, "ArchiveHint"));
  if (!place.given.isEmpty()) {
    layout->addWidget(Note(QStringLiteral("This run uses the archive given with --db, '%1'; the place set here is "
                                          "used from the next start.")
                               .arg(ShownLocation(place.given)),
                           this, "ArchiveGiven"));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// A URI edited at all is returned as typed, so a password it carried is gone unless typed again.
QString ArchiveSettingsDialog::Chosen() const {
  const QString text = m_location->text().trimmed();
  // Left as shown: the place kept, password and all.
  return text == m_shownChosen ? m_place.chosen : text;
}

void ArchiveSettingsDialog::OnBrowse() {
  const QString now = Chosen().isEmpty() ? m_place.defaultPath : Chosen();
  // Browsing starts beside the current file: /a/b/x.sqlite gives /a/b. A server or an empty place
  // has no folder, so the start folder stays empty.
  const QString startFolder = IsServerLocation(now) || now.isEmpty() ? QString() : QFileInfo(now).absolutePath();
  const QString path = m_browse(this, startFolder);
  // An empty path means nothing was picked, and the field keeps its text.
  if (!path.isEmpty()) m_location->setText(path);
}

std::optional<QString> AskForArchivePlace(QWidget* parent, const ArchivePlace& place) {
  ArchiveSettingsDialog dialog(place, AskForArchiveFile, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace qelta::ui
