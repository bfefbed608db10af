#include "report/model.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "report/data_file.h"
#include "report/exclusions.h"
#include "report/fields.h"

namespace vrcov {

namespace fs = std::filesystem;

namespace {

// Counts of one identity and mode, added up over every data file.
struct MergedRecord {
  DataRecord first;  // where it was first seen, with its map path
  std::vector<std::uint64_t> counts;
};

std::string Where(const DataRecord& record) { return record.file + ":" + std::to_string(record.line); }

void AddCounts(std::vector<std::uint64_t>* sum, const std::vector<std::uint64_t>& counts) {
  for (std::size_t i = 0; i < counts.size(); ++i) {
    std::uint64_t total = (*sum)[i] + counts[i];
    (*sum)[i] = total < counts[i] ? UINT64_MAX : total;  // saturate
  }
}

// Every *.vrnmap under the map directories, sorted for a stable choice.
bool ListMaps(const std::vector<std::string>& dirs, std::vector<std::string>* maps, std::string* error) {
  for (const std::string& dir : dirs) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
      *error = dir + ": --maps names no directory";
      return false;
    }
    std::vector<std::string> found;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (it->path().extension() == ".vrnmap" && it->is_regular_file(typeError)) found.push_back(it->path().string());
    }
    if (ec) {
      *error = dir + ": cannot list the map directory: " + ec.message();
      return false;
    }
    std::sort(found.begin(), found.end());
    maps->insert(maps->end(), found.begin(), found.end());
  }
  return true;
}

// The recorded map path when it exists, else a map of the same base name
// under the map directories (data files moved from another machine).
using MapsByName = std::map<std::string, std::vector<std::string>>;  // base name -> paths

std::vector<std::string> MapCandidates(const std::string& recorded, const MapsByName& dirMaps) {
  std::error_code ec;
  if (fs::exists(recorded, ec)) return {recorded};
  auto found = dirMaps.find(fs::path(recorded).filename().string());
  return found == dirMaps.end() ? std::vector<std::string>() : found->second;
}

