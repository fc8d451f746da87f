#pragma once

#include <cstdint>

namespace qelta::archive {

class SqlConnection;
struct SourceFile;

// A log still being written (a live pass), archived batch by batch through
// Archive::AddToGrowingLog. The first batch makes its row in logs; each
// batch then gives the row the size and modification time of the file as
// it is after that batch, so that once the last batch is in, adding the
// finished file again finds it archived.
//
// A row that already holds the file as it is now (a log archived before
// and followed again, or one a command added during the pass) is that
// log's row: the receptions it has (every beacon before its size) are not
// added twice, and what this log had in a row of its own moves into it.
//
// A program that ends without the last batch leaves its row describing
// the file as it was at the last batch; a later add of the finished file
// takes it for a changed log and adds it whole as another log (no beacon
// twice, but each of those receptions a second time).
class GrowingLog {
 public:
  // What comes next is the content of a file that started over (cut back
  // or replaced): a log of its own, in a new row; the row so far keeps
  // what it holds.
  void StartOver() { *this = GrowingLog(); }
  // The log's row, 0 before its first batch.
  std::int64_t LogId() const { return m_logId; }

 private:
  friend class Archive;

  // Before a batch's receptions: the log's row, found or made.
  void Place(SqlConnection& sql, const SourceFile& now);
  // Whether the reception at this position is still to be archived.
  bool Takes(std::uint64_t position);
  // After a batch's receptions: the row describes the file as it is now.
  void Describe(SqlConnection& sql, const SourceFile& now);
  void MergeInto(SqlConnection& sql, std::int64_t logId, std::int64_t size);

  std::int64_t m_logId = 0;
  // Receptions before this offset are in the row already, from an add of
  // the same file before.
  std::uint64_t m_archivedBelow = 0;
  // Just past the last reception's offset: a description of a smaller file
  // was made before those bytes came, or after the file was cut back.
  std::uint64_t m_received = 0;
};

}  // namespace qelta::archive
