#pragma once

// Files being written that a stop by a signal (Ctrl-C, a kill, a closed
// terminal) is to take away, so that none is left half-written beside the
// file it was to replace.

#include <string>

namespace qelta {

// Notes path as unfinished; the number to give Finished. -1 when no more
// can be noted at once (the file is then left to its writer alone).
int NoteUnfinished(const std::string& path);
// The file is done with (in place, or removed by its writer).
void Finished(int note);

// For a program's main: on SIGINT, SIGTERM, SIGHUP and SIGQUIT the
// unfinished files are removed, "<program>: stopped; unfinished files
// removed" is said on standard error when there were any, and the signal
// then ends the program as it would have.
void RemoveUnfinishedFilesOnStop(const char* program);

}  // namespace qelta