std::string AbsoluteRoot(const std::string& root) {
  if (root.empty()) return root;
  std::error_code ec;
  fs::path path = fs::absolute(root, ec).lexically_normal();
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string DisplayPath(const std::string& source, const std::string& root) {
  if (root.empty()) return source;
  fs::path path(source);
  if (!path.is_absolute()) return source;
  fs::path relative = path.lexically_normal().lexically_relative(root);
  return relative.empty() ? source : relative.string();
}

// Sources are read only beneath the directory they are trusted in: --root
// when given, else the current directory.  A map can name any path, and
// reports are made from maps that others wrote; a source elsewhere is not
// read, so that no report shows a file the map's writer chose.  The test is
// made on the real path (links followed), and that path is what is read.
struct SourceRoot {
  std::string real;         // the directory's real path
  std::string description;  // for messages
};

SourceRoot MakeSourceRoot(const std::string& root) {
  std::error_code ec;
  std::string directory = root.empty() ? fs::current_path(ec).string() : root;
  fs::path real = fs::canonical(directory, ec);
  if (ec) real = fs::absolute(directory, ec).lexically_normal();
  return {real.string(), root.empty() ? "the current directory " + real.string() + " (--root DIR reads the sources under DIR)"
                                      : "--root " + root};
}

bool Beneath(const std::string& path, const std::string& directory) {
  if (directory == "/") return true;
  return path.compare(0, directory.size(), directory) == 0 &&
         (path.size() == directory.size() || path[directory.size()] == '/');
}

void ReadSource(FileCoverage* file, const SourceRoot& root, std::vector<std::string>* notes) {
  std::error_code ec;
  fs::path real = fs::canonical(file->map.source, ec);
  if (ec) {
    file->sourceError = ec.value() == ENOENT ? std::strerror(ENOENT) : ec.message();
    return;
  }
  if (!Beneath(real.string(), root.real)) {
    file->sourceError = "it lies outside " + root.description;
    notes->push_back(file->map.source + ": the source is not read: it lies outside " + root.description +
                     "; the reports give its counts without its text and without its exclusion markers");
    return;
  }
  std::string text, reason;
  if (!ReadWholeFile(real.string(), &text, &reason)) {
    file->sourceError = reason;
    return;
  }
  file->sourceRead = true;
  for (std::string_view line : SplitLines(text)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    file->sourceLines.emplace_back(line);
  }
  std::vector<std::string> warnings;
  Exclusions exclusions = FindExclusions(file->sourceLines, &warnings);
  file->excludedLines = std::move(exclusions.lines);
  file->excludedDecisionLines = std::move(exclusions.decisionLines);
  for (const std::string& warning : warnings) notes->push_back(file->map.source + ":" + warning);
}

using MergedRecords = std::map<std::pair<std::string, std::string>, MergedRecord>;  // by identity and mode
using FilesByIdentity = std::map<std::string, FileCoverage>;

bool ReadRecords(const std::vector<std::string>& dataFiles, std::vector<DataRecord>* records,
                 std::vector<std::string>* notes, std::string* error) {
  std::set<std::string> read;  // a file named twice (a glob and a name) counts once
  for (const std::string& path : dataFiles) {
    std::error_code ec;
    std::string canonical = fs::weakly_canonical(path, ec).string();
    if (!ec && !read.insert(canonical).second) {
      notes->push_back(path + ": given more than once, read once");
      continue;
    }
    if (!ReadDataFile(path, records, error)) return false;
  }
  return true;
}

bool MergeRecords(const std::vector<DataRecord>& records, MergedRecords* merged, std::string* error) {
  for (const DataRecord& record : records) {
    auto key = std::make_pair(record.identity, record.mode);
    auto found = merged->find(key);
    if (found == merged->end()) {
      merged->emplace(key, MergedRecord{record, record.counts});
      continue;
    }
    if (found->second.counts.size() != record.counts.size()) {
      *error = Where(record) + ": identity " + record.identity + " has " + std::to_string(record.counts.size()) +
               " counts here but " + std::to_string(found->second.counts.size()) + " in " + Where(found->second.first);
      return false;
    }
    AddCounts(&found->second.counts, record.counts);
  }
  return true;
}

// Finds and checks the map of merged counts and files them under its identity.
bool AttachMap(const MergedRecord& entry, const MapsByName& dirMaps, bool mapDirsGiven,
               FilesByIdentity* files, std::string* error) {
  const DataRecord& record = entry.first;
  std::vector<std::string> candidates = MapCandidates(record.mapPath, dirMaps);
  if (candidates.empty()) {
    *error = Where(record) + ": the map " + record.mapPath + " does not exist" +
             (mapDirsGiven ? " and no map of that name is under the --maps directories"
                           : " (--maps DIR looks for it by name elsewhere)");
    return false;
  }
  CoverageMap map;
  bool matched = false;
  for (const std::string& candidate : candidates) {
    if (!ReadMap(candidate, Where(record), &map, error)) return false;
    if ((matched = map.identity == record.identity)) break;
  }
  if (!matched) {
    *error = Where(record) + ": stale counts: the record's identity is " + record.identity + ", but the map " +
             map.path + " has identity " + map.identity +
             " (the file was instrumented again after these counts were made; rebuild and run again)";
    return false;
  }
  if (map.mode != record.mode) {
    *error = Where(record) + ": stale counts: the record was counted in mode " + record.mode + ", but the map " +
             map.path + " says mode " + map.mode;
    return false;
  }
  if (static_cast<std::size_t>(map.counters) != entry.counts.size()) {
    *error = Where(record) + ": the record has " + std::to_string(entry.counts.size()) + " counts, its map " +
             map.path + " has " + std::to_string(map.counters) + " counters";
    return false;
  }
  FileCoverage& file = (*files)[map.identity];
  file.map = std::move(map);
  file.hasData = true;
  file.counts = entry.counts;
  return true;
}

// Maps of files that never ran, with zero counts.
bool AddMapsThatNeverRan(const std::vector<std::string>& dirMaps, FilesByIdentity* files, std::string* error) {
  for (const std::string& path : dirMaps) {
    CoverageMap map;
    if (!ReadMap(path, "", &map, error)) return false;
    if (files->count(map.identity) != 0) continue;
    FileCoverage file;
    file.counts.assign(map.counters, 0);
    file.map = std::move(map);
    files->emplace(file.map.identity, std::move(file));
  }
  return true;
}

// Indexes the probes, names the file for the reports, reads its source.
void CompleteFile(FileCoverage* file, const std::string& root, const SourceRoot& sourceRoot,
                  std::vector<std::string>* notes) {
  file->probesOf.assign(file->map.functions.size() + 1, {});
  for (std::size_t i = 0; i < file->map.probes.size(); ++i)
    file->probesOf[file->map.probes[i].function + 1].push_back(static_cast<int>(i));
  file->linesOf.assign(file->map.functions.size() + 1, {});
  for (std::size_t i = 0; i < file->map.lines.size(); ++i)
    file->linesOf[file->map.lines[i].function + 1].push_back(static_cast<int>(i));
  file->displayPath = DisplayPath(file->map.source, root);
  ReadSource(file, sourceRoot, notes);
}

// One source, one instrumentation: counts of two would be mixed.  Maps
// without counts give way to the one with counts.
bool KeepOnePerSource(FilesByIdentity* files, const SourceRoot& sourceRoot, Coverage* coverage,
                      std::vector<std::string>* notes, std::string* error) {
  std::map<std::string, std::vector<FileCoverage*>> bySource;
  for (auto& [identity, file] : *files) bySource[file.map.source].push_back(&file);
  for (auto& [source, group] : bySource) {
    FileCoverage* kept = nullptr;
    for (FileCoverage* file : group) {
      if (!file->hasData) continue;
      if (kept != nullptr) {
        *error = file->map.path + ": " + source + " has counts of two instrumentations, this map and " +
                 kept->map.path + " (identities " + file->map.identity + " and " + kept->map.identity +
                 "); remove the data of the older build";
        return false;
      }
      kept = file;
    }
    if (kept == nullptr) kept = group.front();
    for (FileCoverage* file : group)
      if (file != kept)
        notes->push_back(file->map.path + ": skipped: the map " + kept->map.path + " of the same source is used");
    CompleteFile(kept, coverage->root, sourceRoot, notes);
    coverage->files.push_back(std::move(*kept));
  }
  std::sort(coverage->files.begin(), coverage->files.end(),
            [](const FileCoverage& a, const FileCoverage& b) { return a.displayPath < b.displayPath; });
  return true;
}

}  // namespace

