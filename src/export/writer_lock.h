#pragma once

// A CSV has one writer at a time. A live session's CSV grows for hours
// beside its log; whoever else would write that file (a session following
// the log being recorded, a load that replaces the CSV beside a log) finds
// it locked and leaves it alone. The lock is flock's: advisory, between
// open files (so between two sessions of one program too), and gone when
// its file is closed, a crash included.

#include <sys/file.h>

#include <cerrno>

namespace qelta {

// Takes the lock of the growing file open at fd; false when another writer
// holds it. A file system without locks gives no protection, not an error.
inline bool LockAsWriter(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

// Takes a lock at fd that a live writer's excludes (a file about to be
// replaced, open for reading only); false when a live writer holds it.
inline bool LockAgainstWriters(int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

}  // namespace qelta
