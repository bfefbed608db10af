/*
 * Writes the coverage as a single JSON tracefile for gcovr and, apart from that, checks that the
 * source names can go into JSON. The writer has no way to report an error, so the check belongs
 * before it. The writer walks the files and, within each, first its lines and then its functions,
 * adding text to the output as it goes.
 */
#include "report/gcovr_json_report.h"

#include <map>
#include <set>

#include "report/text_forms.h"

namespace vrcov {

bool JsonCarries(const Coverage& coverage, const std::string& format, std::string* error) {
  for (const FileCoverage& file : coverage.files)
    if (!IsUtf8(file.displayPath)) {
      *error = file.map.path + ": the " + format + " report cannot name the source " + file.displayPath +
               ": JSON cannot carry its bytes that are not UTF-8";
      return false;
    }
  return true;
}

// One file a line: the tracefile of a large run stays readable by line
// tools, and no report is ever whole in memory.
void GcovrJsonReport(const Coverage& coverage, ReportText& out) {
  out += "{\"gcovr/format_version\": \"0.3\", \"files\": [";
  // Becomes a comma and newline after the first file, so no comma trails.
  const char* fileSeparator = "\n";
  for (const FileCoverage& file : coverage.files) {
    out += fileSeparator;
    fileSeparator = ",\n";
    out += "{\"file\": " + JsonString(file.displayPath) + ", \"lines\": [";
    std::string separator;
    for (const auto& [line, info] : FileLines(file, false)) {
      out += separator + "{\"line_number\": " + std::to_string(line) + ", \"count\": " + std::to_string(info.count) +
             ", \"branches\": [";
      std::string branchSeparator;
      for (const Probe* probe : info.probes) {
        // Skipping before the separator is written keeps stray commas out of the array.
        if (probe->decision == 0) continue;
        out += branchSeparator + "{\"count\": " + std::to_string(file.Count(*probe)) +
               ", \"fallthrough\": false, \"throw\": false}";
        branchSeparator = ", ";
      }
      out += "], \"gcovr/noncode\": false, \"gcovr/excluded\": false}";
      separator = ", ";
    }
    out += "], \"functions\": [";
    // gcovr keys a file's functions by name: overloads get " #2".
    std::set<std::string> used;
    separator.clear();
    for (const Function& function : file.map.functions) {
      // The skip comes before UniqueFunctionName, so a function left out uses up no name and
      // cannot give a listed one a number.
      if (!FunctionInFigures(file, function.index)) continue;
      out += separator + "{\"name\": " + JsonString(UniqueFunctionName(function.name, &used)) +
             ", \"lineno\": " + std::to_string(function.line) +
             ", \"execution_count\": " + std::to_string(file.Count(*EntryOf(file, function.index))) + "}";
      separator = ", ";
    }
    out += "]}";
  }
  out += "\n]}\n";
}

}  // namespace vrcov
