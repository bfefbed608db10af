/*
 * Finds programs and runs them, either as a child that is waited for or in place of the current
 * process. RunProcess can collect a child's output through a pipe, and it turns the way the child
 * ended into one exit number, as shells do. Both ways of running need a non-empty argv, whose
 * first element names the program.
 */
#include "launcher/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vrinst::launcher {
namespace {

// The pointers refer to the strings in `argv`, which must stay alive and unchanged while they are
// used; the closing null ends the list for exec.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // Directories can pass the X_OK test too, hence the check for a regular file.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindExecutable(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // "<=" lets a trailing colon or an empty PATH yield one last empty entry, which stands for the
  // current directory.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

std::string ProgramDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return ".";
    // readlink cuts a long path without an error, so a result that fills the buffer may be
    // incomplete and is read again with twice the room.
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  size_t slash = buffer.rfind('/');
  return slash == std::string::npos ? std::string(".") : buffer.substr(0, slash);
}

// Output is appended to what `output` holds; when it is null, the child writes to the inherited
// streams and `errorsOnly` has no effect. A result of 127 may be the child's own exit code, in
// which case `error` is left as it was.
int RunProcess(const std::vector<std::string>& argv, std::string* output, std::string& error, bool errorsOnly) {
  std::vector<char*> pointers = ArgumentPointers(argv);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (output) {
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
      error = std::string("cannot create a pipe: ") + std::strerror(errno);
      posix_spawn_file_actions_destroy(&actions);
      return 127;
    }
    if (!errorsOnly) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  }
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this end open, the read loop would not see the end of the output.
  if (output) ::close(pipeFds[1]);
  if (rc != 0) {
    if (output) ::close(pipeFds[0]);
    error = "cannot run " + argv[0] + ": " + std::strerror(rc);
    return 127;
  }
  // Read before waiting: a child that fills the pipe blocks until someone reads, and waitpid would
  // then not return.
  if (output) {
    char chunk[65536];
    for (;;) {
      ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
      if (n > 0) output->append(chunk, static_cast<size_t>(n));
      else if (n == 0 || errno != EINTR) break;
    }
    ::close(pipeFds[0]);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = std::string("cannot wait for ") + argv[0] + ": " + std::strerror(errno);
      return 127;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

void ExecProcess(const std::vector<std::string>& argv, std::string& error) {
  std::vector<char*> pointers = ArgumentPointers(argv);
  ::execvp(pointers[0], pointers.data());
  // Reached just when execvp failed, since on success it does not return.
  error = "cannot run " + argv[0] + ": " + std::strerror(errno);
}

}  // namespace vrinst::launcher
