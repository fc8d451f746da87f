#pragma once

#include <cstdint>

namespace qelta::archive {

class SqlConnection;

// What every add and every remove of a log changes, cheap to ask however
// large the archive: receptions are numbered upwards and never renumbered,
// so an add raises the last number (a live pass's batches too), and a
// remove lowers the count of logs. For a watcher that cannot look at a
// file, as on a server.
struct ChangeMark {
  std::int64_t lastReception = 0;  // 0: none
  std::int64_t logs = 0;

  bool operator==(const ChangeMark&) const = default;
};

// The archive's mark now; zeros while it has no tables yet. Throws
// QeltaError as the connection does.
ChangeMark ReadChangeMark(SqlConnection& sql);

}  // namespace qelta::archive
