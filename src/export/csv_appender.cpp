#include "export/csv_appender.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model/error.h"

namespace qelta {

CsvAppender::CsvAppender(std::string path, char decimalSeparator, bool receptionColumn)
    : m_path(std::move(path)), m_receptionColumn(receptionColumn), m_writer(m_end, decimalSeparator) {
  m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (m_fd < 0) throw QeltaError("cannot write '" + m_path + "': " + std::strerror(errno));
  m_writer.WriteHeader(m_receptionColumn);
  m_writer.Flush();
}

CsvAppender::~CsvAppender() {
  if (m_fd >= 0) ::close(m_fd);
}

void CsvAppender::Append(const TelemetryRecord& record, ReceivedMs received) {
  if (m_receptionColumn) {
    m_writer.WriteRecord(record, received);
  } else {
    m_writer.WriteRecord(record);
  }
}

void CsvAppender::Flush() { m_writer.Flush(); }

void CsvAppender::StartOver() {
  m_writer.Discard();
  if (::ftruncate(m_fd, 0) != 0) throw QeltaError("cannot write '" + m_path + "': " + std::strerror(errno));
  m_size = 0;
  m_writer.WriteHeader(m_receptionColumn);
  m_writer.Flush();
}

void CsvAppender::FileEnd::Write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(m_owner.m_fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      // Whole lines only: take back what part of this write went in.
      if (done > 0 && ::ftruncate(m_owner.m_fd, static_cast<off_t>(m_owner.m_size)) != 0) {
        // The file then ends inside a line; the log still rebuilds it.
      }
      throw QeltaError("cannot write '" + m_owner.m_path + "': " + std::strerror(error));
    }
    done += static_cast<std::size_t>(n);
  }
  m_owner.m_size += bytes.size();
}

}  // namespace qelta
