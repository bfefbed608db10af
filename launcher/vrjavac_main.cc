// vrjavac: runs javac on instrumented copies of the .java sources named on
// its command line and in its @argfiles, with the options unchanged.
//
//   vrjavac [javac options] <sources...>      (javac from PATH, or VRN_JAVAC)

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/class_lines.h"
#include "launcher/instrument.h"
#include "launcher/java_args.h"
#include "launcher/line_map.h"
#include "launcher/private_root.h"
#include "launcher/process.h"
#include "launcher/selection.h"

namespace vrinst::launcher {
namespace {

bool Strict() {
  const char* value = std::getenv("VRN_STRICT");
  return value && *value && std::string(value) != "0";
}

// A copy and what javac's messages and classes must say instead.
struct Copy {
  std::string original, path;
  size_t index = 0;            // of the source among javac's arguments
  std::vector<std::string_view> copyLines, originalLines;
  std::string copyText, originalText;
  std::string classDirectory;  // where javac puts its classes without -d; empty with -d
  std::string package;         // of the source, "" for the unnamed package
  std::vector<long> lines;     // copy line - 1 -> original line (from 1), from vrinst's record
};

// The lines of a text as javac counts them: a line ends at a line feed, a
// carriage return and line feed, or a carriage return alone.
std::vector<std::string_view> SplitLines(const std::string& text) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(text.data() + start, end - start);
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Where javac's caret at `column` of copy line `copyLine` stands in the
// original line: the same column when the line was copied unchanged; in a
// changed line, under the same word (or character) when the original line
// holds it once, else at the line's first character that is not blank, the
// start of the construct the instrumentation changed.
size_t CaretColumn(std::string_view copyLine, size_t column, std::string_view originalLine) {
  if (copyLine == originalLine) return column;
  size_t start = column, end = column;
  if (column < copyLine.size() && IsWordChar(copyLine[column])) {
    while (start > 0 && IsWordChar(copyLine[start - 1])) --start;
    while (end < copyLine.size() && IsWordChar(copyLine[end])) ++end;
  } else if (column < copyLine.size()) {
    end = column + 1;
  }
  if (end > start) {
    std::string_view word = copyLine.substr(start, end - start);
    size_t found = std::string_view::npos, count = 0;
    for (size_t at = originalLine.find(word); at != std::string_view::npos; at = originalLine.find(word, at + 1)) {
      bool whole = !IsWordChar(word[0]) ||
                   ((at == 0 || !IsWordChar(originalLine[at - 1])) &&
                    (at + word.size() == originalLine.size() || !IsWordChar(originalLine[at + word.size()])));
      if (!whole) continue;
      found = at;
      ++count;
    }
    if (count == 1) return found + (column - start);
  }
  size_t first = originalLine.find_first_not_of(" \t");
  return first == std::string_view::npos ? 0 : first;
}

// The package a source declares: the first line that starts with the word
// "package" names it up to its ';'.
std::string PackageOf(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line.compare(start, 7, "package") != 0 || start + 7 >= line.size() ||
        !std::isspace(static_cast<unsigned char>(line[start + 7])))
      continue;
    size_t end = line.find(';', start);
    std::string name;
    for (size_t i = start + 8; i < (end == std::string::npos ? line.size() : end); ++i)
      if (!std::isspace(static_cast<unsigned char>(line[i]))) name += line[i] == '.' ? '/' : line[i];
    return name;
  }
  return {};
}

// Gives the classes javac wrote for the copies the line numbers of their
// sources: those in `directory` (and below) written since `since`.
void MapClassFiles(const std::string& directory, std::filesystem::file_time_type since,
                   const std::vector<Copy>& copies) {
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(directory, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".class") continue;
    if (it->last_write_time(ec) < since) continue;
    std::string bytes;
    ClassLines lines;
    if (!ReadFile(it->path().string(), bytes) || !ReadClassLines(bytes, lines)) continue;
    std::string package = lines.className.substr(0, lines.className.rfind('/') == std::string::npos
                                                         ? 0
                                                         : lines.className.rfind('/'));
    for (const Copy& copy : copies) {
      if (copy.package != package || BaseNameOf(copy.original) != lines.sourceFile) continue;
      MapClassLines(bytes, lines, [&](long line) {
        return line >= 1 && static_cast<size_t>(line) <= copy.lines.size() ? copy.lines[static_cast<size_t>(line - 1)]
                                                                             : line;
      });
      WriteFileAtomically(it->path().string(), bytes);
      break;
    }
  }
}