bool LoadCoverage(const LoadRequest& request, Coverage* coverage, std::vector<std::string>* notes, std::string* error) {
  std::vector<DataRecord> records;
  MergedRecords merged;
  std::vector<std::string> dirMaps;
  if (!ReadRecords(request.dataFiles, &records, notes, error) || !MergeRecords(records, &merged, error) ||
      !ListMaps(request.mapDirs, &dirMaps, error))
    return false;
  MapsByName byName;
  for (const std::string& path : dirMaps) byName[fs::path(path).filename().string()].push_back(path);
  FilesByIdentity files;
  for (const auto& [key, entry] : merged)
    if (!AttachMap(entry, byName, !request.mapDirs.empty(), &files, error)) return false;
  if (!AddMapsThatNeverRan(dirMaps, &files, error)) return false;
  coverage->root = AbsoluteRoot(request.root);
  return KeepOnePerSource(&files, MakeSourceRoot(request.root), coverage, notes, error);
}

std::uint64_t FileCoverage::Count(const StatementLine& line) const {
  __int128 sum = 0;
  for (const auto& [counter, coefficient] : line.terms) sum += static_cast<__int128>(counts[counter]) * coefficient;
  if (sum < 0) return 0;
  return sum > static_cast<__int128>(UINT64_MAX) ? UINT64_MAX : static_cast<std::uint64_t>(sum);
}

bool HasStatementLines(const Coverage& coverage) {
  for (const FileCoverage& file : coverage.files)
    if (!file.map.lines.empty()) return true;
  return false;
}

void Figures::Add(const Figures& other) {
  functions += other.functions;
  functionsEntered += other.functionsEntered;
  paths += other.paths;
  pathsCovered += other.pathsCovered;
  excluded += other.excluded;
  notCounted += other.notCounted;
  lines += other.lines;
  linesCovered += other.linesCovered;
  linesNotCounted += other.linesNotCounted;
}

bool FunctionEntered(const FileCoverage& file, int function) {
  bool hasEntry = false, anyPath = false;
  for (int index : file.ProbesOf(function)) {
    const Probe& probe = file.map.probes[index];
    if (probe.counter < 0) continue;
    if (probe.kind == Kind::kEntry) {
      hasEntry = true;
      if (file.Count(probe) > 0) return true;
    }
    if (file.Count(probe) > 0) anyPath = true;
  }
  return !hasEntry && anyPath;
}

bool FunctionExcluded(const FileCoverage& file, int function) {
  return function >= 0 && file.Excluded(file.map.functions[function].line);
}

