#pragma once

#include <string>
#include <string_view>

namespace qelta {

// The log's path with its file name cut at the first "." and extension
// appended; the directory part is kept unchanged ("\" and "/" both end it).
// A name without "." gets the extension appended: "pass" gives "pass.csv".
std::string DeriveOutputPath(std::string_view logPath, std::string_view extension);

// True when writing to outputPath would replace the log itself: the same
// text, or an existing file that is the same file as the log.
bool IsSameFile(const std::string& logPath, const std::string& outputPath);

}  // namespace qelta