// javac's messages about the copies, told of the originals: "copy:LINE:"
// at the start of a message line becomes "original:LINE:", and the copy's
// source line that javac shows below it, with its caret line, becomes the
// original's line with the caret at the same place in it.
std::string MapDiagnostics(const std::string& output, const std::vector<Copy>& copies) {
  std::vector<std::string_view> lines = SplitLines(output);
  std::string result;
  const Copy* shown = nullptr;  // the copy of the last message line, with its line
  long copyLine = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line(lines[i]);
    const Copy* named = nullptr;
    for (const Copy& copy : copies) {
      if (line.compare(0, copy.path.size(), copy.path) != 0 || line.size() <= copy.path.size() ||
          line[copy.path.size()] != ':')
        continue;
      named = &copy;
      size_t digits = copy.path.size() + 1, end = digits;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      std::string mapped = copy.original;
      if (end > digits && end < line.size() && line[end] == ':' && end - digits < 10) {
        long k = std::stol(line.substr(digits, end - digits));
        copyLine = k;
        if (k >= 1 && static_cast<size_t>(k) <= copy.lines.size()) k = copy.lines[static_cast<size_t>(k - 1)];
        mapped += ":" + std::to_string(k);
        line = mapped + line.substr(end);
      } else {
        copyLine = 0;
        line = mapped + line.substr(copy.path.size());
      }
      break;
    }
    if (named) {
      shown = named;
      result += line + "\n";
      continue;
    }
    // The source line and the caret line of the last message.
    if (shown && copyLine >= 1 && static_cast<size_t>(copyLine) <= shown->copyLines.size() &&
        lines[i] == shown->copyLines[static_cast<size_t>(copyLine - 1)] && i + 1 < lines.size() &&
        lines[i + 1].find('^') != std::string_view::npos &&
        lines[i + 1].find_first_not_of(" \t^") == std::string_view::npos) {
      long original = shown->lines[static_cast<size_t>(copyLine - 1)];
      std::string_view originalLine = original >= 1 && static_cast<size_t>(original) <= shown->originalLines.size()
                                          ? shown->originalLines[static_cast<size_t>(original - 1)]
                                          : std::string_view();
      size_t column = CaretColumn(lines[i], lines[i + 1].find('^'), originalLine);
      std::string caret;
      for (size_t c = 0; c < column; ++c) caret += c < originalLine.size() && originalLine[c] == '\t' ? '\t' : ' ';
      result.append(originalLine);
      result += "\n" + caret + "^\n";
      ++i;
      shown = nullptr;
      continue;
    }
    result += line + "\n";
  }
  return result;
}

// The copies that javac's messages name.
std::vector<size_t> CopiesInMessages(const std::string& output, const std::vector<Copy>& copies) {
  std::vector<size_t> named;
  for (std::string_view line : SplitLines(output)) {
    for (size_t k = 0; k < copies.size(); ++k) {
      const std::string& path = copies[k].path;
      if (line.size() > path.size() && line.compare(0, path.size(), path) == 0 && line[path.size()] == ':' &&
          std::find(named.begin(), named.end(), k) == named.end())
        named.push_back(k);
    }
  }
  return named;
}

constexpr const char* kUsage =
    "usage: vrjavac [javac options] <sources...>\n"
    "  Compiles the Java sources of the command from instrumented copies; javac's\n"
    "  help follows.\n"
    "  VRN_JAVAC    the javac to run (default: javac on the PATH)\n"
    "  VRN_CC_DIR   where copies and maps go (default ~/.cache/vrcc)\n"
    "  VRN_INCLUDE, VRN_EXCLUDE, .vrnselect   which sources are instrumented\n"
    "  VRN_STRICT=1 a source that cannot be instrumented, or whose copy does not\n"
    "               compile, fails the compile\n"
    "  VRN_MAP_DIR  where the maps go; VRN_MODE  count, atomic or flag probes\n"
    "  VRN_JAVA_RELEASE   the Java release the copies are written for\n"
    "               (default: javac's --release, else -source)\n"
    "  VRN_DATA     (read by the programs built) the data file of their counts\n\n";

// javac's requests for its help, which get the launcher's own first (-h
// is javac's directory of native headers, not a request for help).
bool AsksForHelp(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments)
    if (a == "--help" || a == "-help" || a == "-?") return true;
  return false;
}