Figures FunctionFigures(const FileCoverage& file, int function) {
  Figures figures;
  if (function >= 0 && !FunctionExcluded(file, function)) {
    figures.functions = 1;
    figures.functionsEntered = FunctionEntered(file, function) ? 1 : 0;
  }
  for (int index : file.ProbesOf(function)) {
    const Probe& probe = file.map.probes[index];
    if (probe.counter < 0) {
      ++figures.notCounted;
    } else if (file.Excluded(probe)) {
      ++figures.excluded;
    } else {
      ++figures.paths;
      if (file.Count(probe) > 0) ++figures.pathsCovered;
    }
  }
  for (int index : file.LinesOf(function)) {
    const StatementLine& line = file.map.lines[index];
    if (file.Excluded(line.line)) continue;
    if (!line.counted) {
      ++figures.linesNotCounted;
    } else {
      ++figures.lines;
      if (file.Count(line) > 0) ++figures.linesCovered;
    }
  }
  return figures;
}

Figures FileFigures(const FileCoverage& file) {
  Figures figures = FunctionFigures(file, -1);
  for (const Function& function : file.map.functions) figures.Add(FunctionFigures(file, function.index));
  return figures;
}

std::map<int, LineInfo> FileLines(const FileCoverage& file, bool withExcluded) {
  std::map<int, LineInfo> lines;
  // The count of a line: the largest of its single paths and of the sums of
  // the outcomes of each decision on it.
  std::map<std::pair<int, int>, std::uint64_t> decisionSums;
  for (const Probe& probe : file.map.probes) {
    if (probe.counter < 0 || (!withExcluded && file.Excluded(probe))) continue;
    LineInfo& info = lines[probe.line];
    info.probes.push_back(&probe);
    std::uint64_t count = file.Count(probe);
    if (probe.decision != 0) {
      ++info.outcomes;
      if (count > 0) ++info.outcomesTaken;
      std::uint64_t& sum = decisionSums[{probe.line, probe.decision}];
      sum = sum + count < sum ? UINT64_MAX : sum + count;
      count = sum;
    }
    info.count = std::max(info.count, count);
  }
  // A statement that ran ran its line: the largest count of the statements
  // and probes of a line is the line's.
  for (const StatementLine& statement : file.map.lines) {
    if (!statement.counted || (!withExcluded && file.Excluded(statement.line))) continue;
    LineInfo& info = lines[statement.line];
    if (!info.statement) info.function = statement.function;
    info.statement = true;
    info.count = std::max(info.count, file.Count(statement));
  }
  return lines;
}

std::string ProbeText(const FileCoverage& file, const Probe& probe) {
  std::string text = probe.text;
  if (probe.kind == Kind::kEntry && probe.function >= 0) text = file.map.functions[probe.function].name;
  std::string flat;
  bool blank = false;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
      blank = true;
      continue;
    }
    if (blank && !flat.empty()) flat.push_back(' ');
    blank = false;
    flat.push_back(c);
  }
  return flat;
}

std::string Printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      static const char HEX[] = "0123456789abcdef";
      out += "\\x";
      out.push_back(HEX[byte >> 4]);
      out.push_back(HEX[byte & 15]);
    }
  }
  return out;
}

std::string UncoveredLine(const FileCoverage& file, const Probe& probe) {
  std::string line = file.displayPath + ":" + std::to_string(probe.line) + ": " +
                     KindSpelling(probe.kind, ProbeText(file, probe));
  std::string text = ProbeText(file, probe);
  if (!SpellingHoldsText(probe.kind) && !text.empty()) line += ": " + text;
  return Printable(line);
}

std::vector<Uncovered> UncoveredPaths(const Coverage& coverage) {
  std::vector<Uncovered> list;
  for (const FileCoverage& file : coverage.files) {
    std::vector<Uncovered> ofFile;
    for (const Probe& probe : file.map.probes)
      if (probe.counter >= 0 && file.Count(probe) == 0 && !file.Excluded(probe)) ofFile.push_back({&file, &probe});
    std::stable_sort(ofFile.begin(), ofFile.end(),
                     [](const Uncovered& a, const Uncovered& b) { return a.probe->line < b.probe->line; });
    list.insert(list.end(), ofFile.begin(), ofFile.end());
  }
  return list;
}

std::string FormatPercent(long long covered, long long total) {
  if (total == 0) return "-";
  long long tenths = covered * 1000 / total;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

std::string ModesOf(const Coverage& coverage) {
  std::map<std::string, int> modes;
  for (const FileCoverage& file : coverage.files) ++modes[file.map.mode];
  if (modes.empty()) return "none";
  if (modes.size() == 1) return modes.begin()->first;
  std::string text;
  for (const auto& [mode, n] : modes) {
    if (!text.empty()) text += ", ";
    text += mode + " (" + std::to_string(n) + (n == 1 ? " file)" : " files)");
  }
  return text;
}

}  // namespace vrcov
