#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qelta::archive {
class SqlConnection;
}

namespace qelta::ui {

class WorkerThread;

// Lives on a thread of its own and asks a server archive for its change
// mark (see archive/change_mark.h) over one connection, made again after
// a failure: a server that is slow or down holds this thread, never the
// window's.
class ServerLookWorker : public QObject {
  Q_OBJECT

 public:
  explicit ServerLookWorker(std::string uri);
  ~ServerLookWorker() override;

  void Look();

 signals:
  // answered false: the server could not be reached or asked.
  void looked(bool answered, qint64 lastReception, qint64 logs);

 private:
  std::string m_uri;
  std::unique_ptr<archive::SqlConnection> m_sql;
};

// Notices when anyone writes the archive: this window, the live pass, or
// another program (`qelta-archive add`), on this machine or, for an
// archive on a server, anywhere. For a file: a commit changes the
// write-ahead log beside the archive, a checkpoint the archive file
// itself; looking at their sizes and times now and then costs next to
// nothing, however large the archive. For a server: its change mark, asked
// on a thread of its own; a server that does not answer is not watched
// until it answers again, and then counts as changed (what was read
// meanwhile may have failed).
class ArchiveWatch : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds DefaultInterval{1000};

  // location: a file's path or a server's URI.
  ArchiveWatch(QString location, std::chrono::milliseconds interval, QObject* parent = nullptr);
  ~ArchiveWatch() override;

  // The archive as last seen counts as seen: called as a read of the
  // archive starts, so that what is written from then on is noticed. (A
  // server's answer may be a moment old: a write just before the read may
  // then be noticed as well, and read once more.)
  void Mark();

 signals:
  // The archive differs from when it was last seen.
  void changed();

 private:
  // A file: size and modification time of the archive and of its
  // write-ahead log. A server: its change mark, then zeros.
  using Look = std::array<std::int64_t, 4>;
  Look LookAtFiles() const;
  void Check();
  void AskServer();
  // A look came in; none: the server did not answer.
  void Take(std::optional<Look> look);

  QString m_location;
  QTimer m_timer;
  std::optional<Look> m_seen;
  std::optional<Look> m_last;  // the newest look, none when it failed
  bool m_missed = false;       // a look failed since the last one that came in
  QPointer<WorkerThread> m_serverThread;
  ServerLookWorker* m_serverLook = nullptr;  // lives on m_serverThread
  bool m_asking = false;
};

}  // namespace qelta::ui
