/*
 * Keeps a growing CSV file open under the writer lock and adds lines at its end. Append formats a
 * line into the CsvWriter's buffer; Flush, or the buffer filling up, passes the bytes to FileEnd,
 * which writes them to the descriptor. m_size is the file's length after the last complete write,
 * and a failed write cuts the file back to it.
 */
#include "export/csv_appender.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "export/writer_lock.h"
#include "model/error.h"

namespace qelta {

CsvAppender::CsvAppender(std::string path, char decimalSeparator, bool receptionColumn)
    : m_path(std::move(path)), m_receptionColumn(receptionColumn), m_writer(m_end, decimalSeparator) {
  // With O_APPEND each write lands at the current end, so after a truncation the next line starts
  // there and leaves no gap of zero bytes.
  constexpr int Flags = O_WRONLY | O_APPEND | O_CLOEXEC;
  m_fd = ::open(m_path.c_str(), Flags | O_CREAT | O_EXCL, 0644);
  const bool created = m_fd >= 0;
  if (!created && errno == EEXIST) m_fd = ::open(m_path.c_str(), Flags);
  if (m_fd < 0) throw QeltaError("cannot write '" + m_path + "': " + std::strerror(errno));
  if (!LockAsWriter(m_fd)) {
    // A constructor that throws runs no destructor, so the descriptor is closed here.
    Close();
    throw CsvHeld("'" + m_path + "' is being written by another QELTA");
  }
  try {
    // Emptied only now that it is ours.
    if (::ftruncate(m_fd, 0) != 0) throw QeltaError("cannot write '" + m_path + "': " + std::strerror(errno));
    m_writer.WriteHeader(m_receptionColumn);
    m_writer.Flush();
  } catch (const QeltaError&) {
    if (created) {
      Remove();
    } else {
      Close();
    }
    throw;
  }
}

CsvAppender::~CsvAppender() { Close(); }

void CsvAppender::Remove() {
  if (m_fd < 0) return;
  ::unlink(m_path.c_str());
  Close();
}

void CsvAppender::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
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
      // Saved before ftruncate can change errno. With m_size at 1000, a write of 300 bytes that
      // stops after 120 is cut back to 1000.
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
