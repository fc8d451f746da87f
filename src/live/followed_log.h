#pragma once

#include <QTimer>

#include "live/live_source.h"

namespace qelta::live {

// A log another program is still writing: what is there, then what is
// appended. The file is looked at a few times a second (a stat, nothing
// read while it does not grow). When it shrinks or another file takes its
// name (log rotation), reading starts over on the new content.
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

  QString m_path;
  int m_fd = -1;
  unsigned long long m_inode = 0;
  unsigned long long m_device = 0;
  long long m_offset = 0;  // bytes read so far
  bool m_missing = false;  // told that the name is gone
  QTimer m_look;
};

}  // namespace qelta::live
