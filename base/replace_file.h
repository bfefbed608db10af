// Putting a finished file in the place of another.
#pragma once

#include <string>

namespace vrinst {

/// Puts the file `from` in the place of `to` as rename(2) does (false with
/// errno set when it cannot), without making the file system write the data
/// out first where `to` is a regular file already.
bool ReplaceFile(const std::string& from, const std::string& to);

}  // namespace vrinst
