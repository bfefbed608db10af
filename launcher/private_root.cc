/*
 * Creates or checks the launchers' private directory and words the reason when it is refused.
 * EnsurePrivateRoot creates first and inspects afterwards, so a new directory and an existing one
 * pass the same checks. Rights are tightened last, once the type, owner and write bits have been
 * accepted.
 */
#include "launcher/private_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vrinst::launcher {
namespace {

// Masks off the file type bits: 0100775 is shown as 0775.
std::string OctalMode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// What a directory the user did not make alone is; empty when it is fine.
std::string WhatIsWrong(const struct stat& status) {
  // This test works just on a status from lstat; stat would describe the link's target.
  if (S_ISLNK(status.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(status.st_mode)) return "it is not a directory";
  if (status.st_uid != ::geteuid())
    return "it belongs to user " + std::to_string(status.st_uid) + ", not to you (user " +
           std::to_string(::geteuid()) + ")";
  if (status.st_mode & (S_IWGRP | S_IWOTH))
    return "others may write in it (mode " + OctalMode(status.st_mode) + ")";
  return {};
}

// Which variable chose the directory, as PrivateRoot reads them.
std::string ChosenBy() {
  // An empty variable counts as unset, and the first one with a value is named.
  for (const char* name : {"VRN_CC_DIR", "XDG_CACHE_HOME", "HOME"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string(" (from ") + name + ")";
  }
  return " (none of VRN_CC_DIR, XDG_CACHE_HOME and HOME is set)";
}

}  // namespace

bool EnsurePrivateRoot(const std::string& root, std::string& error) {
  const std::string advice = "; remove it or set VRN_CC_DIR to a directory of your own";
  std::filesystem::path path(root);
  std::error_code ec;
  // A failure here is not reported at once; it shows up as the error of the mkdir below.
  if (path.has_parent_path() && path.parent_path() != path) std::filesystem::create_directories(path.parent_path(), ec);
  // EEXIST is no failure yet: what exists, a link included, is judged below.
  if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create the private directory " + root + ChosenBy() + ": " + std::strerror(errno);
    return false;
  }
  struct stat status;
  if (::lstat(root.c_str(), &status) != 0) {
    error = "cannot use the private directory " + root + ChosenBy() + ": " + std::strerror(errno);
    return false;
  }
  std::string wrong = WhatIsWrong(status);
  if (!wrong.empty()) {
    error = "refusing the private directory " + root + ChosenBy() + ": " + wrong + advice;
    return false;
  }
  // Mode 0755 leaves 055 under this mask, so the group's and others' rights are removed; 0700
  // needs no change.
  if ((status.st_mode & 077) != 0 && ::chmod(root.c_str(), 0700) != 0) {
    error = "cannot make the private directory " + root + ChosenBy() + " the user's alone (chmod 0700): " +
            std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace vrinst::launcher
