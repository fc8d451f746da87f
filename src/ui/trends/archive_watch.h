#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>

namespace qelta::ui {

// Notices when anyone writes the archive: this window, the live pass, or
// another program (`qelta-archive add`). A commit changes the write-ahead
// log beside the archive, a checkpoint the archive file itself; looking at
// their sizes and times now and then costs next to nothing, however large
// the archive.
class ArchiveWatch : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds DefaultInterval{1000};

  ArchiveWatch(QString archivePath, std::chrono::milliseconds interval, QObject* parent = nullptr);

  // The files as they are now count as seen: called as a read of the
  // archive starts, so that what is written from then on is noticed.
  void Mark();

 signals:
  // The files differ from when they were last seen.
  void changed();

 private:
  // Size and modification time of the archive and of its write-ahead log.
  using Look = std::array<std::int64_t, 4>;
  Look LookNow() const;
  void Check();

  QString m_archivePath;
  QTimer m_timer;
  Look m_seen{};
};

}  // namespace qelta::ui
