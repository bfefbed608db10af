#include "launcher/headers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "launcher/instrument.h"
#include "launcher/line_map.h"
#include "launcher/process.h"

namespace vrinst::launcher {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// True when `path` is `directory` or lies below it (both absolute, normal).
bool Below(const std::string& path, const std::string& directory) {
  if (directory == "/") return true;
  return StartsWith(path, directory) && (path.size() == directory.size() || path[directory.size()] == '/');
}

// The command's arguments for a plain preprocessing that reports the files
// it opens: what the compile writes (object, dependency files) is left out.
std::vector<std::string> PreprocessArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> result;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "-o" || a == "-MF" || a == "-MT" || a == "-MQ" || a == "-dumpbase" || a == "-dumpdir") {
      ++i;
      continue;
    }
    if (a == "-c" || a == "-S" || a == "-E" || a == "-M" || a == "-MM" || a == "-MD" || a == "-MMD" ||
        a == "-MP" || a == "-MG" || StartsWith(a, "-Wp,-M") || StartsWith(a, "-save-temps") ||
        (StartsWith(a, "-o") && a.size() > 2) || (StartsWith(a, "-MF") && a.size() > 3) ||
        (StartsWith(a, "-MT") && a.size() > 3) || (StartsWith(a, "-MQ") && a.size() > 3))
      continue;
    result.push_back(a);
  }
  result.insert(result.end(), {"-M", "-MF", "/dev/null", "-H"});
  return result;
}

// What identifies the instrumenter and its kit: a copy made by another
// vrinst or kit, or in another mode, is made again.
const std::string& KitSignature() {
  static const std::string signature = [] {
    std::string vrinst = Environment("VRN_VRINST");
    if (vrinst.empty()) {
      std::string beside = ProgramDirectory() + "/vrinst";
      vrinst = ::access(beside.c_str(), X_OK) == 0 ? beside : FindExecutable("vrinst");
    }
    std::string text = "vrinst " + vrinst + "\n";
    struct stat st;
    if (::stat(vrinst.c_str(), &st) == 0)
      text += std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
              std::to_string(st.st_mtim.tv_nsec) + "\n";
    std::string util = Environment("VRN_UTIL");
    if (util.empty()) {
      std::error_code ec;
      std::filesystem::path real = std::filesystem::canonical(vrinst, ec);
      if (!ec) util = real.parent_path().parent_path().string() + "/util";
    }
    std::vector<std::string> entries;
    if (DIR* dir = ::opendir(util.c_str())) {
      while (dirent* entry = ::readdir(dir)) {
        std::string path = util + "/" + entry->d_name;
        if (entry->d_name[0] == '.' || ::stat(path.c_str(), &st) != 0) continue;
        entries.push_back(std::string(entry->d_name) + " " + std::to_string(st.st_size) + " " +
                          std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
      }
      ::closedir(dir);
    }
    std::sort(entries.begin(), entries.end());
    text += "util " + util + "\n";
    for (const std::string& e : entries) text += e + "\n";
    text += "mode " + Environment("VRN_MODE") + "\nmaps " + Environment("VRN_MAP_DIR") + "\n";
    return text;
  }();
  return signature;
}

// The directory the project's files lie in: the nearest directory above
// the source that holds a .vrnselect or a .git, else the deepest directory
// that holds both the source and the working directory, else the source's
// own directory.
std::string SourceTree(const std::string& source, const std::string& cwd) {
  std::string sourceDirectory = DirectoryOf(source);
  for (std::string dir = sourceDirectory; !dir.empty(); dir = dir == "/" ? "" : DirectoryOf(dir)) {
    std::string base = dir == "/" ? "" : dir;
    if (::access((base + "/.vrnselect").c_str(), F_OK) == 0 || ::access((base + "/.git").c_str(), F_OK) == 0)
      return dir;
  }
  std::string common = cwd;
  while (!Below(sourceDirectory, common)) common = DirectoryOf(common);
  return common == "/" || common.empty() ? sourceDirectory : common;
}

// An include directory option of the command: -isystem, -I, -iquote or
// -idirafter (its value separate or joined).
struct IncludeOption {
  size_t index;         ///< the argument that holds the directory
  size_t offset;        ///< where the directory begins in it
  std::string spelled;  ///< the directory as written
  /// Which of the options that name one directory the compiler keeps: the
  /// -isystem (0) over the -I (1) over the -iquote (2) over the -idirafter (3).
  int rank;
};

constexpr const char* kIncludeOptions[] = {"-isystem", "-I", "-iquote", "-idirafter"};

bool IncludeOptions(const std::vector<std::string>& arguments, std::vector<IncludeOption>& includes,
                    std::vector<std::string>& systemDirectories, std::string& reason) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "-I-") {
      reason = "the command splits its include path with -I-";
      return false;
    }
    for (int rank = 0; rank < 4; ++rank) {
      std::string name = kIncludeOptions[rank];
      if (!StartsWith(a, name)) continue;
      bool joined = a.size() > name.size();
      if (!joined && i + 1 >= arguments.size()) break;
      size_t index = joined ? i : i + 1;
      std::string directory = joined ? a.substr(name.size()) : arguments[index];
      includes.push_back({index, joined ? name.size() : 0, directory, rank});
      if (!joined) ++i;
      break;
    }
    if (a == "--sysroot" && i + 1 < arguments.size()) systemDirectories.push_back(AbsolutePath(arguments[++i]));
    if (StartsWith(a, "--sysroot=")) systemDirectories.push_back(AbsolutePath(a.substr(10)));
  }
  return true;
}

