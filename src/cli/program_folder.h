#pragma once

#include <string>

namespace qelta::cli {

// The folder of the running program, "/" ended, or "" when it is unknown.
// Programs and modules of the command lie beside it; no search path is
// consulted.
std::string ProgramFolder();

}  // namespace qelta::cli
