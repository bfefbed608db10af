/*
 * Turns the argument vector into run options by joining it into one line and cutting that line
 * into tokens again. The main loop classifies each token: an option with a value pulls the next
 * token through the same position, and what is no option becomes an input file. When the line is
 * used up, the output naming is checked, then the side files are settled with the help of
 * VRN_UTIL, then the presence of an input file. A problem that stops the run ends the parse at
 * once with false, and the fields already filled in keep their values.
 */
#include "driver/command_line.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "driver/paths.h"

namespace vrinst {

namespace {

// No file and no line are given, because these problems belong to the command line itself.
void Error(Diagnostics& diagnostics, int number, const std::string& text) {
  diagnostics.ReportMessage(SEVERITY_ERROR, number, "", NO_LINE, text);
}

void Warning(Diagnostics& diagnostics, int number, const std::string& text) {
  diagnostics.ReportMessage(SEVERITY_WARNING, number, "", NO_LINE, text);
}

// The length is passed along, since a string_view need not end in a null character.
void Print(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

bool IsBlankOrLineBreak(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The option names without their lead character, which may be "-" or "/".
enum class Option { None, Output, Suffix, Prefix, Lang, Tcl, Alias, Ignore, Original, Batch, Lines, Version, Help };

// Names are compared whole and with their case, so "-O" gives None, which the parser takes as a
// file name.
Option OptionOf(const std::string& token) {
  // The usual spellings of a request for help; "/h" stays a path.
  if (token == "--help" || token == "-h") return Option::Help;
  // A lone "-" or "/" has no name after its lead character. An absolute path such as "/src/a.c"
  // passes this test and ends as None at the bottom.
  if (token.size() < 2 || (token[0] != '-' && token[0] != '/')) return Option::None;
  std::string_view name = std::string_view(token).substr(1);
  if (name == "o") return Option::Output;
  if (name == "suffix") return Option::Suffix;
  if (name == "prefix") return Option::Prefix;
  if (name == "lang") return Option::Lang;
  if (name == "tcl") return Option::Tcl;
  if (name == "alias") return Option::Alias;
  if (name == "ignore") return Option::Ignore;
  if (name == "original") return Option::Original;
  if (name == "batch") return Option::Batch;
  if (name == "lines") return Option::Lines;
  if (name == "version") return Option::Version;
  return Option::None;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lowercase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument.find(' ') != std::string_view::npos) {
      line += '"';
      line.append(argument);
      line += '"';
    } else {
      line.append(argument);
    }
    line += ' ';
  }
  // Arguments that are all empty leave nothing but blanks, which trim to an empty line;
  // ParseCommandLine reports that as missing arguments.
  std::size_t begin = 0;
  while (begin < line.size() && IsBlankOrLineBreak(line[begin])) ++begin;
  std::size_t end = line.size();
  while (end > begin && IsBlankOrLineBreak(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

// In -o "a b" x.c, position 0 gives -o and returns 3, 3 gives "a b" with its quotes and returns 8,
// 8 gives x.c and returns 12, the length of the line, and 12 returns -1.
int NextArgument(const std::string& line, int position, std::string& token) {
  token.clear();
  if (position < 0 || static_cast<std::size_t>(position) >= line.size()) return -1;
  std::size_t p = static_cast<std::size_t>(position);
  while (p < line.size() && line[p] == ' ') ++p;
  // Only blanks were left: the token stays empty, and a call from the returned position gives -1.
  if (p == line.size()) return static_cast<int>(p);
  if (line[p] == '"') {
    std::size_t close = line.find('"', p + 1);
    // Without a closing quote the rest of the line is the token. The quotes are kept so that the
    // caller can tell a quoted empty text from no text.
    std::size_t end = close == std::string::npos ? line.size() : close + 1;
    token = line.substr(p, end - p);
    return static_cast<int>(end);
  }
  std::size_t blank = line.find(' ', p);
  if (blank == std::string::npos) {
    token = line.substr(p);
    return static_cast<int>(line.size());
  }
  token = line.substr(p, blank - p);
  return static_cast<int>(blank + 1);
}

void StripQuotes(std::string& token) {
  if (token.empty() || token.front() != '"' || token.back() != '"') return;
  // A lone quote is both the front and the back character. It is handled apart, since size() - 2
  // would wrap around for it.
  if (token.size() == 1) {
    token.clear();
    return;
  }
  token = token.substr(1, token.size() - 2);
}

bool ParseCommandLine(int argc, char** argv, RunOptions& options, Diagnostics& diagnostics) {
  if (argc < 2) {
    Error(diagnostics, 1028, "Missing command line arguments!");
    return false;
  }
  std::string line = JoinArguments(argc, argv);
  if (line.empty()) {
    Error(diagnostics, 1028, "Missing command line arguments!");
    return false;
  }

  std::string token;
  int position = 0;
  // The value of an option: the next token, empty at the end of the line.
  auto nextValue = [&](std::string& value) {
    // At the end of the line the position is left alone and the value comes back empty; the main
    // loop then meets the same end and stops.
    int next = NextArgument(line, position, value);
    if (next >= 0) position = next;
  };
  // A value that must not be empty; `quotedEmpty` lets "" stand for the empty text.
  auto takeValue = [&](std::string& field, int number, const char* text, bool quotedEmpty) {
    std::string value;
    nextValue(value);
    // This comparison must come before StripQuotes, after which a quoted empty text and a missing
    // value look the same. Suffix and prefix allow it, because having none is a valid choice
    // there.
    if (quotedEmpty && value == "\"\"") {
      field.clear();
      return true;
    }
    StripQuotes(value);
    if (value.empty()) {
      Error(diagnostics, number, text);
      return false;
    }
    // The field is written only on success, and an option given twice keeps its last value.
    field = value;
    return true;
  };

  while ((position = NextArgument(line, position, token)) >= 0) {
    if (token.empty()) continue;
    switch (OptionOf(token)) {
      case Option::Output:
        if (!takeValue(options.outputDir, 1029, "Missing output path!", false)) return false;
        AppendSeparator(options.outputDir);
        // The directory is made as soon as the option is read, so it exists even when a later
        // argument ends the parse. A failure is reported as a warning but still stops the run.
        if (!MakeDirectories(options.outputDir)) {
          Warning(diagnostics, 1030, "Could not create output directory: \"" + options.outputDir + "\"!");
          return false;
        }
        break;
      case Option::Suffix:
        if (!takeValue(options.suffix, 1031, "Missing suffix!", true)) return false;
        break;
      case Option::Prefix:
        if (!takeValue(options.prefix, 1032, "Missing prefix!", true)) return false;
        break;
      case Option::Lang: {
        std::string value;
        if (!takeValue(value, 1033, "Missing language!", false)) return false;
        // Case does not matter, so "C++" and "c++" both give 1. The run hands this number to the
        // scanner and to the probe variables.
        std::string lower = Lowercase(value);
        if (lower == "c") {
          options.language = 0;
        } else if (lower == "c++") {
          options.language = 1;
        } else if (lower == "java") {
          options.language = 2;
        } else {
          Error(diagnostics, 1034, "Wrong -lang option: should be \"C\" \"C++\" or \"Java\"!");
          return false;
        }
        break;
      }
      case Option::Tcl:
        if (!takeValue(options.tclFile, 1035, "Missing tcl file name!", false)) return false;
        break;
      case Option::Alias:
        if (!takeValue(options.aliasFile, 1036, "Missing alias file name", false)) return false;
        break;
      case Option::Ignore:
        if (!takeValue(options.ignoreFile, 1037, "Missing ignore code file name!", false)) return false;
        break;
      case Option::Original:
        if (!takeValue(options.originalName, 1038, "Missing source file name!", false)) return false;
        break;
      case Option::Batch:
        options.batch = true;
        diagnostics.batch = true;
        break;
      case Option::Lines:
        options.lineRecord = true;
        break;
      case Option::Version:
        PrintVersionBanner();
        // The flag makes RunProgram leave out the usage text that a false return otherwise brings.
        options.versionShown = true;
        return false;
      case Option::Help:
        // Nothing is reported here: RunProgram prints the usage text and exits with 0 instead of
        // 255.
        options.helpAsked = true;
        return false;
      // Whatever is no known option lands here, which is how absolute paths get through despite
      // their leading "/".
      case Option::None: {
        std::string file = token;
        StripQuotes(file);
        if (file.empty()) {
          Error(diagnostics, 1039, "Empty file name is given: \"\"!");
          return false;
        }
        options.inputFiles.push_back(file);
        break;
      }
    }
  }

  // This waits until the whole line is read, since the three options may come in any order. One of
  // them is enough to make the output path differ from the input path.
  if (options.outputDir.empty() && options.suffix.empty() && options.prefix.empty()) {
    Error(diagnostics, 1040,
          "Input and output file names are the same,because output path, suffix and prefix options are empty!");
    return false;
  }
  // Done before the check for input files, so messages about side files come first.
  if (!ResolveSideFiles(options, diagnostics)) return false;
  if (options.inputFiles.empty()) {
    Error(diagnostics, 1047, "No files are given!");
    return false;
  }
  return true;
}

namespace {

// Whether two spellings name one existing directory.
bool SameDirectory(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return !a.empty() && !b.empty() && stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// VRN_SHOW_DEFAULTS set (to anything but "0") asks for the warnings about
// the defaults that are taken quietly.
bool DefaultsAsked() {
  const char* value = std::getenv("VRN_SHOW_DEFAULTS");
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace

// The three side files go through the same steps: fill in the default, announce it if needed, then
// test that it can be read. Only the Tcl file is required; the run can do without the other two.
bool ResolveSideFiles(RunOptions& options, Diagnostics& diagnostics) {
  const char* util = std::getenv("VRN_UTIL");
  std::string utilDirectory = util ? util : "";
  // When VRN_UTIL is unset the directory stays empty, and the default names are then looked up in
  // the current directory.
  AppendSeparator(utilDirectory);
  // The installed side files, beside the program, are what a run without
  // side-file options is meant to take: they are taken without a word.  A
  // default from another directory (VRN_UTIL naming another kit), or one
  // that is missing, is still reported.
  const bool quiet = !DefaultsAsked() && SameDirectory(utilDirectory, options.installedUtilDirectory);
  // A missing default is thus announced even in a quiet run: without vrn_inst.al, warning 1043
  // names the path and 1044 says that it cannot be read.
  auto announce = [&](const std::string& path) { return !quiet || !IsReadable(path); };

  if (options.tclFile.empty()) {
    options.tclFile = utilDirectory + "vrn_inst.tcl";
    if (announce(options.tclFile)) {
      Warning(diagnostics, 1041, "No tcl file is given!---->Will use default: \"" + options.tclFile + "\"!");
    }
  }
  if (!IsReadable(options.tclFile)) {
    Error(diagnostics, 1042, "Could not read tcl file: \"" + options.tclFile + "\"!");
    return false;
  }

  if (options.aliasFile.empty()) {
    options.aliasFile = utilDirectory + "vrn_inst.al";
    if (announce(options.aliasFile)) {
      Warning(diagnostics, 1043, "No alias file is given!\n---->Will use default: \"" + options.aliasFile + "\"!");
    }
  }
  if (!IsReadable(options.aliasFile)) {
    Warning(diagnostics, 1044,
            "Could not read alias file: \"" + options.aliasFile +
                "\"! \n\t\t\t         ---->Will continue without using this feature,\n"
                "---->but the result may be unusable!");
    // The empty name is what makes LoadSideTables go on without aliases; the ignore file below is
    // dropped in the same way.
    options.aliasFile.clear();
  }

  if (options.ignoreFile.empty()) {
    options.ignoreFile = utilDirectory + "vrn_inst.ign";
    if (announce(options.ignoreFile)) {
      Warning(diagnostics, 1045,
              "No ignore code file is given!\n---->Will use default: \"" + options.ignoreFile + "\"!");
    }
  }
  if (!IsReadable(options.ignoreFile)) {
    Warning(diagnostics, 1046,
            "Could not read ignore code file: \"" + options.ignoreFile +
                "\"!\n\t\t\t\t  ---->Will continue without using this feature,\n"
                "---->but the result may be unusable!\n");
    options.ignoreFile.clear();
  }
  return true;
}

void PrintUsage(const char* programPath) {
  // A null path falls back to a fixed name; otherwise the part after the last "/" is shown, so
  // "build/vrinst" prints as "vrinst".
  std::string_view path = programPath ? programPath : "vrinst";
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string text = "\nUSAGE:\n";
  text.append(name);
  text +=
      " <file_1> [<file_2>...<file_N>] [-version] [-o <o_path>]\n"
      "\t[-suffix <suffix>] [-prefix <prefix>] [-lang <C|C++|Java>]\n"
      "\t[-tcl <tcl_file.tcl>] [-alias <alias_file.al>] [-ignore <ignore_file.ign>]\n"
      "\nfile_X - name of the file/s to be parsed - required;\n"
      "o_path - output directory, default is input directory;\n"
      "suffix - suffix to use for instrumented file, def. is \".inst\";\n"
      "prefix - prefix to use for instrumented file, def. is \"\";\n"
      "C|C++|Java - the programming language of source files, def. is \"C\";\n"
      "tcl_file.tcl - tcl instr. file name, def. is \"$VRN_UTIL/vrn_inst.tcl\";\n"
      "alias_file.al - alias file name, def. is \"$VRN_UTIL/vrn_inst.al\";\n"
      "ignore_file.ign - ignore code file name, def. is \"$VRN_UTIL/vrn_inst.ign\";\n";
  Print(stdout, text);
}

void PrintVersionBanner() {
  Print(stderr,
        "Ombrell Varnest C++/Java Dynamic Analyzer 7.0.0.0 vrinst.\n"
        "\n"
        "Copyright (c) the vrinst authors. All rights reserved.\n"
        "This program is provided \"as is\", without warranty of any kind.\n");
}

}  // namespace vrinst