int Main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (AsksForHelp(arguments)) {
    std::fputs(kUsage, stdout);
    std::fflush(stdout);
  }
  const char* named = std::getenv("VRN_JAVAC");
  std::string javac = named && *named ? named : "javac";
  if (FindExecutable(javac).empty()) {
    std::fprintf(stderr, "vrjavac: error: compiler '%s' not found\n", javac.c_str());
    return 127;
  }
  std::vector<std::string> unchanged{javac};
  unchanged.insert(unchanged.end(), arguments.begin(), arguments.end());
  std::string error;
  if (arguments.empty()) {
    ExecProcess(unchanged, error);
    std::fprintf(stderr, "vrjavac: error: %s\n", error.c_str());
    return 127;
  }

  // javac's own arguments, @argfiles read in; -J options stay on the
  // command line, where javac wants them.
  std::vector<std::string> flat, runtime;
  for (const std::string& a : arguments) {
    if (a.size() > 1 && a[0] == '@') {
      std::string text;
      if (!ReadFile(a.substr(1), text)) {
        std::fprintf(stderr, "vrjavac: error: cannot read %s\n", a.substr(1).c_str());
        return 2;
      }
      for (std::string& inner : SplitArgumentFile(text)) flat.push_back(std::move(inner));
    } else if (a.rfind("-J", 0) == 0) {
      runtime.push_back(a);
    } else {
      flat.push_back(a);
    }
  }
  JavacPlan plan = ClassifyJavacArguments(flat);
  if (plan.sources.empty()) {
    ExecProcess(unchanged, error);
    std::fprintf(stderr, "vrjavac: error: %s\n", error.c_str());
    return 127;
  }
  // The kit writes for the release the sources are compiled for (a switch
  // expression only from Java 14 on); a VRN_JAVA_RELEASE of the user's wins.
  const char* release = std::getenv("VRN_JAVA_RELEASE");
  if (!plan.release.empty() && (release == nullptr || *release == '\0')) {
    setenv("VRN_JAVA_RELEASE", plan.release.c_str(), 1);
  }

  std::string cwd = AbsolutePath(".");
  CSelection selection;
  if (!CSelection::FromEnvironment(cwd, selection, error)) {
    std::fprintf(stderr, "vrjavac: error: %s\n", error.c_str());
    return 2;
  }
  // module -> its patch directories, and where its copies go.
  struct Patch {
    size_t index;
    std::string module;
    std::vector<std::string> paths;
    std::string copyRoot;
  };
  std::vector<Patch> patches;
  std::string root = PrivateRoot() + "/java";
  for (size_t index : plan.patchValues) {
    std::string value = flat[index];
    if (value.rfind("--patch-module=", 0) == 0) value = value.substr(15);
    size_t equals = value.find('=');
    if (equals == std::string::npos) continue;
    Patch patch{index, value.substr(0, equals), {}, {}};
    std::string list = value.substr(equals + 1);
    for (size_t start = 0; start <= list.size();) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (end > start) patch.paths.push_back(AbsolutePath(list.substr(start, end - start)));
      start = end + 1;
    }
    patch.copyRoot = root + "/patch-" + patch.module + "-" + HashName(cwd + "\n" + list);
    patches.push_back(patch);
  }

  std::vector<Copy> copies;
  bool rootChecked = false;
  for (size_t index : plan.sources) {
    const std::string source = flat[index];
    std::string absolute = AbsolutePath(source);
    if (!selection.Selects(absolute) || ::access(source.c_str(), R_OK) != 0) continue;
    if (!rootChecked) {
      std::string error;
      if (!EnsurePrivateRoot(PrivateRoot(), error)) {
        std::fprintf(stderr, "vrjavac: error: %s\n", error.c_str());
        return 1;
      }
      rootChecked = true;
    }
    InstrumentRequest request;
    request.source = source;
    request.language = "Java";
    request.lineDirectives = false;
    std::string directory = DirectoryOf(absolute);
    request.directory = root + "/" + BaseNameOf(directory) + "-" + HashName(directory + "\n" + cwd);
    // A source in a patch directory belongs to that module: its copy goes
    // to the same place below a patch directory of the launcher's own.
    for (const Patch& patch : patches) {
      for (const std::string& path : patch.paths) {
        if (absolute.compare(0, path.size() + 1, path + "/") == 0) {
          std::string relative = DirectoryOf(absolute.substr(path.size() + 1));
          request.rawDirectory = patch.copyRoot + "-raw/" + relative;
          request.directory = patch.copyRoot + (relative.empty() ? "" : "/" + relative);
        }
      }
    }
    std::string copy, reason;
    std::vector<long> lines;
    if (!InstrumentSource(request, copy, reason, &lines)) {
      if (Strict()) {
        std::fprintf(stderr, "vrjavac: error: %s cannot be instrumented: %s\n", source.c_str(), reason.c_str());
        return 1;
      }
      std::fprintf(stderr, "vrjavac: warning: %s is compiled without coverage: %s\n", source.c_str(),
                   reason.c_str());
      continue;
    }
    Copy entry;
    entry.original = source;
    entry.path = copy;
    entry.index = index;
    entry.lines = std::move(lines);
    ReadFile(copy, entry.copyText);
    ReadFile(source, entry.originalText);
    entry.package = PackageOf(entry.originalText);
    if (!plan.hasOutputDirectory) entry.classDirectory = DirectoryOf(copy);
    flat[index] = copy;
    copies.push_back(std::move(entry));
  }
  // The views into the texts are taken once the copies stay where they are.
  for (Copy& copy : copies) {
    copy.copyLines = SplitLines(copy.copyText);
    copy.originalLines = SplitLines(copy.originalText);
  }
  if (copies.empty()) {
    ExecProcess(unchanged, error);
    std::fprintf(stderr, "vrjavac: error: %s\n", error.c_str());
    return 127;
  }
  for (const Patch& patch : patches) {
    std::string value = patch.module + "=" + patch.copyRoot;
    for (const std::string& path : patch.paths) value += ":" + path;
    flat[patch.index] = flat[patch.index].rfind("--patch-module=", 0) == 0 ? "--patch-module=" + value : value;
  }

  // Without -d javac puts each class beside its source: clear the copies'
  // directories of old classes, and move the new ones beside the originals.
  std::error_code ec;
  for (const Copy& copy : copies) {
    if (copy.classDirectory.empty()) continue;
    for (const auto& entry : std::filesystem::directory_iterator(copy.classDirectory, ec))
      if (entry.path().extension() == ".class") std::filesystem::remove(entry.path(), ec);
  }

  std::string argumentFile = root + "/args-" + std::to_string(::getpid()) + "-" + HashName(cwd) + ".txt";
  // javac on the arguments as they stand in `flat`; -1 when the argument
  // file cannot be written.
  auto compile = [&](std::string& output) {
    std::string text;
    for (const std::string& a : flat) text += QuoteForArgumentFile(a) + "\n";
    if (!WriteFileAtomically(argumentFile, text)) {
      std::fprintf(stderr, "vrjavac: error: cannot write %s\n", argumentFile.c_str());
      return -1;
    }
    std::vector<std::string> command{javac};
    command.insert(command.end(), runtime.begin(), runtime.end());
    command.push_back("@" + argumentFile);
    int result = RunProcess(command, &output, error);
    std::remove(argumentFile.c_str());
    return result;
  };
  // Classes written from here on are this compile's: a marker file takes
  // the time on the file system's own clock.
  std::string marker = argumentFile + ".start";
  WriteFileAtomically(marker, "");
  std::filesystem::file_time_type start = std::filesystem::last_write_time(marker, ec);
  std::remove(marker.c_str());
  std::string output;
  int status = compile(output);
  if (status < 0) return 1;
  if (!error.empty()) std::fprintf(stderr, "vrjavac: error: %s\n", error.c_str());
  std::string mapped = MapDiagnostics(output, copies);
  std::fwrite(mapped.data(), 1, mapped.size(), stderr);

  if (status > 0 && status < 128 && error.empty() && !Strict()) {
    // The copies do not compile. The sources whose copies the messages
    // name are compiled from their originals, the others still from their
    // copies; when that fails too, every source from its original. When the
    // originals compile, the build goes on without coverage of them; the
    // messages shown are the copies', which name the originals' places.
    auto warn = [](const Copy& copy) {
      std::fprintf(stderr, "vrjavac: warning: %s is compiled without coverage: its instrumented copy does not compile\n",
                   copy.original.c_str());
    };
    std::vector<size_t> broken = CopiesInMessages(output, copies);
    if (!broken.empty() && broken.size() < copies.size()) {
      for (size_t k : broken) flat[copies[k].index] = copies[k].original;
      std::string discarded;
      if (compile(discarded) == 0 && error.empty()) {
        std::sort(broken.begin(), broken.end());
        for (size_t k : broken) warn(copies[k]);
        for (auto k = broken.rbegin(); k != broken.rend(); ++k) copies.erase(copies.begin() + static_cast<long>(*k));
        status = 0;
      }
    }
    if (status != 0) {
      std::string discarded;
      if (RunProcess(unchanged, &discarded, error) != 0) return status;
      for (const Copy& copy : copies) warn(copy);
      return 0;
    }
  }

  if (plan.hasOutputDirectory) MapClassFiles(plan.outputDirectory, start, copies);
  for (const Copy& copy : copies) {
    if (copy.classDirectory.empty()) continue;
    MapClassFiles(copy.classDirectory, start, copies);
    std::string target = DirectoryOf(AbsolutePath(copy.original));
    for (const auto& entry : std::filesystem::directory_iterator(copy.classDirectory, ec)) {
      if (entry.path().extension() != ".class") continue;
      std::filesystem::path destination = std::filesystem::path(target) / entry.path().filename();
      std::filesystem::rename(entry.path(), destination, ec);
      if (ec) {
        std::filesystem::copy_file(entry.path(), destination, std::filesystem::copy_options::overwrite_existing, ec);
        std::filesystem::remove(entry.path(), ec);
      }
    }
  }
  return status;
}

}  // namespace
}  // namespace vrinst::launcher

int main(int argc, char** argv) { return vrinst::launcher::Main(argc, argv); }
