// vrcc: runs a C or C++ compiler on instrumented copies of the sources it is
// given, with the command otherwise unchanged.
//
//   vrcc <compiler> <arguments...>        CC="vrcc gcc" make
//   vrcc-<compiler> <arguments...>        a symbolic link named after the compiler
//
// Every command that compiles no C or C++ source (linking, -E, -M, queries,
// assembler, standard input) runs as it is, and so do the test programs of
// configure scripts and build systems.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "launcher/build_probes.h"
#include "launcher/compiler_args.h"
#include "launcher/headers.h"
#include "launcher/instrument.h"
#include "launcher/private_root.h"
#include "launcher/process.h"
#include "launcher/selection.h"

namespace vrinst::launcher {
namespace {

constexpr const char* kUsage =
    "usage: vrcc <compiler> [compiler arguments...]\n"
    "  Compiles the C and C++ sources of the command from instrumented copies.\n"
    "  VRN_CC_DIR   where copies and maps go (default ~/.cache/vrcc)\n"
    "  VRN_INCLUDE, VRN_EXCLUDE, .vrnselect   which sources are instrumented\n"
    "  VRN_STRICT=1 a source that cannot be instrumented, or whose copy does not\n"
    "               compile, fails the compile\n"
    "  VRN_HEADERS=0 the project's headers and included sources are not measured\n"
    "  VRN_MAP_DIR  where the maps go; VRN_MODE  count, atomic or flag probes\n"
    "  VRN_DATA     (read by the programs built) the data file of their counts\n";

bool IsWrapper(const std::string& word) {
  std::string name = BaseNameOf(word);
  return name == "ccache" || name == "sccache" || name == "distcc" || name == "icecc";
}

bool IsLauncher(const std::string& word) {
  std::string name = BaseNameOf(word);
  return name == "vrcc" || name.rfind("vrcc-", 0) == 0;
}

bool Strict() {
  const char* value = std::getenv("VRN_STRICT");
  return value && *value && std::string(value) != "0";
}

[[noreturn]] void RunUnchanged(const std::vector<std::string>& command) {
  std::string error;
  ExecProcess(command, error);
  std::fprintf(stderr, "vrcc: error: %s\n", error.c_str());
  std::exit(127);
}

// Appends a warning line to the private directory's warnings.log, by one
// write.
void AppendWarning(const std::string& root, const std::string& line) {
  int fd = ::open((root + "/warnings.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  if (::write(fd, line.data(), line.size()) < 0) {
    // The warning is on the standard error already.
  }
  ::close(fd);
}

// Tells that a source goes without coverage, on the standard error and in
// the private directory's warnings.log (configure scripts swallow what a
// successful compile prints): one line, appended by one write.
void WarnUncovered(const std::string& root, const std::string& source, const std::string& why) {
  std::fprintf(stderr, "vrcc: warning: %s is compiled without coverage: %s\n", source.c_str(), why.c_str());
  AppendWarning(root, "vrcc: warning: " + AbsolutePath(source) + " is compiled without coverage: " + why + "\n");
}

// Tells that the headers of `source` were compiled from their originals, as
// WarnUncovered does.
void WarnHeadersUncovered(const std::string& root, const std::string& source, const std::vector<std::string>& headers) {
  std::string list;
  for (const std::string& header : headers) list += (list.empty() ? "" : ", ") + header;
  std::string why = " are compiled without coverage: their instrumented copies do not compile (" + list + ")\n";
  std::fprintf(stderr, "vrcc: warning: the headers of %s%s", source.c_str(), why.c_str());
  AppendWarning(root, "vrcc: warning: the headers of " + AbsolutePath(source) + why);
}

// Lays out the copies of the headers `source` includes (see headers.h);
// false when the source is compiled with its original headers. Headers that
// cannot be instrumented are warned about as sources are.
bool RouteSourceHeaders(const std::string& compiler, const std::vector<std::string>& arguments,
                        const CompilerSource& source, const std::string& copy, const std::string& cwd,
                        const std::string& root, const CSelection& selection, HeaderRoute& route) {
  HeaderUnit unit;
  unit.compiler = compiler;
  unit.arguments = arguments;
  unit.sourceIndex = source.argumentIndex;
  unit.mainCopy = copy;
  unit.cwd = cwd;
  unit.root = root;
  unit.selection = &selection;
  std::string reason;
  bool routed = RouteHeaders(unit, route, reason);
  for (const auto& [header, why] : route.failures) {
    if (Strict()) {
      std::fprintf(stderr, "vrcc: error: %s cannot be instrumented: %s\n", header.c_str(), why.c_str());
      std::exit(1);
    }
    WarnUncovered(root, header, why);
  }
  return routed;
}

std::string CurrentDirectory() {
  std::string buffer(4096, '\0');
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

int Main(int argc, char** argv) {
  std::vector<std::string> words;  // the compiler, with the wrappers before it
  std::vector<std::string> arguments;
  std::string self = BaseNameOf(argv[0]);
  int first = 1;
  if (self.rfind("vrcc-", 0) == 0 && self.size() > 5) {
    words.push_back(self.substr(5));
  } else {
    // A second launcher in the chain (CC=vrcc-gcc under a vrcc launcher)
    // would instrument the copy again.
    while (first < argc && IsLauncher(argv[first])) ++first;
    if (first >= argc) {
      std::fputs("vrcc: error: no compiler given\n", stderr);
      std::fputs(kUsage, stderr);
      return 2;
    }
    words.push_back(argv[first++]);
  }
  if (words[0] == "--help" || words[0] == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!words[0].empty() && words[0][0] == '-') {
    std::fprintf(stderr, "vrcc: error: the first argument must name the compiler, not '%s'\n", words[0].c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }
  // ccache gcc, distcc gcc: the compiler follows its wrapper.
  while (IsWrapper(words.back()) && first < argc && argv[first][0] != '-') {
    SourceLanguage ignored;
    if (LanguageFromExtension(argv[first], ignored)) break;
    words.push_back(argv[first++]);
  }
  // Response files are read in, so that their sources are seen; the
  // compiler then gets one response file of the launcher's.
  bool responseFiles = false;
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i], text;
    if (a.size() > 1 && a[0] == '@' && ReadFile(a.substr(1), text)) {
      for (std::string& inner : SplitResponseFile(text)) arguments.push_back(std::move(inner));
      responseFiles = true;
    } else {
      arguments.push_back(a);
    }
  }
  for (const std::string& word : words) {
    if (FindExecutable(word).empty()) {
      std::fprintf(stderr, "vrcc: error: compiler '%s' not found\n", word.c_str());
      return 127;
    }
  }
  std::vector<std::string> unchanged = words;
  unchanged.insert(unchanged.end(), argv + first, argv + argc);

  const char* active = std::getenv("VRN_CC_ACTIVE");
  if (active && *active) RunUnchanged(unchanged);
  CompilerPlan plan = ClassifyCompilerArguments(arguments);
  if (plan.pass != PassReason::None) RunUnchanged(unchanged);

  std::string cwd = CurrentDirectory();
  CSelection selection;
  std::string error;
  if (!CSelection::FromEnvironment(cwd, selection, error)) {
    std::fprintf(stderr, "vrcc: error: %s\n", error.c_str());
    return 2;
  }

  std::vector<std::string> added;  // options put before the user's own
  std::set<std::string> quoted;
  struct Replaced {
    std::string original, copy;
  };
  std::vector<Replaced> replaced;
  std::string root = PrivateRoot();
  bool rootChecked = false;
  const std::vector<std::string> plainArguments = arguments;
  for (const CompilerSource& source : plan.sources) {
    std::string absolute = AbsolutePath(source.path);
    if (!selection.Selects(absolute) || IsBuildProbe(absolute) || ::access(source.path.c_str(), R_OK) != 0) continue;
    if (!rootChecked) {
      if (!EnsurePrivateRoot(root, error)) {
        std::fprintf(stderr, "vrcc: error: %s\n", error.c_str());
        return 1;
      }
      rootChecked = true;
    }
    std::string language = source.language == SourceLanguage::C ? "C" : "C++";
    std::string name = BaseNameOf(source.path);
    InstrumentRequest request;
    request.source = source.path;
    request.language = language;
    request.directory = root + "/" + name + "-" +
                        HashName(absolute + "\n" + cwd + "\n" + plan.outputPath + "\n" + language);
    std::string copy, reason;
    if (!InstrumentSource(request, copy, reason)) {
      if (Strict()) {
        std::fprintf(stderr, "vrcc: error: %s cannot be instrumented: %s\n", source.path.c_str(), reason.c_str());
        return 1;
      }
      WarnUncovered(root, source.path, reason);
      continue;
    }
    std::string sourceDirectory = DirectoryOf(source.path);
    if (sourceDirectory.empty()) sourceDirectory = ".";
    if (quoted.insert(sourceDirectory).second) {
      added.push_back("-iquote");
      added.push_back(sourceDirectory);
    }
    std::string written = DirectoryOf(source.path);
    added.push_back("-fdebug-prefix-map=" + request.directory + "/=" + (written.empty() ? "" : written + "/"));
    arguments[source.argumentIndex] = copy;
    replaced.push_back({source.path, copy});
  }
  if (replaced.empty()) RunUnchanged(unchanged);

  HeaderRoute route;
  bool routed = replaced.size() == 1 && plan.sources.size() == 1 && HeadersMeasured() &&
                RouteSourceHeaders(words.back(), plainArguments, plan.sources[0], replaced[0].copy, cwd, root,
                                   selection, route);
  // Through the overlays, the compiler's diagnostics are collected in
  // `diagnostics` and shown when `show` is set.
  auto compile = [&](const std::vector<std::string>& options, const std::vector<std::string>& compilerArguments,
                     std::string* diagnostics, bool show) {
    std::vector<std::string> command = words;
    command.insert(command.end(), options.begin(), options.end());
    std::string responseFile;
    if (responseFiles) {
      responseFile = root + "/args-" + std::to_string(::getpid()) + "-" + HashName(cwd) + ".rsp";
      std::string text;
      for (const std::string& a : compilerArguments) text += QuoteForResponseFile(a) + "\n";
      if (!WriteFileAtomically(responseFile, text)) {
        std::fprintf(stderr, "vrcc: error: cannot write %s\n", responseFile.c_str());
        return 1;
      }
      command.push_back("@" + responseFile);
    } else {
      command.insert(command.end(), compilerArguments.begin(), compilerArguments.end());
    }
    ::setenv("VRN_CC_ACTIVE", "1", 1);
    if (diagnostics) {
      // Diagnostics name the headers by their places in the overlays, as
      // found: they are told with the directories the build wrote.
      std::string& output = *diagnostics;
      output.clear();
      int result = RunProcess(command, &output, error, true);
      for (const auto& [overlay, written] : route.renames) output = ReplaceText(output, overlay, written);
      if (show) std::fwrite(output.data(), 1, output.size(), stderr);
      if (!responseFile.empty()) std::remove(responseFile.c_str());
      if (!error.empty()) std::fprintf(stderr, "vrcc: error: %s\n", error.c_str());
      return result;
    }
    int result = RunProcess(command, nullptr, error);
    if (!responseFile.empty()) std::remove(responseFile.c_str());
    if (!error.empty()) std::fprintf(stderr, "vrcc: error: %s\n", error.c_str());
    return result;
  };
  std::string diagnostics;
  int status = routed ? compile(route.options, route.arguments, &diagnostics, true)
                      : compile(added, arguments, nullptr, true);
  if (routed && status > 0 && status < 128 && error.empty() && !Strict() && !route.headers.empty() &&
      plan.outputPath != "-") {
    // The copies do not compile. When the originals do, a header's copy may
    // be at fault (one included inside a class or a function): the headers
    // the errors name are compiled from their originals from now on, by
    // every unit, and the unit is compiled again with the others.
    std::string discarded;
    if (RunProcess(unchanged, &discarded, error) != 0) return status;
    const CompilerSource& source = plan.sources[0];
    for (int round = 0; round < 3 && status != 0; ++round) {
      std::vector<size_t> broken = HeadersInErrors(diagnostics, route);
      if (broken.empty()) break;
      for (size_t i : broken) {
        MarkHeaderUncompilable(root, route.headerPaths[i], "its instrumented copy does not compile");
        WarnUncovered(root, route.headers[i], "its instrumented copy does not compile in " + source.path);
      }
      HeaderRoute again;
      if (!RouteSourceHeaders(words.back(), plainArguments, source, replaced[0].copy, cwd, root, selection, again))
        break;
      route = again;
      status = compile(route.options, route.arguments, &diagnostics, false);
    }
    if (status != 0) {
      // Errors elsewhere: the source's copy with the original headers.
      status = compile(added, arguments, nullptr, false);
      if (status == 0) WarnHeadersUncovered(root, source.path, route.headers);
      routed = false;
    }
  }
  if (status > 0 && status < 128 && error.empty() && !Strict() && plan.outputPath != "-") {
    // The copies do not compile: when the originals do, the build goes on
    // without coverage of them (a configure probe must find what the plain
    // compiler finds). The diagnostics shown are the copies'; those of the
    // originals, which name the same places, are not shown again.
    std::string discarded;
    int original = RunProcess(unchanged, &discarded, error);
    if (original != 0) return status;
    for (const Replaced& r : replaced) WarnUncovered(root, r.original, "its instrumented copy does not compile");
    return 0;
  }
  if (status == 0 && plan.writesDependencies) {
    // The dependency file names the copy as the target's first prerequisite,
    // and the headers by their places in the overlays; the build must see
    // the originals instead.
    for (const Replaced& r : replaced) {
      std::string file = DerivedDependencyFile(plan, r.original), text;
      if (!ReadFile(file, text)) continue;
      std::string fixed = ReplaceDependencyPath(text, r.copy, r.original);
      if (routed)
        for (const auto& [overlay, written] : route.renames) fixed = ReplaceDependencyPath(fixed, overlay, written);
      if (fixed != text && !WriteFileAtomically(file, fixed)) {
        std::fprintf(stderr, "vrcc: error: cannot rewrite %s\n", file.c_str());
        return 1;
      }
    }
  }
  return status;
}

}  // namespace
}  // namespace vrinst::launcher

int main(int argc, char** argv) { return vrinst::launcher::Main(argc, argv); }