bool SystemHeader(const std::string& path, const std::vector<std::string>& systemDirectories) {
  for (const char* prefix : {"/usr/include", "/usr/local/include", "/usr/lib"})
    if (Below(path, prefix)) return true;
  for (const std::string& dir : systemDirectories)
    if (Below(path, dir)) return true;
  return false;
}

// The copy with line directives that give the original's line numbers but
// no file name: the compiler names the file by the path it found it at,
// which the prefix maps turn into the plain compile's name whatever
// directory the file was found from, and every unit reads one copy of it
// (#pragma once compares the files it reaches by their contents).
std::string HeaderLineDirectives(const std::string& original, const std::string& copy, const std::vector<long>& lines) {
  const std::string unnamed = "\"vrcc: the file found\"";
  std::string directed = AddLineDirectives(original, copy, lines, "vrcc: the file found");
  std::string result;
  result.reserve(directed.size());
  size_t start = 0;
  while (start < directed.size()) {
    size_t end = directed.find('\n', start);
    if (end == std::string::npos) end = directed.size();
    std::string_view line(directed.data() + start, end - start);
    if (line.size() > 6 + unnamed.size() && line.substr(0, 6) == "#line " &&
        line.substr(line.size() - unnamed.size()) == unnamed)
      result.append(line.substr(0, line.size() - unnamed.size() - 1));
    else
      result.append(line);
    if (end < directed.size()) result += '\n';
    start = end + 1;
  }
  return result;
}

// What the copy of a file in the store was made from: the file as it was
// and the kit.
std::string HeaderSignature(const struct stat& st) {
  return HashName(std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) +
                  " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "\n" +
                  KitSignature()) +
         "\n";
}

// Headers are instrumented as C++, whatever the unit: a header that C and
// C++ units share gets one copy and one map, which compiles as C too (the
// kit's C++ forms stand under __cplusplus), and a C++ header its C++
// conditions.  An included C source (`#include "impl.c"`) is instrumented
// as C, as the same file compiled as a unit of its own is: both are then
// one instrumentation, whose counts add up, and a C copy compiles as C++
// too.
std::string HeaderLanguage(const std::string& path) {
  return path.size() > 2 && path.compare(path.size() - 2, 2, ".c") == 0 ? "C" : "C++";
}

std::string StoreDirectory(const std::string& root, const std::string& path) {
  return root + "/headers/" + BaseNameOf(path) + "-" + HashName(path + "\n" + HeaderLanguage(path));
}

// One included file in the store.
struct StoredHeader {
  std::string directory;  ///< its directory in the store
  bool counted = false;   ///< the instrumentation gave it counters
  std::string failure;    ///< why it could not be instrumented
  bool firstFailure = false;
};

