/*
 * Turns the command-line arguments into an Options record or refuses them with a reason.
 * ParseOptions walks the arguments once: data files and flags are handled on the spot, while an
 * option with a value is looked up in a table that leads from its name to the function storing the
 * value. Small factories build most of those functions from pointers to members. Checks that
 * involve several options wait until the walk is over, because options may come in any order. The
 * help text is separate from the table, so the two have to be kept in step by hand.
 */
#include "report/options.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace vrcov {

namespace {

// Takes plain decimal notation, with 0 and 100 both allowed. `value` is written even when the
// range test then fails, so it means something only after true.
bool ParsePercent(const std::string& text, double* value) {
  // strtod alone would also accept leading blanks, signs, exponents, hexadecimal, "inf" and "nan";
  // the character test keeps these out.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // Catches what the character test lets through: for "1.2.3" the conversion stops at the second
  // point, and for "." it converts nothing and leaves `end` at the start.
  return end == text.c_str() + text.size() && *value >= 0 && *value <= 100;
}

// What an option that takes a value does with it; false with the reason.
using TakeValue = std::function<bool(Options*, const std::string& name, const std::string& value, std::string*)>;

// The function returned captures which member to set, not an Options object; the object arrives
// with each call, so one static table serves every parse.
TakeValue Text(std::string Options::*member) {
  return [member](Options* options, const std::string&, const std::string& value, std::string*) {
    // A repeated option overwrites: of two --lcov values the last one stays.
    options->*member = value;
    return true;
  };
}

// The counterpart of Text for options that may be repeated: values add up in the order given.
TakeValue Texts(std::vector<std::string> Options::*member) {
  return [member](Options* options, const std::string&, const std::string& value, std::string*) {
    (options->*member).push_back(value);
    return true;
  };
}

// Reaches the threshold in two steps, first Options::gates and then the member captured here. The
// option's name is passed in because several options share this code and the message has to say
// which one was wrong.
TakeValue Percent(Threshold Gates::*member) {
  return [member](Options* options, const std::string& name, const std::string& value, std::string* error) {
    Threshold& threshold = options->gates.*member;
    if (!ParsePercent(value, &threshold.percent)) {
      *error = name + " needs a percentage from 0 to 100, not '" + value + "'";
      return false;
    }
    // Tells a floor of 0 from no floor at all, which the number by itself could not do.
    threshold.set = true;
    // Keeps the percentage as it was typed, so "80.0" is not reduced to "80".
    threshold.text = value;
    return true;
  };
}

bool TakePathMap(Options* options, const std::string&, const std::string& value, std::string* error) {
  // The first '=' divides the two, so "/a=/b=c" maps "/a" to "/b=c"; NEW may contain the sign, OLD
  // may not.
  std::size_t eq = value.find('=');
  // Refuses "=NEW", "OLD" without a sign, and "OLD=", so both halves of a stored pair are
  // non-empty.
  if (eq == 0 || eq == std::string::npos || eq + 1 == value.size()) {
    *error = "--path-map needs OLD=NEW, two directories, not '" + value + "'";
    return false;
  }
  options->pathMaps.emplace_back(value.substr(0, eq), value.substr(eq + 1));
  return true;
}

// --mcdc: the criterion of the summary, the lists and --fail-under-mcdc.
bool TakeMcdc(Options* options, const std::string&, const std::string& value, std::string* error) {
  if (!McdcCriterionFromWord(value, &options->mcdc)) {
    *error = "--mcdc needs unique-cause or masking, not '" + value + "'";
    return false;
  }
  // The gates hold a copy of the criterion; set both together, or the floor and the lists would
  // follow different rules.
  options->gates.mcdcCriterion = options->mcdc;
  return true;
}

// Every option that takes a value, by its name.
const std::map<std::string, TakeValue>& ValueOptions() {
  // Built on the first call and then shared. Returning a reference matters to ParseOptions, which
  // compares an iterator from one call with end() from another: both must belong to the same map.
  static const std::map<std::string, TakeValue> table = {
      // The reports.
      {"--lcov", Text(&Options::lcov)},
      {"--cobertura", Text(&Options::cobertura)},
      {"--html", Text(&Options::html)},
      {"--gcovr-json", Text(&Options::gcovrJson)},
      {"--sonarqube", Text(&Options::sonarqube)},
      {"--jacoco", Text(&Options::jacoco)},
      {"--json", Text(&Options::json)},
      // A data file instead of reports.
      {"--merge-to", Text(&Options::mergeTo)},
      // The inputs and what of them is shown.
      {"--root", Text(&Options::root)},
      {"--maps", Texts(&Options::mapDirs)},
      {"--path-map", TakePathMap},
      {"--include", Texts(&Options::include)},
      {"--exclude", Texts(&Options::exclude)},
      // The gates.
      {"--fail-under", Percent(&Gates::paths)},
      {"--fail-under-line", Percent(&Gates::lines)},
      {"--fail-under-branch", Percent(&Gates::branches)},
      {"--fail-under-function", Percent(&Gates::functions)},
      {"--fail-under-file", Percent(&Gates::filePaths)},
      {"--fail-under-mcdc", Percent(&Gates::mcdc)},
      // The MC/DC criterion.
      {"--mcdc", TakeMcdc},
  };
  return table;
}

}  // namespace

