#pragma once

#include <QTimer>

#include "tnc/live_source.h"

namespace qelta::tnc {

// A log another program is still writing: what is there, then what is
// appended. The file is looked at a few times a second (a stat, nothing
// read while it does not change). When it shrinks, another file takes its
// name (log rotation) or it is rewritten in place (`cp new.kss LOG`: what
// was read is no longer its beginning), reading starts over on the new
// content.
class FollowedLog final : public LiveSource {
  Q_OBJECT

 public:
  explicit FollowedLog(QString path, QObject* parent = nullptr);
  ~FollowedLog() override;

  // Fails at once when the log cannot be opened.
  void Start() override;
  void Stop() override;
  QString Name() const override { return m_path; }

 private:
  bool Open();
  void Look();
  void ReadNew();
  void Keep(const char* bytes, long long n);
  bool ReadStillThere() const;
  void Restart(const QString& reason);

  QString m_path;
  int m_fd = -1;
  unsigned long long m_inode = 0;
  unsigned long long m_device = 0;
  long long m_offset = 0;  // bytes read so far
  bool m_missing = false;  // told that the name is gone
  // What was read, as far as it is checked against the file: its first
  // and its last bytes (up to KeptBytes each), and the file's size and
  // modification time when last looked at.
  QByteArray m_head;
  QByteArray m_tail;
  long long m_seenSize = -1;
  long long m_seenModified = -1;
  QTimer m_look;
};

}  // namespace qelta::tnc
