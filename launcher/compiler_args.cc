/*
 * Reads a gcc-style command line into a plan: which arguments are C or C++ sources, where output
 * and dependency file go, and whether the call is to be passed through instead.
 * ClassifyCompilerArguments makes one pass from left to right, since "-x" affects the inputs after
 * it, and settles the pass reason at the end. DerivedDependencyFile then works on the finished
 * plan. The remaining functions split and quote response files and put original paths back into
 * dependency text, and keep no state between calls.
 */
#include "launcher/compiler_args.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vrinst::launcher {
namespace {

// Options whose value is the next argument, as gcc and clang read them.
constexpr std::array<std::string_view, 48> kOptionsWithValue = {
    "-o",          "-I",           "-include",      "-imacros",       "-iquote",    "-isystem",
    "-idirafter",  "-iprefix",     "-iwithprefix",  "-iwithprefixbefore", "-isysroot", "-imultilib",
    "-imultiarch", "-iframework",  "-x",            "-MF",            "-MT",        "-MQ",
    "-MJ",         "-D",           "-U",            "-L",             "-l",         "-Xlinker",
    "-Xassembler", "-Xpreprocessor", "-Xclang",     "-mllvm",         "-aux-info",  "-T",
    "-u",          "-z",           "-e",            "--param",        "-A",         "-arch",
    "-target",     "-dumpbase",    "-dumpbase-ext", "-dumpdir",       "-B",         "-G",
    "--sysroot",   "-include-pch", "-ivfsoverlay",  "-resource-dir",  "-wrapper",   "-F",
};

// Matches the whole option, so "-I" claims the next argument while "-Iinc" carries its value
// itself and claims nothing.
bool TakesValue(std::string_view option) {
  return std::find(kOptionsWithValue.begin(), kOptionsWithValue.end(), option) != kOptionsWithValue.end();
}

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

bool IsQuery(std::string_view a) {
  return a == "--version" || a == "-dumpversion" || a == "-dumpfullversion" || a == "-dumpmachine" ||
         a == "-dumpspecs" || a == "-###" || a == "--target-help" || a == "--help" ||
         StartsWith(a, "--help=") || StartsWith(a, "-print-") || StartsWith(a, "--print-");
}

// The language that `-x` names: C, C++, none (back to the extension), or
// anything else, which the launcher leaves alone.
enum class Forced { None, C, Cxx, Other };

Forced ForcedLanguage(std::string_view name) {
  if (name == "none") return Forced::None;
  if (name == "c") return Forced::C;
  if (name == "c++") return Forced::Cxx;
  return Forced::Other;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutExtension(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "a.b/prog" comes back whole, "a.b/prog.o"
  // becomes "a.b/prog".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

}  // namespace

// The comparison respects case: "c" is C but "C" is C++. A name whose last dot is its first
// character, such as ".c", has no extension. On false `language` keeps its value.
bool LanguageFromExtension(const std::string& path, SourceLanguage& language) {
  std::string name = BaseName(path);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string_view ext = std::string_view(name).substr(dot + 1);
  if (ext == "c") {
    language = SourceLanguage::C;
    return true;
  }
  if (ext == "cc" || ext == "cp" || ext == "cxx" || ext == "cpp" || ext == "CPP" || ext == "c++" || ext == "C") {
    language = SourceLanguage::Cxx;
    return true;
  }
  return false;
}

CompilerPlan ClassifyCompilerArguments(const std::vector<std::string>& arguments) {
  CompilerPlan plan;
  Forced forced = Forced::None;
  bool preprocess = false, query = false, syntaxOnly = false, verbose = false;
  size_t inputs = 0;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "-") {
      // Counted though it yields no source, so that "-v -" is not taken for a bare version query.
      ++inputs;  // standard input: compiled as it is
      continue;
    }
    if (a.empty() || a[0] != '-') {
      if (a.empty() || a[0] == '@') continue;  // response files are handed on as they are
      ++inputs;
      // The index is kept with the path so that the argument can be found again in the list.
      CompilerSource source{i, a, SourceLanguage::C};
      bool instrumentable = false;
      // A forced language overrides the extension and holds until the next "-x". After "-x c++",
      // "a.c" is C++; after a language other than C and C++, inputs are counted but give no
      // source.
      if (forced == Forced::C || forced == Forced::Cxx) {
        source.language = forced == Forced::C ? SourceLanguage::C : SourceLanguage::Cxx;
        instrumentable = true;
      } else if (forced == Forced::None) {
        instrumentable = LanguageFromExtension(a, source.language);
      }
      if (instrumentable) plan.sources.push_back(source);
      continue;
    }
    if (a == "-x" || (StartsWith(a, "-x") && a.size() > 2 && !TakesValue(a))) {
      std::string name;
      if (a == "-x") {
        if (i + 1 < arguments.size()) name = arguments[++i];
      } else {
        name = a.substr(2);
      }
      // A final "-x" without a name leaves `name` empty, which maps to Other.
      forced = ForcedLanguage(name);
      continue;
    }
    // The value is skipped together with its option; otherwise the "a.c" of "-include a.c" would
    // be listed as a source. An option at the very end has no value and changes nothing.
    if (TakesValue(a)) {
      if (i + 1 < arguments.size()) {
        if (a == "-o") plan.outputPath = arguments[i + 1];
        if (a == "-MF") plan.dependencyFile = arguments[i + 1];
        ++i;
      }
      continue;
    }
    if (a == "-c" || a == "-S") plan.compileOnly = true;
    else if (a == "-E" || a == "-M" || a == "-MM") preprocess = true;
    else if (a == "-MD" || a == "-MMD") plan.writesDependencies = true;
    else if (StartsWith(a, "-Wp,-MD,") || StartsWith(a, "-Wp,-MMD,")) {
      plan.writesDependencies = true;
      // The search starts behind the comma of "-Wp,": in "-Wp,-MD,x.d" it finds the comma at index
      // 7, and the file is "x.d".
      plan.dependencyFile = a.substr(a.find(',', 4) + 1);
    } else if (StartsWith(a, "-o") && a.size() > 2) plan.outputPath = a.substr(2);
    else if (StartsWith(a, "-MF") && a.size() > 3) plan.dependencyFile = a.substr(3);
    else if (a == "-fsyntax-only") syntaxOnly = true;
    else if (a == "-v") verbose = true;
    else if (IsQuery(a)) query = true;
  }
  // The order sets the precedence: a query wins over everything, and "-E" wins over
  // "-fsyntax-only". "-v" counts as a query just when there is no input, because with inputs the
  // driver still compiles.
  if (query || (verbose && inputs == 0)) plan.pass = PassReason::Query;
  else if (preprocess) plan.pass = PassReason::Preprocess;
  else if (syntaxOnly) plan.pass = PassReason::SyntaxOnly;
  else if (plan.sources.empty()) plan.pass = PassReason::NoSource;
  // A plan that is passed through holds no sources, whatever the reason.
  if (plan.pass != PassReason::None) plan.sources.clear();
  return plan;
}