// Fills `options` as it goes and does not reset it first. After false, the values of the arguments
// before the bad one are already stored.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error) {
  bool onlyFiles = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" count as data files, not as options.
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      options->dataFiles.push_back(arg);
      continue;
    }
    // Everything after "--" is a data file, even a name that begins with '-'; a second "--" is
    // then a file name too.
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    std::string name = arg, value;
    bool hasValue = false;
    // Splits only long options, and at the first '=': "--path-map=/a=/b" gives the name
    // "--path-map" and the value "/a=/b". A short form such as "-q=x" stays whole and ends up as
    // an unknown option.
    if (std::size_t eq = arg.find('='); arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    // The walk goes on after --help, so a bad argument further along is still refused.
    if (name == "--help" || name == "-h") {
      options->help = true;
      continue;
    }
    if (name == "--version") {
      options->version = true;
      continue;
    }
    if (name == "--quiet" || name == "-q" || name == "--strict") {
      if (hasValue) {
        *error = name + " takes no value";
        return false;
      }
      (name == "--strict" ? options->strict : options->quiet) = true;
      continue;
    }
    auto option = ValueOptions().find(name);
    if (option == ValueOptions().end()) {
      *error = "unknown option '" + arg + "'";
      return false;
    }
    // Without an '=' the next argument is the value, whatever it looks like: "--root -q" sets the
    // root to "-q". Advancing `i` keeps the loop from reading it again as an argument of its own.
    if (!hasValue) {
      if (i + 1 >= args.size()) {
        *error = name + " needs a value";
        return false;
      }
      value = args[++i];
    }
    // An empty string member stands for "not given" in WritesReports and in the --merge-to check,
    // so an empty value must not get that far. This covers both "--lcov=" and an empty argument
    // after "--lcov".
    if (value.empty()) {
      *error = name + " needs a non-empty value";
      return false;
    }
    if (!option->second(options, name, value, error)) return false;
  }
  // Tested only after the walk, since --help or --version, which need no data file, may come last.
  if (!options->help && !options->version && options->dataFiles.empty()) {
    *error = "no data file given";
    return false;
  }
  const Gates& gates = options->gates;
  // Strings and lists count as given when non-empty, thresholds by their `set` flag. --quiet is
  // not tested and may go with --merge-to.
  if (!options->mergeTo.empty() &&
      (WritesReports(*options) || !options->mapDirs.empty() || !options->root.empty() ||
       !options->pathMaps.empty() || !options->include.empty() || !options->exclude.empty() || options->strict ||
       gates.paths.set || gates.lines.set || gates.branches.set || gates.functions.set || gates.filePaths.set)) {
    *error = "--merge-to writes a data file and reads no map: it takes no report, map, filter or gate option "
             "(run vrcov on the merged file for those)";
    return false;
  }
  return true;
}

// A new report option has to be added to this condition as well, or --merge-to would accept it.
// mergeTo itself does not count as a report.
bool WritesReports(const Options& options) {
  return !options.lcov.empty() || !options.cobertura.empty() || !options.html.empty() || !options.gcovrJson.empty() ||
         !options.sonarqube.empty() || !options.jacoco.empty() || !options.json.empty();
}

std::string UsageText() { return "usage: vrcov [options] DATAFILE...   (vrcov --help explains the options)\n"; }

