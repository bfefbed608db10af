// The launchers' private directory must be the user's alone: whoever else
// may write in it can put a link where a copy, a map or warnings.log goes,
// and have the launcher write through it into a file of the user's.
#pragma once

#include <string>

namespace vrinst::launcher {

/// Makes `root` (an absolute path) with mode 0700 when it does not exist,
/// its parents as usual. An existing one must be a directory, not a
/// symbolic link, owned by the effective user and writable by nobody else;
/// read or search rights of others are taken away. False with `error`
/// (the path, what is wrong and what to do) when it cannot be used.
bool EnsurePrivateRoot(const std::string& root, std::string& error);

}  // namespace vrinst::launcher
