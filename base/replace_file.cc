#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace vrinst {

// Replacing a file by rename makes ext4 write the new file's data out before
// the rename returns (0.1 to 0.2 ms a file here); exchanging the two names
// does not, and the path still names the old file or the new one at every
// moment.  The old file, now at the temporary name, is then removed (a
// caller that removes its temporary file when interrupted removes it).
bool ReplaceFile(const std::string& from, const std::string& to) {
#ifdef RENAME_EXCHANGE
  struct stat existing;
  if (lstat(to.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    if (unlink(from.c_str()) == 0) return true;
    // The old file cannot go (it could not be anything but a file a moment
    // ago): it is put back, and replaced the usual way.
    renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
  }
#endif
  return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace vrinst