// A raw string: line breaks and columns are printed exactly as they stand, and the text starts
// right after the opening parenthesis so that no blank line comes first. Quotes need no escape,
// but a closing parenthesis directly followed by a quote would end the string.
std::string HelpText() {
  return R"(usage: vrcov [options] DATAFILE...

Reads the data files written by programs instrumented with vrinst's default
instrumentation file (several are added up), and the maps their records
name; prints a summary per file and per function and the list of paths
never taken as "file:line: kind: condition".

Options:
  --lcov FILE          also write an LCOV tracefile (for genhtml and CI)
  --cobertura FILE     also write a Cobertura XML report
  --html DIR           also write an HTML report: DIR/index.html and one page
                       per source file (DIR is created when absent)
  --gcovr-json FILE    also write the JSON tracefile gcovr reads with
                       --add-tracefile (gcovr then makes its HTML, SonarQube,
                       coveralls, CSV and text reports of the counts)
  --sonarqube FILE     also write SonarQube's generic coverage XML
  --jacoco FILE        also write a JaCoCo XML report (Java packages by their
                       package line, classes by the functions' names)
  --json FILE          also write vrcov's own JSON report: every file's
                       functions, lines, decisions with their outcomes,
                       other paths and exclusions (docs/coverage-files.md)
  --root DIR           show source paths relative to DIR in every report, and
                       read only the sources beneath DIR (without --root:
                       only those beneath the current directory)
  --maps DIR           also read every *.vrnmap under DIR, so that files that
                       never ran show with zero counts (with --root, only
                       maps of sources beneath DIR); a map a record names
                       that does not exist is looked for under DIR by its
                       identity, else by its name
                       (may be given several times)
  --include REGEX      show only the sources whose path matches REGEX (any
                       of them, when given several times)
  --exclude REGEX      leave out the sources whose path matches REGEX (may be
                       given several times).  Both are ECMAScript regular
                       expressions, matched from the start of the path
                       relative to --root (to the current directory without
                       it), or of the absolute path when REGEX begins with /
  --path-map OLD=NEW   read the paths beneath the directory OLD (of the maps
                       the records name, of the sources the maps name)
                       beneath NEW: a checkout or a build that moved, data
                       of another machine (may be given several times; the
                       first that holds a path moves it)
  --strict             refuse counts of an earlier instrumentation of a file
                       (by default they are set aside, with a note)
  --fail-under PERCENT exit with status 2 when the total decision path
                       coverage is below PERCENT (0 to 100); so do
  --fail-under-line PERCENT      for the statement lines run,
  --fail-under-branch PERCENT    for the decision outcomes taken,
  --fail-under-function PERCENT  for the functions entered, and
  --fail-under-file PERCENT      for the decision paths of each file,
  --fail-under-mcdc PERCENT      for the conditions shown (MC/DC) of the
                                 decisions of two or more conditions
                       (each figure that falls short is named, with how
                       many more it needed)
  --mcdc CRITERION     how a pair of test vectors shows a condition of a
                       decision: unique-cause (the default: only that
                       condition and the outcome differ, a condition that
                       was not evaluated matches any value) or masking (the
                       condition decided the outcome as true and as false)
  --merge-to OUT       write the data file OUT holding the counts of all the
                       data files given (CI shards), as the report would add
                       them up, and nothing else (no map is read); OUT may
                       be one of them
  --quiet, -q          print neither the summary nor the uncovered list
  --help, -h           print this text
  --version            print the version

Paths on lines marked LCOV_EXCL_LINE or GCOVR_EXCL_LINE, or inside
LCOV_EXCL_START/LCOV_EXCL_STOP or GCOVR_EXCL_START/GCOVR_EXCL_STOP regions
of the original source, are counted as excluded, not as uncovered;
LCOV_EXCL_BR_LINE and GCOVR_EXCL_BR_LINE (and their _BR_START/_BR_STOP
regions) exclude only the decision outcomes of their lines.

Counts of a file instrumented again since they were made are set aside
(one note says how many records); the report shows the current build's.
A source changed since it was instrumented is named in a note, and its
exclusion markers are not applied.

Exit status: 0 done; 1 an input could not be read (missing, unreadable,
truncated, corrupt, or stale with --strict) or a report could not be
written, and no report file was written; 2 a figure is below its
--fail-under* floor; 3 the command line was refused.
)";
}

}  // namespace vrcov
