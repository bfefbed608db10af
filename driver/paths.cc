/*
 * Works out where an instrumented copy goes and whether writing there would hit a file of the run.
 * BuildOutputPath joins the run's directory, the prefix and the suffixed name, making directories
 * a prefix calls for. SameFile and RunFiles compare device and inode first and fall back on
 * resolved paths. RunFiles starts with the inputs and grows through AddOutput, so ClashOf has to
 * be asked before the same output is added, or that output clashes with itself.
 */
#include "driver/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace vrinst {

void SplitPath(const std::string& path, std::string& directory, std::string& name) {
  std::size_t slash = path.rfind('/');
  // "/a.c" and "a.c" both give an empty directory, so callers that must tell the root from the
  // current directory look at the path again.
  if (slash == std::string::npos) {
    directory.clear();
    name = path;
    return;
  }
  directory = path.substr(0, slash);
  name = path.substr(slash + 1);
}

std::optional<std::size_t> ExtensionPosition(const std::string& name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::size_t slash = name.rfind('/');
  // In "a.b/c" the dot belongs to the directory, so the name has no extension.
  if (slash != std::string::npos && slash > dot) return std::nullopt;
  return dot;
}

void AppendSeparator(std::string& path) {
  if (!path.empty() && path.back() != '/') path += '/';
}

bool IsReadable(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

namespace {

void DropTrailingSeparator(std::string& path) {
  if (!path.empty() && path.back() == '/') path.pop_back();
}

}  // namespace

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (IsReadable(path)) return true;

  std::vector<std::string> missing;  // innermost first
  std::string current = path;
  DropTrailingSeparator(current);
  missing.push_back(current);
  for (;;) {
    std::string parent, name;
    SplitPath(current, parent, name);
    DropTrailingSeparator(parent);
    // Climbs until a parent is readable or empty; empty stands for the root or the current
    // directory. For "a/b/c" with only "a" present, the list holds "a/b/c" and "a/b".
    if (parent.empty() || IsReadable(parent)) break;
    missing.push_back(parent);
    current = parent;
  }
  // Goes from the outermost directory inwards, because mkdir needs the parent to exist.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // A directory that exists but is not readable (or was created meanwhile)
    // is not a failure of ours.
    if (mkdir(it->c_str(), 0755) == 0) continue;
    struct stat existing;
    // errno is tested before stat is called, since stat may change it.
    if (errno != EEXIST || stat(it->c_str(), &existing) != 0 || !S_ISDIR(existing.st_mode)) return false;
  }
  return true;
}

std::string InstrumentedName(const std::string& name, const std::string& suffix) {
  std::optional<std::size_t> dot = ExtensionPosition(name);
  if (!dot) return name + suffix;
  // Only the last dot counts: "a.tar.gz" with ".inst" becomes "a.tar.inst.gz".
  return name.substr(0, *dot) + suffix + name.substr(*dot);
}

std::optional<std::string> BuildOutputPath(const std::string& inputPath, RunOptions& options,
                                           Diagnostics& diagnostics) {
  std::string directory, name;
  SplitPath(inputPath, directory, name);
  if (options.outputDir.empty()) {
    // Stored in the run's options, so it holds for later inputs too: after "src/b.c", the copy of
    // "lib/c.c" also goes to "src/".
    options.outputDir = directory;
    AppendSeparator(options.outputDir);
  }
  std::string instrumented = InstrumentedName(name, options.suffix);
  if (options.prefix.empty()) return options.outputDir + instrumented;

  std::string outputPath = options.outputDir + options.prefix + instrumented;
  // The prefix may hold directories: "out/", "gen/x_" and "main.inst.c" give
  // "out/gen/x_main.inst.c", and "out/gen/" is created if needed.
  std::string outputDirectory, outputName;
  SplitPath(outputPath, outputDirectory, outputName);
  AppendSeparator(outputDirectory);
  if (!outputDirectory.empty() && !MakeDirectories(outputDirectory)) {
    diagnostics.ReportMessage(SEVERITY_ERROR, 1052, "", NO_LINE,
                              "Could not create output directory: \"" + outputDirectory +
                                  "\"\t\t\t\t\twhile creating output file: \"" + outputPath +
                                  "\"!\t\t\t\t---->Will continue with next input file(if present)!\n");
    return std::nullopt;
  }
  return outputPath;
}

