#include "report/report_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vrcov {

namespace fs = std::filesystem;

namespace {

// The reports being made: a signal that ends the run removes their
// temporary files and the directories made for them, as a failure does.
// The lists change only while the signals are blocked, so that the handler
// always sees them whole; putting the files in place is done with the
// signals blocked too, so that a signal finds the reports all old or all new.
const PendingFiles* active = nullptr;

constexpr int CLEANUP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXFSZ, SIGXCPU, SIGABRT, SIGSEGV, SIGBUS};

extern "C" void RemoveReportsOnSignal(int signalNumber) {
  if (active != nullptr) active->RemoveTemporaries();
  // Then die of the signal as if it had not been caught.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void InstallCleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signalNumber : CLEANUP_SIGNALS) {
    struct sigaction current;
    // An ignored signal (nohup) stays ignored; a handler of someone else
    // (a sanitizer's) stays.
    if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveReportsOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
}

// The `n`th name to try for a file of vrcov's own: "<base>", "<base>.1", ...
std::string FreeName(const std::string& base, int n) { return n == 0 ? base : base + "." + std::to_string(n); }

/// Blocks the cleanup signals for its lifetime.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : CLEANUP_SIGNALS) sigaddset(&set, signalNumber);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

void ReportText::Drain() {
  if (errno_ == 0 && !buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
    errno_ = errno != 0 ? errno : EIO;
  buffer_.clear();
}

PendingFiles::PendingFiles() {
  InstallCleanup();
  SignalBlock block;
  active = this;
}

PendingFiles::~PendingFiles() {
  SignalBlock block;
  if (!committed_) GiveUp();
  if (active == this) active = nullptr;
}

void PendingFiles::RemoveTemporaries() const {
  for (const File& file : files_) unlink(file.temporary.c_str());
  // Innermost first; a directory that holds something else stays.
  for (auto dir = madeDirectories_.rbegin(); dir != madeDirectories_.rend(); ++dir) rmdir(dir->c_str());
}

void PendingFiles::GiveUp() {
  SignalBlock block;
  RemoveTemporaries();
  files_.clear();
  madeDirectories_.clear();
}

bool PendingFiles::MakeDirectory(const std::string& dir, std::string* error) {
  std::vector<std::string> absent;  // innermost first
  std::error_code ec;
  fs::path start = fs::absolute(dir, ec).lexically_normal();
  if (!start.has_filename()) start = start.parent_path();  // "html/"
  for (fs::path path = start; !path.empty(); path = path.parent_path()) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 || path == path.parent_path()) break;
    absent.push_back(path.string());
  }
  for (auto path = absent.rbegin(); path != absent.rend(); ++path) {
    SignalBlock block;
    if (mkdir(path->c_str(), 0777) != 0 && errno != EEXIST) {
      *error = dir + ": cannot create the HTML report directory: " + std::strerror(errno);
      return false;
    }
    madeDirectories_.push_back(*path);
  }
  struct stat info;
  if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *error = dir + ": cannot create the HTML report directory: not a directory";
    return false;
  }
  return true;
}

// A report may not take the place of a directory, of an input or of another
// report.
bool PendingFiles::CheckTarget(const std::string& path, std::string* error) const {
  struct stat target;
  if (stat(path.c_str(), &target) != 0) {
    std::error_code ec;
    fs::path normal = fs::absolute(path, ec).lexically_normal();
    for (const File& file : files_)
      if (fs::absolute(file.path, ec).lexically_normal() == normal) {
        *error = path + ": cannot write the report: two reports are to be written to it";
        return false;
      }
    return true;
  }
  if (S_ISDIR(target.st_mode)) {
    *error = path + ": cannot write the report: is a directory";
    return false;
  }
  auto same = [&target](const std::string& other) {
    struct stat info;
    return stat(other.c_str(), &info) == 0 && info.st_dev == target.st_dev && info.st_ino == target.st_ino;
  };
  for (const std::string& input : inputs_)
    if (same(input)) {
      *error = path + ": cannot write the report: it is " + (input == path ? "" : input + ", ") +
               "an input of this run";
      return false;
    }
  for (const File& file : files_)
    if (same(file.path)) {
      *error = path + ": cannot write the report: two reports are to be written to it";
      return false;
    }
  return true;
}

bool PendingFiles::Write(const std::string& path, const std::function<void(ReportText&)>& write, std::string* error) {
  if (!CheckTarget(path, error)) return false;
  // O_EXCL and O_NOFOLLOW never write through a link someone put there; a
  // file that has the name already (left over, or someone's) is left alone
  // and the next name taken.
  std::FILE* stream = nullptr;
  {
    SignalBlock block;
    std::string temporary;
    int fd = -1;
    for (int n = 0; fd < 0 && n < 100; ++n) {
      temporary = FreeName(path + ".tmp." + std::to_string(getpid()), n);
      fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    stream = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (stream == nullptr) {
      *error = path + ": cannot write the report: " + std::strerror(errno);
      if (fd >= 0) {
        close(fd);
        unlink(temporary.c_str());
      }
      return false;
    }
    files_.push_back({path, temporary});
  }
  ReportText text(stream);
  write(text);
  text.Drain();
  if (std::fclose(stream) != 0 && text.errno_ == 0) text.errno_ = errno;
  if (text.errno_ != 0) {
    *error = path + ": cannot write the report: " + std::strerror(text.errno_);
    return false;
  }
  return true;
}

bool PendingFiles::Commit(std::string* error) {
  // Before a file is put in place, its old contents get a second name, so
  // that they can take its place again should a later file fail.  Where
  // the file system has no hard links, a failure leaves the files before it
  // in place.
  struct Done {
    std::string path;
    bool existed = false;
    std::string saved;  // empty: there was no old file, or it could not be kept
  };
  std::vector<Done> done;
  std::string suffix = ".old." + std::to_string(getpid());
  SignalBlock block;
  bool ok = true;
  for (const File& file : files_) {
    Done entry{file.path, false, ""};
    struct stat old;
    if ((entry.existed = lstat(file.path.c_str(), &old) == 0)) {
      for (int n = 0; n < 100; ++n) {
        std::string saved = FreeName(file.path + suffix, n);
        if (link(file.path.c_str(), saved.c_str()) == 0) entry.saved = saved;
        if (errno != EEXIST || !entry.saved.empty()) break;
      }
    }
    if (std::rename(file.temporary.c_str(), file.path.c_str()) != 0) {
      *error = file.path + ": cannot write the report: " + std::strerror(errno);
      if (!entry.saved.empty()) unlink(entry.saved.c_str());
      ok = false;
      break;
    }
    done.push_back(entry);
  }
  for (auto entry = done.rbegin(); entry != done.rend(); ++entry) {
    if (ok) {
      if (!entry->saved.empty()) unlink(entry->saved.c_str());
    } else if (!entry->saved.empty()) {
      std::rename(entry->saved.c_str(), entry->path.c_str());
    } else if (!entry->existed) {
      unlink(entry->path.c_str());
    }
  }
  if (!ok) {
    GiveUp();
    return false;
  }
  files_.clear();
  committed_ = true;
  return true;
}

}  // namespace vrcov