// An explicit file wins. Otherwise "src/a.c" without an output gives "a.d" in the working
// directory, and with the output "out/b.o" it gives "out/b.d".
std::string DerivedDependencyFile(const CompilerPlan& plan, const std::string& source) {
  if (!plan.dependencyFile.empty()) return plan.dependencyFile;
  std::string stem = WithoutExtension(BaseName(source));
  if (plan.outputPath.empty()) return stem + ".d";
  // Also when compiling and linking at once: the driver names the file
  // after the output.
  return WithoutExtension(plan.outputPath) + ".d";
}

}  // namespace vrinst::launcher

namespace vrinst::launcher {
namespace {

std::string MakeEscaped(const std::string& path) {
  std::string escaped;
  for (char c : path) {
    if (c == ' ' || c == '\t' || c == '#') escaped += '\\';
    if (c == '$') escaped += '$';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::vector<std::string> SplitResponseFile(const std::string& text) {
  std::vector<std::string> arguments;
  std::string current;
  // `inArgument` is separate from `current` being empty, so that a quoted empty string still
  // counts as an argument.
  bool inArgument = false, escaped = false;
  char quote = 0;
  for (char c : text) {
    // Tested before quotes and blanks, so an escaped character is taken literally both inside and
    // outside quotes.
    if (escaped) {
      current += c;
      escaped = false;
    } else if (c == '\\') {
      escaped = inArgument = true;
    } else if (quote) {
      if (c == quote) quote = 0;
      else current += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      inArgument = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  // The last argument needs no blank after it, and one with an unclosed quote is kept too.
  if (inArgument) arguments.push_back(current);
  return arguments;
}

// The counterpart of SplitResponseFile: inside the double quotes blanks and newlines stand for
// themselves, so escaping backslash and double quote is enough to get the same argument back.
std::string QuoteForResponseFile(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string ReplaceText(const std::string& text, const std::string& from, const std::string& to) {
  std::string result;
  size_t start = 0;
  for (size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, start)) {
    result.append(text, start, hit - start);
    result += to;
    // The search goes on behind the match in the source text, so a `to` that contains `from` is
    // not replaced again.
    start = hit + from.size();
  }
  result.append(text, start, std::string::npos);
  return result;
}

// Both paths are escaped first because the dependency text holds them in make's spelling; a raw
// path with a blank would not be found.
std::string ReplaceDependencyPath(const std::string& text, const std::string& copy, const std::string& original) {
  return ReplaceText(text, MakeEscaped(copy), MakeEscaped(original));
}

}  // namespace vrinst::launcher
