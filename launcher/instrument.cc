/*
 * Runs the vrinst program on one source and turns its raw output into the copy that gets compiled,
 * and supplies the path, hashing, locking and file helpers that this step and the header store
 * share. InstrumentSource holds a lock on the target directory while it clears old output, runs
 * vrinst, checks its status, its report and the written copy, and reads the line record. Only
 * after these checks are line directives added, if requested, and the result written to its final
 * name. A failed step returns false with a reason.
 */
#include "launcher/instrument.h"

#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "launcher/line_map.h"
#include "launcher/process.h"

namespace vrinst::launcher {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The search order matches KitSignature in headers.cc, which stamps stored copies with the
// program's size and time. Change both together, or the stamp may describe another program than
// the one run.
std::string VrinstProgram() {
  std::string named = Environment("VRN_VRINST");
  if (!named.empty()) return named;
  std::string beside = ProgramDirectory() + "/vrinst";
  if (::access(beside.c_str(), X_OK) == 0) return beside;
  return "vrinst";
}

// The first line of vrinst's report that tells why the file was not
// instrumented, or empty when nothing went wrong.  A failure of the kit
// is told by the kit's own message, on the line after vrinst's heading,
// without the place in the Tcl file it comes from.
std::string FailureLine(const std::string& output) {
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("ERROR[") != std::string::npos) return line;
    if (line.rfind("Error during tcl evaluation", 0) != 0) continue;
    std::string message;
    if (!std::getline(lines, message)) return line;
    size_t place = message.find("\", line ");
    size_t colon = place == std::string::npos ? place : message.find(": ", place);
    if (colon != std::string::npos) message.erase(0, colon + 2);
    return message.empty() ? line : "the kit failed: " + message;
  }
  return {};
}

}  // namespace

std::string PrivateRoot() {
  std::string root = Environment("VRN_CC_DIR");
  if (!root.empty()) return AbsolutePath(root);
  std::string cache = Environment("XDG_CACHE_HOME");
  if (!cache.empty()) return AbsolutePath(cache) + "/vrcc";
  std::string home = Environment("HOME");
  if (!home.empty()) return home + "/.cache/vrcc";
  return "/tmp/vrcc-" + std::to_string(::getuid());
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  // Normalizing is textual: `.` and `..` are folded but symbolic links are not resolved. The
  // trailing slash goes, so `/a/b/` and `/a/b` compare and hash alike, while `/` stays as it is.
  std::string text = absolute.lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Gives "" for `a.c`, `/` for `/a.c` and `/src` for `/src/a.c`. As `/` gives itself, a loop that
// climbs must stop there on its own.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// This is 64-bit FNV-1a, whose product wraps on purpose. The digits are filled from the right, so
// a small hash keeps its leading zeros and names are always 16 characters. Names of stored copies
// depend on it, so another hash would no longer find them.
std::string HashName(const std::string& text) {
  unsigned long long hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  static const char digits[] = "0123456789abcdef";
  std::string name(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) name[static_cast<size_t>(i)] = digits[hash & 15];
  return name;
}

// The lock belongs to the open file, so a started program that inherited the descriptor could keep
// it held; O_CLOEXEC prevents that.
CFileLock::CFileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
  if (fd_ >= 0)
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// Closing releases the lock. The lock file stays, since deleting it would let another process lock
// a new file of the same name while the old one is still held.
CFileLock::~CFileLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool MakeDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The result rests on what exists now, so a directory that was already there, or that another
  // process just made, counts as success.
  return std::filesystem::is_directory(path, ec);
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

bool WriteFileAtomically(const std::string& path, const std::string& text) {
  std::string temporary = path + ".tmp." + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a full disk shows in the check that follows, before the old
    // file is replaced.
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (!ReplaceFile(temporary, path)) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool InstrumentSource(const InstrumentRequest& request, std::string& copyPath, std::string& reason,
                      std::vector<long>* originalLines) {
  std::string absolute = AbsolutePath(request.source);
  // vrinst reads its command line as one text split at blanks and quotes.
  if (absolute.find_first_of("\"\n\t") != std::string::npos) {
    reason = "its path holds a quote, a tab or a line break";
    return false;
  }
  std::string rawDirectory = request.rawDirectory.empty() ? request.directory + "/raw" : request.rawDirectory;
  if (!MakeDirectories(rawDirectory) || !MakeDirectories(request.directory)) {
    reason = "cannot create " + rawDirectory;
    return false;
  }
  // The lock file lies in the directory, which must therefore exist first. It differs from the
  // lock StoreHeader already holds beside the directory; sharing one file would make the process
  // wait for itself.
  CFileLock lock(request.directory + "/.lock");
  if (!lock.Held()) {
    reason = "cannot lock " + request.directory + "/.lock";
    return false;
  }
  std::string name = BaseNameOf(request.source);
  std::string rawCopy = rawDirectory + "/" + name;
  std::string rawRecord = rawCopy + ".vrnlines";
  // Leftovers of an earlier run must go, or a run that writes nothing would pass off the old copy
  // as new.
  std::remove(rawCopy.c_str());
  std::remove(rawRecord.c_str());
  std::vector<std::string> argv = {VrinstProgram(), absolute, "-lang", request.language, "-o", rawDirectory,
                                   "-suffix", "\"\"", "-original", absolute, "-batch", "-lines"};
  std::string output, error;
  int status = RunProcess(argv, &output, error);
  if (status != 0) {
    reason = error.empty() ? "vrinst ended with status " + std::to_string(status) : error;
    std::string line = FailureLine(output);
    if (!line.empty()) reason += ": " + line;
    return false;
  }
  // A zero status is not enough: the report can still tell of an error.
  std::string failure = FailureLine(output);
  if (!failure.empty()) {
    reason = failure;
    return false;
  }
  std::string copy;
  if (!ReadFile(rawCopy, copy)) {
    reason = "vrinst wrote no copy";
    return false;
  }
  if (copy.find("**** Intrumentation error ****") != std::string::npos ||
      copy.find("<TCL_ERROR>") != std::string::npos) {
    reason = "the copy is incomplete";
    return false;
  }
  std::string original, record;
  std::vector<long> lines;
  if (!ReadFile(request.source, original)) {
    reason = "cannot read " + request.source;
    return false;
  }
  if (!ReadFile(rawRecord, record) || !ReadLineRecord(record, CountLines(original), lines)) {
    reason = "vrinst wrote no record of the copy's lines";
    return false;
  }
  // StoreHeader turns this off and builds its own directives from the lines handed back through
  // `originalLines`.
  if (request.lineDirectives) {
    copy = AddLineDirectives(original, copy, lines, request.source);
    // g++ tells the main file by its name: with the source's name in the
    // line directives, a class of the copy that holds a member of an
    // anonymous namespace would be warned about as if it stood in a header.
    if (request.language == "C++")
      copy = "#if defined(__GNUC__) && !defined(__clang__)\n"
             "#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n"
             "#endif\n" + copy;
  }
  copyPath = request.directory + "/" + name;
  if (!WriteFileAtomically(copyPath, copy)) {
    reason = "cannot write " + copyPath;
    return false;
  }
  if (originalLines) *originalLines = std::move(lines);
  return true;
}

}  // namespace vrinst::launcher
