#pragma once

#include <stdexcept>
#include <string>

namespace qelta {

// Raised at the core's edge when a file cannot be read or written. The
// message names the file and the reason and is ready to show to the user.
class QeltaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qelta