// Instruments `path` once into the store, under a lock, or finds the copy a
// compile before made of the same file with the same kit. A file that holds
// nothing to count keeps its original. The copy and its map keep their
// paths when the file changes, as a source's do: counts of the copy before
// are then set aside as stale, not reported beside the new ones.
StoredHeader StoreHeader(const std::string& root, const std::string& path) {
  StoredHeader stored;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0) {
    stored.failure = "it cannot be read";
    return stored;
  }
  std::string signature = HeaderSignature(st);
  std::string headers = root + "/headers";
  stored.directory = StoreDirectory(root, path);
  if (!MakeDirectories(headers)) {
    stored.failure = "cannot create " + headers;
    return stored;
  }
  CFileLock lock(stored.directory + ".lock");
  if (!lock.Held()) {
    stored.failure = "cannot lock " + stored.directory + ".lock";
    return stored;
  }
  std::string state;
  if (ReadFile(stored.directory + "/state", state) && StartsWith(state, signature)) {
    state.erase(0, signature.size());
    stored.counted = state == "counted\n";
    if (StartsWith(state, "failed ")) stored.failure = state.substr(7, state.size() - 8);
    return stored;
  }
  InstrumentRequest request;
  request.source = path;
  request.language = HeaderLanguage(path);
  request.directory = stored.directory;
  request.lineDirectives = false;
  std::string copy, text;
  std::vector<long> lines;
  if (!InstrumentSource(request, copy, stored.failure, &lines)) {
    stored.firstFailure = true;
    state = "failed " + stored.failure + "\n";
  } else if (!ReadFile(copy, text)) {
    stored.failure = "cannot read " + copy;
    return stored;
  } else {
    // A file with nothing to count gets no map, and its copy names none.
    stored.counted = text.find(".vrnmap\"") != std::string::npos;
    state = stored.counted ? "counted\n" : "uncounted\n";
    std::string original;
    if (stored.counted && (!ReadFile(path, original) || !WriteFileAtomically(copy, HeaderLineDirectives(original, text, lines)))) {
      stored.failure = "cannot write " + copy;
      return stored;
    }
  }
  if (!WriteFileAtomically(stored.directory + "/state", signature + state) && stored.failure.empty())
    stored.failure = "cannot write " + stored.directory + "/state";
  return stored;
}

std::string ModificationTime(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "-";
  return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// Each directory from the root down to `path`'s own, itself not included.
std::vector<std::string> Ancestors(const std::string& path) {
  std::vector<std::string> result;
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    result.push_back(path.substr(0, slash));
  return result;
}

// Fills the overlay directory `overlay` with a link to each entry of `real`.
bool MirrorDirectory(const std::string& overlay, const std::string& real, std::string& reason) {
  DIR* dir = ::opendir(real.empty() ? "/" : real.c_str());
  if (!dir) {
    reason = "cannot read the directory " + (real.empty() ? std::string("/") : real);
    return false;
  }
  bool good = true;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (::symlink((real + "/" + name).c_str(), (overlay + "/" + name).c_str()) != 0) {
      reason = "cannot link " + overlay + "/" + name;
      good = false;
      break;
    }
  }
  ::closedir(dir);
  return good;
}

struct OverlayEntry {
  std::string path;    ///< the original, absolute
  std::string target;  ///< what the overlay holds in its place
};

