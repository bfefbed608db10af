#include "report/cobertura_report.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

namespace vrcov {

namespace {

struct Counts {
  long long lines = 0, linesHit = 0, branches = 0, branchesHit = 0;
  void Add(const Counts& other) {
    lines += other.lines;
    linesHit += other.linesHit;
    branches += other.branches;
    branchesHit += other.branchesHit;
  }
};

// A rate of nothing to cover is 1: nothing was missed.
std::string Rate(long long covered, long long total) {
  if (total == 0) return "1";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(covered) / static_cast<double>(total));
  return text;
}

std::string Rates(const Counts& counts) {
  return "line-rate=\"" + Rate(counts.linesHit, counts.lines) + "\" branch-rate=\"" +
         Rate(counts.branchesHit, counts.branches) + "\"";
}

// A file's lines (a map) or a function's (a FunctionLines list).
template <typename Lines>
Counts CountLines(const Lines& lines) {
  Counts counts;
  for (const auto& [line, info] : lines) {
    ++counts.lines;
    if (info.count > 0) ++counts.linesHit;
    counts.branches += info.outcomes;
    counts.branchesHit += info.outcomesTaken;
  }
  return counts;
}

std::string LineElement(int line, const LineInfo& info, const std::string& indent) {
  std::string out = indent + "<line number=\"" + std::to_string(line) + "\" hits=\"" + std::to_string(info.count) + "\"";
  if (info.outcomes == 0) return out + " branch=\"false\"/>\n";
  std::string percent = std::to_string(info.outcomesTaken * 100 / info.outcomes) + "%";
  return out + " branch=\"true\" condition-coverage=\"" + percent + " (" + std::to_string(info.outcomesTaken) + "/" +
         std::to_string(info.outcomes) + ")\">\n" + indent + "  <conditions>\n" + indent +
         "    <condition number=\"0\" type=\"jump\" coverage=\"" + percent + "\"/>\n" + indent + "  </conditions>\n" +
         indent + "</line>\n";
}

// The lines of each function: those of its probes and statements.
// The lines of each function, in order, as references into the file's: a
// copy of each would double what a large file takes.
struct LineRef {
  int line;
  const LineInfo& info;
};
std::map<int, std::vector<LineRef>> FunctionLines(const std::map<int, LineInfo>& lines) {
  std::map<int, std::vector<LineRef>> byFunction;
  auto add = [&byFunction](int function, int line, const LineInfo& info) {
    std::vector<LineRef>& own = byFunction[function];
    if (own.empty() || own.back().line != line) own.push_back({line, info});
  };
  for (const auto& [line, info] : lines) {
    if (info.statement) add(info.function, line, info);
    for (const Probe* probe : info.probes) add(probe->function, line, info);
  }
  return byFunction;
}

std::string PackageName(const std::string& displayPath) {
  std::string dir = std::filesystem::path(displayPath).parent_path().string();
  while (!dir.empty() && dir[0] == '/') dir.erase(0, 1);
  for (char& c : dir)
    if (c == '/') c = '.';
  return dir;
}

}  // namespace

// The length of the valid UTF-8 sequence at `i`, 0 when it is not one.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  unsigned char next = length > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
  // Overlong forms, surrogates and code points past U+10FFFF.
  if ((length == 2 && c < 0xC2) || (length == 3 && c == 0xE0 && next < 0xA0) ||
      (length == 3 && c == 0xED && next >= 0xA0) || (length == 4 && c == 0xF0 && next < 0x90) ||
      (length == 4 && (c > 0xF4 || (c == 0xF4 && next >= 0x90))))
    return 0;
  return length;
}

bool CoberturaCarries(const Coverage& coverage, std::string* error) {
  for (const FileCoverage& file : coverage.files) {
    const std::string& name = file.displayPath;
    for (std::size_t i = 0; i < name.size();) {
      std::size_t length = Utf8Length(name, i);
      unsigned char c = static_cast<unsigned char>(name[i]);
      if (length == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
        *error = file.map.path + ": the Cobertura report cannot name the source " + name + ": XML cannot carry its " +
                 (length == 0 ? "bytes that are not UTF-8" : "control characters");
        return false;
      }
      i += length;
    }
  }
  return true;
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    std::size_t length = Utf8Length(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // a byte of another encoding: U+FFFD
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    ++i;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      // As references, since a value of an attribute would read them as blanks.
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        // Other control characters are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) < 0x20) out += ' ';
        else out.push_back(c);
    }
  }
  return out;
}

// The rates of a package and of the whole run come before the elements they
// sum up: the figures of every file are counted first, so that the elements
// can be written out as they are made.
void CoberturaReport(const Coverage& coverage, std::int64_t timestamp, const std::string& version, ReportText& out) {
  std::map<std::string, std::vector<const FileCoverage*>> packages;
  std::map<const FileCoverage*, Counts> ofFile;
  Counts total;
  for (const FileCoverage& file : coverage.files) {
    packages[PackageName(file.displayPath)].push_back(&file);
    total.Add(ofFile[&file] = CountLines(FileLines(file, false)));
  }
  std::string source = coverage.root.empty() ? std::filesystem::current_path().string() : coverage.root;
  out += "<?xml version=\"1.0\" ?>\n"
         "<!DOCTYPE coverage SYSTEM \"http://cobertura.sourceforge.net/xml/coverage-04.dtd\">\n"
         "<coverage " + Rates(total) + " lines-covered=\"" + std::to_string(total.linesHit) + "\" lines-valid=\"" +
         std::to_string(total.lines) + "\" branches-covered=\"" + std::to_string(total.branchesHit) +
         "\" branches-valid=\"" + std::to_string(total.branches) + "\" complexity=\"0\" version=\"" +
         XmlEscape(version) + "\" timestamp=\"" + std::to_string(timestamp) + "\">\n"
         "  <sources>\n    <source>" + XmlEscape(source) + "</source>\n  </sources>\n  <packages>\n";
  for (const auto& [package, files] : packages) {
    Counts ofPackage;
    for (const FileCoverage* file : files) ofPackage.Add(ofFile[file]);
    out += "    <package name=\"" + XmlEscape(package) + "\" " + Rates(ofPackage) +
           " complexity=\"0\">\n      <classes>\n";
    for (const FileCoverage* file : files) {
      std::map<int, LineInfo> lines = FileLines(*file, false);
      std::map<int, std::vector<LineRef>> byFunction = FunctionLines(lines);
      std::string name = std::filesystem::path(file->displayPath).filename().string();
      out += "        <class name=\"" + XmlEscape(name) + "\" filename=\"" + XmlEscape(file->displayPath) + "\" " +
             Rates(ofFile[file]) + " complexity=\"0\">\n          <methods>\n";
      for (const Function& function : file->map.functions) {
        if (!FunctionInFigures(*file, function.index)) continue;
        const std::vector<LineRef>& own = byFunction[function.index];
        out += "            <method name=\"" + XmlEscape(function.name) + "\" signature=\"\" " +
               Rates(CountLines(own)) + " complexity=\"0\">\n              <lines>\n";
        for (const auto& [line, info] : own) out += LineElement(line, info, "                ");
        out += "              </lines>\n            </method>\n";
      }
      out += "          </methods>\n          <lines>\n";
      for (const auto& [line, info] : lines) out += LineElement(line, info, "            ");
      out += "          </lines>\n        </class>\n";
    }
    out += "      </classes>\n    </package>\n";
  }
  out += "  </packages>\n</coverage>\n";
}

}  // namespace vrcov
