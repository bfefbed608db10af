#include "base/output_sink.h"

#include "base/line_record.h"
#include "base/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace vrinst {

void OutputSink::SetOriginalLine(int line) {
  if (lines_ != nullptr) lines_->At(line);
}

void OutputSink::FollowCopied(std::string_view text) { lines_->Copied(text); }

void OutputSink::FollowAdded(std::string_view text) { lines_->Added(text); }

namespace {

// The temporary files not yet committed.  The list is changed only while the
// signals below are blocked, so their handler always sees it whole.
PendingFile* pendingFiles = nullptr;

constexpr int kCleanupSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGABRT, SIGXCPU, SIGXFSZ};
// The faults end the process too, but are never blocked.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

}  // namespace

void RemovePendingFiles() {
  for (PendingFile* file = pendingFiles; file != nullptr; file = file->next) unlink(file->path.c_str());
}

namespace {

extern "C" void RemovePendingFilesAtExit() { RemovePendingFiles(); }

extern "C" void RemovePendingFilesOnSignal(int signalNumber) {
  int savedErrno = errno;
  RemovePendingFiles();
  // Then die of the signal as if it had not been caught.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
  errno = savedErrno;
}

void InstallCleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RemovePendingFilesAtExit);
  std::vector<int> signals(std::begin(kCleanupSignals), std::end(kCleanupSignals));
  signals.insert(signals.end(), std::begin(kFaultSignals), std::end(kFaultSignals));
  for (int signalNumber : signals) {
    struct sigaction current;
    if (sigaction(signalNumber, nullptr, &current) != 0) continue;
    // An ignored signal (nohup) stays ignored; a handler of someone else stays.
    if (current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemovePendingFilesOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
}

/// Blocks the cleanup signals for its lifetime.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : kCleanupSignals) sigaddset(&set, signalNumber);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

void Register(PendingFile& file) {
  InstallCleanup();
  SignalBlock block;
  file.next = pendingFiles;
  pendingFiles = &file;
}

void Unregister(PendingFile& file) {
  SignalBlock block;
  for (PendingFile** link = &pendingFiles; *link != nullptr; link = &(*link)->next) {
    if (*link == &file) {
      *link = file.next;
      break;
    }
  }
  file.next = nullptr;
}

/// The mode a file created by fopen would get: 0666 less the umask.
mode_t CreationMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

// Tokens are short: they are gathered in the buffer and written in large
// pieces, which spares a locked stdio call per token.
FileOutput::FileOutput() : OutputSink(kFlushSize) {}

FileOutput::~FileOutput() { Discard(); }

bool FileOutput::Open(const std::string& path) {
  Discard();
  firstErrno_ = 0;
  buffer_.clear();
  finalPath_ = path;

  struct stat existing;
  bool exists = lstat(path.c_str(), &existing) == 0;
  if (exists && S_ISLNK(existing.st_mode)) {
    // Writing through a link changes its target, as opening the path would.
    char* target = realpath(path.c_str(), nullptr);
    if (target != nullptr) {
      finalPath_ = target;
      std::free(target);
    }
    exists = stat(finalPath_.c_str(), &existing) == 0;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
  }

  std::size_t slash = finalPath_.rfind('/');
  std::string directory = slash == std::string::npos ? std::string() : finalPath_.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? finalPath_ : finalPath_.substr(slash + 1);
  // Cut so that the temporary name stays a valid name where the path's is.
  constexpr std::size_t kNameRoom = 200;
  std::string temporary = directory + "." + name.substr(0, kNameRoom) + ".vrinst-XXXXXX";

  // Registered before it exists, so that no moment leaves it unlisted.
  pending_.path = temporary;
  Register(pending_);
  int fd = mkostemp(pending_.path.data(), O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    Unregister(pending_);
    pending_.path.clear();
    errno = error;
    return false;
  }
  // The copy gets the owner and mode the path has, or the mode a new file
  // would get.
  // An ordinary user cannot give it another owner: the copy is then theirs.
  if (exists && fchown(fd, existing.st_uid, existing.st_gid) != 0) errno = 0;
  fchmod(fd, exists ? (existing.st_mode & 07777) : CreationMode());
  file_ = fdopen(fd, "w");
  if (file_ == nullptr) {
    int error = errno;
    close(fd);
    Discard();
    errno = error;
    return false;
  }
  return true;
}

void FileOutput::Drain() {
  // What is written while no file is open goes nowhere.
  if (!file_ || buffer_.empty()) {
    buffer_.clear();
    return;
  }
  errno = 0;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size() && firstErrno_ == 0) {
    firstErrno_ = errno != 0 ? errno : EIO;
  }
  buffer_.clear();
}

bool FileOutput::Close(std::string& error) { return Finish(error) && Commit(error); }

bool FileOutput::Finish(std::string& error) {
  if (!file_) return firstErrno_ == 0 || Failed(error);
  Drain();
  errno = 0;
  if (std::fflush(file_) != 0 && firstErrno_ == 0) firstErrno_ = errno != 0 ? errno : EIO;
  if (std::ferror(file_) && firstErrno_ == 0) firstErrno_ = EIO;
  errno = 0;
  if (std::fclose(file_) != 0 && firstErrno_ == 0) firstErrno_ = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (firstErrno_ == 0) return true;
  return Failed(error);
}

bool FileOutput::Commit(std::string& error) {
  if (file_ && !Finish(error)) return false;
  if (firstErrno_ != 0) return Failed(error);
  if (!pending_.path.empty()) {
    if (!ReplaceFile(pending_.path, finalPath_)) {
      firstErrno_ = errno != 0 ? errno : EIO;
      return Failed(error);
    }
    Unregister(pending_);
    pending_.path.clear();
  }
  return true;
}

bool FileOutput::Failed(std::string& error) {
  Discard();
  error = std::strerror(firstErrno_);
  return false;
}

void FileOutput::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  buffer_.clear();
  if (pending_.path.empty()) return;
  unlink(pending_.path.c_str());
  Unregister(pending_);
  pending_.path.clear();
}

}  // namespace vrinst
