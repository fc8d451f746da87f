#pragma once

#include <string>

#include "archive/archive.h"
#include "cli/archive/archive_command_line.h"
#include "cli/console.h"

namespace qelta::cli {

// The network database's API token: the first line of tokenFile when one is
// given, else SATNOGS_DB_TOKEN. Throws QeltaError saying how to give it;
// no message ever shows the token.
std::string ReadApiToken(const std::string& tokenFile);

// qelta-archive fetch-satnogs on an open archive: fetches page after page,
// archives each as it comes, and prints one line for the run. Returns the
// exit status.
int FetchSatnogs(archive::Archive& archive, const ArchiveCommandLine& command, const std::string& token,
                 const Console& console);

}  // namespace qelta::cli