// Lays out an overlay: the file system seen from `overlay`, each entry's
// original replaced by a link to its target. Built beside its place and
// renamed into it, so that a compile sees a whole overlay or none; one that
// another compile finished first is taken as it is. The directories on the
// way to an entry hold links to all their entries when `Listed`; the others
// (those above the source tree: /, /home, /tmp) only the way on.
bool BuildOverlay(const std::string& overlay, const std::vector<OverlayEntry>& entries,
                  const std::function<bool(const std::string&)>& Listed, std::string& reason) {
  struct stat st;
  if (::lstat(overlay.c_str(), &st) == 0) return true;
  std::string building = overlay + ".tmp." + std::to_string(::getpid());
  std::error_code ec;
  std::filesystem::remove_all(building, ec);
  if (::mkdir(building.c_str(), 0755) != 0) {
    reason = "cannot create " + building;
    return false;
  }
  bool good = !Listed("/") || MirrorDirectory(building, "", reason);
  for (const OverlayEntry& entry : entries) {
    if (!good) break;
    for (const std::string& real : Ancestors(entry.path)) {
      std::string place = building + real;
      if (::lstat(place.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
      ::unlink(place.c_str());
      if (::mkdir(place.c_str(), 0755) != 0 || (Listed(real) && !MirrorDirectory(place, real, reason))) {
        if (reason.empty()) reason = "cannot create " + place;
        good = false;
        break;
      }
    }
    std::string place = building + entry.path;
    ::unlink(place.c_str());
    if (good && ::symlink(entry.target.c_str(), place.c_str()) != 0) {
      reason = "cannot link " + place;
      good = false;
    }
  }
  if (good && ::rename(building.c_str(), overlay.c_str()) != 0 && ::lstat(overlay.c_str(), &st) != 0) {
    reason = "cannot rename " + building;
    good = false;
  }
  std::filesystem::remove_all(building, ec);
  return good;
}

// Puts the overlay of `entries` at `place`, which stays the same as long as
// the entries do (compiler caches see the same paths): a link to the
// version that holds the current listings, built when it is missing. The
// version it replaces is removed: only the compiles of one source use it.
bool PlaceOverlay(const std::string& place, const std::string& version, const std::vector<OverlayEntry>& entries,
                  const std::function<bool(const std::string&)>& Listed, std::string& reason) {
  std::string name = BaseNameOf(place) + "." + version;
  std::string current(4096, '\0');
  ssize_t length = ::readlink(place.c_str(), current.data(), current.size());
  current.resize(length > 0 ? static_cast<size_t>(length) : 0);
  if (current == name) return true;
  if (!BuildOverlay(DirectoryOf(place) + "/" + name, entries, Listed, reason)) return false;
  std::string link = place + ".tmp." + std::to_string(::getpid());
  ::unlink(link.c_str());
  if (::symlink(name.c_str(), link.c_str()) != 0 || ::rename(link.c_str(), place.c_str()) != 0) {
    ::unlink(link.c_str());
    reason = "cannot link " + place;
    return false;
  }
  if (!current.empty() && current.find('/') == std::string::npos) {
    std::error_code ec;
    std::filesystem::remove_all(DirectoryOf(place) + "/" + current, ec);
  }
  return true;
}

}  // namespace

std::vector<size_t> HeadersInErrors(const std::string& diagnostics, const HeaderRoute& route) {
  std::vector<size_t> named;
  std::istringstream lines(diagnostics);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("error") == std::string::npos) continue;
    for (size_t i = 0; i < route.headers.size(); ++i) {
      const std::string& header = route.headers[i];
      if (StartsWith(line, header + ":") && line.size() > header.size() + 1 &&
          std::isdigit(static_cast<unsigned char>(line[header.size() + 1])) &&
          std::find(named.begin(), named.end(), i) == named.end())
        named.push_back(i);
    }
  }
  return named;
}

void MarkHeaderUncompilable(const std::string& root, const std::string& path, const std::string& reason) {
  struct stat st;
  std::string directory = StoreDirectory(root, path);
  if (::stat(path.c_str(), &st) != 0) return;
  CFileLock lock(directory + ".lock");
  WriteFileAtomically(directory + "/state", HeaderSignature(st) + "failed " + reason + "\n");
}

bool HeadersMeasured() {
  std::string value = Environment("VRN_HEADERS");
  return value != "0";
}

bool ListIncludedFiles(const std::string& compiler, const std::vector<std::string>& arguments,
                       std::vector<std::string>& files, std::string& error) {
  std::vector<std::string> argv = {compiler};
  for (std::string& a : PreprocessArguments(arguments)) argv.push_back(std::move(a));
  std::string output;
  int status = RunProcess(argv, &output, error);
  if (status != 0) {
    if (error.empty()) error = "its plain preprocessing ends with status " + std::to_string(status);
    return false;
  }
  std::istringstream lines(output);
  std::string line;
  std::set<std::string> seen;
  while (std::getline(lines, line)) {
    size_t dots = line.find_first_not_of('.');
    if (dots == 0 || dots == std::string::npos || line[dots] != ' ') continue;
    std::string path = line.substr(dots + 1);
    if (seen.insert(path).second) files.push_back(path);
  }
  return true;
}