namespace {

std::optional<std::string> ResolvedPath(const std::string& path) {
  // With a null buffer realpath allocates the result, which is freed once it has been copied.
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string result = resolved;
  std::free(resolved);
  return result;
}

}  // namespace

bool SameFile(int inputFd, const std::string& inputPath, const std::string& outputPath) {
  struct stat out;
  if (stat(outputPath.c_str(), &out) == 0) {
    struct stat in;
    // Asks the open descriptor rather than the path, so the answer concerns the file really being
    // read.
    if (fstat(inputFd, &in) != 0) return false;
    return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
  }
  // The output does not exist yet: compare where it would be created.
  std::string directory, name;
  SplitPath(outputPath, directory, name);
  if (directory.empty()) directory = outputPath.starts_with("/") ? "/" : ".";
  std::optional<std::string> outDir = ResolvedPath(directory);
  std::optional<std::string> in = ResolvedPath(inputPath);
  // A path that cannot be resolved counts as a different file.
  if (!outDir || !in) return false;
  AppendSeparator(*outDir);
  return *outDir + name == *in;
}

namespace {

/// Removes ".", ".." and empty components of an absolute path.
std::string CollapseComponents(const std::string& path) {
  // Works on the text alone, without looking at links: "/a/./b/../c" becomes "/a/c". A ".." at the
  // root has nothing to remove and is ignored.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

std::string CurrentDirectory() {
  char* current = getcwd(nullptr, 0);
  // The root stands in when the current directory cannot be found.
  if (current == nullptr) return "/";
  std::string result = current;
  std::free(current);
  return result;
}

}  // namespace

std::string NormalisedPath(const std::string& path) {
  // A path that exists is resolved in full; the steps below serve names that do not exist yet.
  if (std::optional<std::string> resolved = ResolvedPath(path)) return *resolved;
  std::string directory, name;
  SplitPath(path, directory, name);
  if (directory.empty()) directory = path.starts_with("/") ? "/" : ".";
  // "." and ".." are not file names that can be put after a resolved directory, so they are left
  // to CollapseComponents.
  if (name != "." && name != "..") {
    if (std::optional<std::string> resolved = ResolvedPath(directory)) {
      AppendSeparator(*resolved);
      return *resolved + name;
    }
  }
  return CollapseComponents(path.starts_with("/") ? path : CurrentDirectory() + "/" + path);
}

RunFiles::RunFiles(const std::vector<std::string>& inputPaths) {
  // Inputs go in before any output, which gives them precedence in both maps.
  for (const std::string& input : inputPaths) Add(input, Entry{true, input, ""});
}

void RunFiles::Add(const std::string& path, Entry entry) {
  std::size_t index = entries_.size();
  entries_.push_back(std::move(entry));
  struct stat status;
  // emplace keeps the entry already there, so when two paths lead to one file the first one added
  // is the one reported. A file that does not exist yet is indexed by path only.
  if (stat(path.c_str(), &status) == 0) byInode_.emplace(std::make_pair(status.st_dev, status.st_ino), index);
  byPath_.emplace(NormalisedPath(path), index);
}

std::optional<RunFiles::Clash> RunFiles::ClashOf(const std::string& outputPath) const {
  std::optional<std::size_t> found;
  struct stat status;
  if (stat(outputPath.c_str(), &status) == 0) {
    auto it = byInode_.find(std::make_pair(status.st_dev, status.st_ino));
    if (it != byInode_.end()) found = it->second;
  }
  // Also tried when the output exists but its inode is unknown, as when a file was replaced under
  // the same name.
  if (!found) {
    auto it = byPath_.find(NormalisedPath(outputPath));
    if (it != byPath_.end()) found = it->second;
  }
  if (!found) return std::nullopt;
  const Entry& entry = entries_[*found];
  return Clash{entry.isInput, entry.inputPath, entry.outputPath};
}

void RunFiles::AddOutput(const std::string& outputPath, const std::string& inputPath) {
  Add(outputPath, Entry{false, inputPath, outputPath});
}

}  // namespace vrinst
