/*
 * Picks out of a javac command line what a wrapper must know: sources, output directory, release
 * and module patches. Argument file text is split into single arguments, the expanded list is
 * classified in one pass, and an argument can be quoted again for a new argument file. The plan
 * refers to sources and patch values by index, so it is valid just for the vector that was
 * classified.
 */
#include "launcher/java_args.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vrinst::launcher {
namespace {

// A value-taking option missing here would have its value read as an argument of its own, so a
// value ending in .java would count as a source.
constexpr std::array<std::string_view, 37> kOptionsWithValue = {
    "-d", "-s", "-h", "-cp", "-classpath", "--class-path", "-sourcepath", "--source-path", "-bootclasspath",
    "--boot-class-path", "-extdirs", "-endorseddirs", "-encoding", "-source", "--source", "-target", "--target",
    "--release", "-processorpath", "--processor-path", "-processor", "--module-path", "-p",
    "--module-source-path", "--upgrade-module-path", "--system", "--add-modules", "--limit-modules",
    "--add-exports", "--add-reads", "--patch-module", "--module", "-m", "--processor-module-path",
    "--default-module-for-created-files", "-Xmaxerrs", "-Xmaxwarns",
};

bool TakesValue(std::string_view option) {
  return std::find(kOptionsWithValue.begin(), kOptionsWithValue.end(), option) != kOptionsWithValue.end();
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::vector<std::string> SplitArgumentFile(const std::string& text) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else if (c == '"' || c == '\'') {
      // Set before a character is read, so that an empty pair of quotes still yields an empty
      // argument; quoted and bare pieces that touch join, as a"b c"d gives ab cd.
      inArgument = true;
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
          char next = text[++i];
          current += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next == 'f' ? '\f' : next;
        } else {
          current += text[i];
        }
      }
    } else {
      // Outside quotes a backslash is an ordinary character and is kept.
      inArgument = true;
      current += c;
    }
  }
  if (inArgument) arguments.push_back(current);
  return arguments;
}

std::string QuoteForArgumentFile(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '\\' || c == '"') quoted += '\\';
    if (c == '\n') quoted += "\\n";
    else quoted += c;
  }
  return quoted + "\"";
}

JavacPlan ClassifyJavacArguments(const std::vector<std::string>& arguments) {
  JavacPlan plan;
  std::string release, source;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a.empty()) continue;
    if (a[0] != '-') {
      if (EndsWith(a, ".java")) plan.sources.push_back(i);
      continue;
    }
    if (a == "--version" || a == "-version" || a == "--help" || a == "-help" || a == "-?" || a == "-X" ||
        a == "--help-extra" || a == "--full-version" || a == "-fullversion") {
      plan.query = true;
    } else if (a.rfind("--patch-module=", 0) == 0) {
      // This index names the whole argument, prefix included; the two-word form below records the
      // index of the bare value.
      plan.patchValues.push_back(i);
    } else if (a.rfind("--release=", 0) == 0) {
      release = a.substr(10);
    } else if (a.rfind("--source=", 0) == 0) {
      source = a.substr(9);
    } else if (TakesValue(a) && i + 1 < arguments.size()) {
      if (a == "-d") {
        plan.hasOutputDirectory = true;
        plan.outputDirectory = arguments[i + 1];
      }
      if (a == "--release") release = arguments[i + 1];
      if (a == "-source" || a == "--source") source = arguments[i + 1];
      if (a == "--patch-module") plan.patchValues.push_back(i + 1);
      // Steps over the value, so that in "-d -version" the second word is not taken for a query.
      ++i;
    }
  }
  if (plan.query) plan.sources.clear();
  // --release wins wherever it stands: "--release 11 -source 8" gives 11.
  plan.release = release.empty() ? source : release;
  return plan;
}

}  // namespace vrinst::launcher