bool RouteHeaders(const HeaderUnit& unit, HeaderRoute& route, std::string& reason) {
  std::vector<IncludeOption> includes;
  std::vector<std::string> systemDirectories;
  if (!IncludeOptions(unit.arguments, includes, systemDirectories, reason)) return false;
  std::vector<std::string> files;
  if (!ListIncludedFiles(unit.compiler, unit.arguments, files, reason)) return false;

  const std::string& source = unit.arguments[unit.sourceIndex];
  std::string absoluteSource = AbsolutePath(source);
  std::string tree = SourceTree(absoluteSource, unit.cwd);
  // A header is a system header by where it lies, not by how a unit finds
  // it: CMake names a project's own include directory with -isystem to the
  // units that use its library, and with -I to its own.
  for (const IncludeOption& option : includes) {
    std::string directory = AbsolutePath(option.spelled);
    if ((option.rank == 0 || option.rank == 3) && !Below(directory, tree)) systemDirectories.push_back(directory);
  }
  bool explicitIncludes = unit.selection && unit.selection->NamesIncludes();

  struct Copied {
    std::string path;  // absolute
    StoredHeader stored;
  };
  std::vector<Copied> copied;
  std::set<std::string> done;
  for (const std::string& file : files) {
    std::string path = AbsolutePath(file);
    if (path == absoluteSource || !done.insert(path).second) continue;
    if (SystemHeader(path, systemDirectories) || Below(path, unit.root)) continue;
    if (!explicitIncludes && !Below(path, tree)) continue;
    if (unit.selection && !unit.selection->Selects(path)) continue;
    StoredHeader stored = StoreHeader(unit.root, path);
    if (!stored.failure.empty()) {
      if (stored.firstFailure) route.failures.push_back({file, stored.failure});
      continue;
    }
    if (!stored.counted) continue;
    copied.push_back({path, stored});
    route.headers.push_back(file);
    route.headerPaths.push_back(path);
  }

  // The overlays: the source's own directory, and each include directory
  // that holds a copy. Directories that name one place share its overlay,
  // under the spelling the compiler keeps (see IncludeOption::rank), so
  // that the compiler drops the same duplicates as before.
  struct Overlay {
    std::string spelled, directory, place;
  };
  std::vector<Overlay> overlays;
  std::string ownDirectory = DirectoryOf(source);
  overlays.push_back({ownDirectory, AbsolutePath(ownDirectory.empty() ? "." : ownDirectory), ""});
  std::vector<size_t> overlayOf(includes.size(), SIZE_MAX);
  for (int rank = 0; rank < 4; ++rank) {
    for (size_t i = 0; i < includes.size(); ++i) {
      const IncludeOption& option = includes[i];
      if (option.rank != rank || option.spelled.empty()) continue;
      std::string directory = AbsolutePath(option.spelled);
      bool holdsCopy = std::any_of(copied.begin(), copied.end(),
                                   [&](const Copied& c) { return Below(c.path, directory); });
      if (!holdsCopy) continue;
      size_t found = SIZE_MAX;
      for (size_t k = 1; k < overlays.size(); ++k)
        if (overlays[k].directory == directory) found = k;
      if (found == SIZE_MAX) {
        found = overlays.size();
        overlays.push_back({option.spelled, directory, ""});
      }
      overlayOf[i] = found;
    }
  }

  std::string base = unit.root + "/overlays";
  if (!MakeDirectories(base)) {
    reason = "cannot create " + base;
    return false;
  }
  for (Overlay& overlay : overlays) {
    std::vector<OverlayEntry> entries = {{absoluteSource, unit.mainCopy}};
    for (const Copied& c : copied) entries.push_back({c.path, c.stored.directory + "/" + BaseNameOf(c.path)});
    std::string description = overlay.spelled + "\n" + overlay.directory + "\n";
    std::set<std::string> directories;
    for (const OverlayEntry& entry : entries) {
      description += entry.path + "\t" + entry.target + "\n";
      for (const std::string& d : Ancestors(entry.path)) directories.insert(d);
    }
    // The overlay holds the listing of each directory on the way to its
    // entries in the source tree or its own directory, which lookups reach
    // (.. too): a change of one (a new header) makes a new version of it.
    auto Listed = [&](const std::string& d) { return Below(d, tree) || Below(d, overlay.directory); };
    std::string listed;
    for (const std::string& d : directories)
      if (Listed(d)) listed += d + "\t" + ModificationTime(d) + "\n";
    std::string place = base + "/" + HashName(description);
    if (!PlaceOverlay(place, HashName(listed), entries, Listed, reason)) return false;
    overlay.place = place + overlay.directory;
    std::string written = overlay.spelled.empty() ? "" : overlay.spelled + (overlay.spelled.back() == '/' ? "" : "/");
    route.options.push_back("-fmacro-prefix-map=" + overlay.place + "/=" + written);
    route.options.push_back("-fdebug-prefix-map=" + overlay.place + "/=" + written);
    route.renames.push_back({overlay.place + "/", written});
  }

  route.arguments = unit.arguments;
  route.arguments[unit.sourceIndex] = overlays[0].place + "/" + BaseNameOf(source);
  for (size_t i = 0; i < includes.size(); ++i) {
    if (overlayOf[i] == SIZE_MAX) continue;
    std::string& argument = route.arguments[includes[i].index];
    argument = argument.substr(0, includes[i].offset) + overlays[overlayOf[i]].place;
  }
  return true;
}

}  // namespace vrinst::launcher
