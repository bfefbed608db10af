#include "report/model.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <tuple>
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
  std::vector<std::string> mapPaths;  // every map path its records name, in the order met
  std::vector<std::string> records;   // where each record added up stands ("<data file>:<line>")
};


// Every *.vrnmap under the map directories, sorted for a stable choice.
bool ListMaps(const std::vector<std::string>& dirs, std::vector<std::string>* maps, std::string* error) {
  // Sorting is done within each directory, and directories keep their command line order, so maps
  // of an earlier --maps are tried first.
  for (const std::string& dir : dirs) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
      *error = dir + ": --maps names no directory";
      return false;
    }
    std::vector<std::string> found;
    // The error_code forms report a failure through ec, which ends the loop and is turned into a
    // message below, where the plain forms would throw.
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      // Kept apart from ec, so that an entry whose type cannot be read is passed over without
      // ending the listing.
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

// The maps under the --maps directories, each read once, found by name and
// by identity.
struct DirMaps {
  std::vector<CoverageMap> maps;
  std::map<std::string, std::vector<std::size_t>> byName;
  std::map<std::string, std::vector<std::size_t>> byIdentity;
};

// The trailing slash is dropped so that "src" and "src/" give the same root; the size test keeps
// "/" itself. An empty root stays empty and means that paths are shown as recorded.
std::string AbsoluteRoot(const std::string& root) {
  if (root.empty()) return root;
  std::error_code ec;
  fs::path path = fs::absolute(root, ec).lexically_normal();
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Works on the text of the paths alone and follows no links. With root /w/lib, /w/lib/a.c shows as
// a.c and /w/src/b.c as ../src/b.c. A source recorded with a relative path is shown unchanged.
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

// Nothing is beneath a directory that could not be found (a current
// directory that was removed).
bool Beneath(const std::string& path, const std::string& directory) {
  if (directory.empty()) return false;
  if (directory == "/") return true;
  return path.compare(0, directory.size(), directory) == 0 &&
         (path.size() == directory.size() || path[directory.size()] == '/');
}

// A path beneath a --path-map's OLD directory is read beneath its NEW one.
std::string MovedPath(const std::string& path, const std::vector<PathMap>& pathMaps) {
  for (const PathMap& moved : pathMaps)
    if (Beneath(path, moved.from)) {
      // (The rest is empty or begins with '/'.)
      std::string rest = moved.from == "/" ? path : path.substr(moved.from.size());
      if (rest == "/") rest.clear();
      return moved.to == "/" ? (rest.empty() ? "/" : rest) : moved.to + rest;
    }
  return path;
}

// Reads a map and puts its source where --path-map says it is now.
bool ReadMovedMap(const std::string& path, const std::string& namedBy, const std::vector<PathMap>& pathMaps,
                  CoverageMap* map, std::string* error) {
  if (!ReadMap(path, namedBy, map, error)) return false;
  map->source = MovedPath(map->source, pathMaps);
  return true;
}

// The real path of a source that may be read (beneath the trusted
// directory), or false with the reason.
bool SourceToRead(const std::string& source, const SourceRoot& root, std::string* real, std::string* reason) {
  std::error_code ec;
  fs::path path = fs::canonical(source, ec);
  if (ec) {
    *reason = ec.value() == ENOENT ? std::strerror(ENOENT) : ec.message();
    return false;
  }
  if (!Beneath(path.string(), root.real)) {
    *reason = "it lies outside " + root.description;
    return false;
  }
  *real = path.string();
  return true;
}

void ReadSource(FileCoverage* file, const SourceRoot& root, std::vector<std::string>* notes) {
  std::string real, text, reason;
  if (!SourceToRead(file->map.source, root, &real, &reason) || !ReadWholeFile(real, &text, &reason)) {
    file->sourceError = reason;
    notes->push_back(file->map.source + ": the source is not read: " + reason +
                     "; the reports give its counts without its text and without its exclusion markers");
    return;
  }
  // Counts drawn against lines that moved, or markers of an edit, would
  // tell of code that was never counted.
  if (file->map.digest != "-" && SourceDigest(text) != file->map.digest) {
    file->sourceError = "it changed since it was instrumented";
    notes->push_back(file->map.source + ": the source changed since it was instrumented (the map " +
                     file->map.path + " holds the digest " + file->map.digest + ", the file now " +
                     SourceDigest(text) + "); the reports give its counts at the lines of the instrumented text, "
                     "without the text and without its exclusion markers (build and run again)");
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

bool MergeRecords(const std::vector<DataRecord>& records, MergedRecords* merged, std::string* error) {
  for (const DataRecord& record : records) {
    auto key = std::make_pair(record.identity, record.mode);
    auto found = merged->find(key);
    if (found == merged->end()) {
      merged->emplace(key, MergedRecord{record, record.counts, {record.mapPath}, {RecordPlace(record)}});
      continue;
    }
    if (found->second.counts.size() != record.counts.size()) {
      *error = RecordPlace(record) + ": identity " + record.identity + " has " + std::to_string(record.counts.size()) +
               " counts here but " + std::to_string(found->second.counts.size()) + " in " + RecordPlace(found->second.first);
      return false;
    }
    AddCounts(&found->second.counts, record.counts);
    std::vector<std::string>& paths = found->second.mapPaths;
    if (std::find(paths.begin(), paths.end(), record.mapPath) == paths.end()) paths.push_back(record.mapPath);
    found->second.records.push_back(RecordPlace(record));
  }
  return true;
}

// What the loading keeps besides the files: the records of superseded
// instrumentations, set aside.
struct Loading {
  const LoadRequest& request;
  DirMaps dirMaps;
  std::map<std::string, std::vector<std::string>> recordsOf;  // identity -> its records' places
  std::vector<std::string> setAside;                          // the places of the records set aside
};

// Files a map without counts, unless its identity has a file already.
void AddWithoutCounts(CoverageMap map, FilesByIdentity* files) {
  if (files->count(map.identity) != 0) return;
  FileCoverage file;
  file.counts.assign(map.counters, 0);
  file.map = std::move(map);
  std::string identity = file.map.identity;
  files->emplace(identity, std::move(file));
}

// Finds and checks the map of merged counts and files them under its
// identity.  The map is the one a record names (moved by --path-map), else
// one of the same identity under the --maps directories (a checkout or a
// machine of its own names maps elsewhere).  Counts whose map has been
// written again by a later instrumentation of the file are set aside (with
// --strict, refused); the later map is reported, with its own counts or none.
bool AttachMap(const MergedRecord& entry, Loading* loading, FilesByIdentity* files, std::string* error) {
  const DataRecord& record = entry.first;
  const LoadRequest& request = loading->request;
  const DirMaps& dirMaps = loading->dirMaps;
  std::optional<CoverageMap> matched, later;
  for (const std::string& recorded : entry.mapPaths) {
    std::string path = MovedPath(recorded, request.pathMaps);
    std::error_code ec;
    if (!fs::exists(path, ec)) continue;
    CoverageMap map;
    if (!ReadMovedMap(path, RecordPlace(record), request.pathMaps, &map, error)) return false;
    if (map.identity == record.identity) {
      matched = std::move(map);
      break;
    }
    if (!later) later = std::move(map);
  }
  if (!matched) {
    if (auto found = dirMaps.byIdentity.find(record.identity); found != dirMaps.byIdentity.end())
      matched = dirMaps.maps[found->second.front()];
  }
  if (!matched && !later) {
    auto found = dirMaps.byName.find(fs::path(MovedPath(record.mapPath, request.pathMaps)).filename().string());
    if (found != dirMaps.byName.end()) later = dirMaps.maps[found->second.front()];
  }
  if (!matched && !later) {
    *error = RecordPlace(record) + ": the map " + record.mapPath + " does not exist" +
             (request.mapDirs.empty() ? " (--maps DIR looks for it elsewhere, --path-map OLD=NEW where its "
                                        "directory moved)"
                                      : " and no map of its name or identity is under the --maps directories");
    return false;
  }
  if (!matched) {
    if (request.strict) {
      *error = RecordPlace(record) + ": stale counts: the record's identity is " + record.identity + ", but the map " +
               later->path + " has identity " + later->identity +
               " (the file was instrumented again after these counts were made; without --strict they are set "
               "aside)";
      return false;
    }
    loading->setAside.insert(loading->setAside.end(), entry.records.begin(), entry.records.end());
    AddWithoutCounts(std::move(*later), files);
    return true;
  }
  CoverageMap& map = *matched;
  if (map.mode != record.mode) {
    *error = RecordPlace(record) + ": stale counts: the record was counted in mode " + record.mode + ", but the map " +
             map.path + " says mode " + map.mode;
    return false;
  }
  if (static_cast<std::size_t>(map.counters) != entry.counts.size()) {
    *error = RecordPlace(record) + ": the record has " + std::to_string(entry.counts.size()) + " counts, its map " +
             map.path + " has " + std::to_string(map.counters) + " counters";
    return false;
  }
  std::vector<std::string>& places = loading->recordsOf[map.identity];
  places.insert(places.end(), entry.records.begin(), entry.records.end());
  FileCoverage& file = (*files)[map.identity];
  file.map = std::move(map);
  file.hasData = true;
  file.counts = entry.counts;
  return true;
}

bool ReadDirMaps(const std::vector<std::string>& paths, const std::vector<PathMap>& pathMaps, DirMaps* dirMaps,
                 std::string* error) {
  for (const std::string& path : paths) {
    CoverageMap map;
    if (!ReadMovedMap(path, "", pathMaps, &map, error)) return false;
    dirMaps->byName[fs::path(path).filename().string()].push_back(dirMaps->maps.size());
    dirMaps->byIdentity[map.identity].push_back(dirMaps->maps.size());
    dirMaps->maps.push_back(std::move(map));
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
  MarkUncompiled(file);
  ReadSource(file, sourceRoot, notes);
}

// The time a map was last written, for the choice among maps of one source.
fs::file_time_type WrittenAt(const FileCoverage& file) {
  std::error_code ec;
  fs::file_time_type time = fs::last_write_time(file.map.path, ec);
  return ec ? fs::file_time_type::min() : time;
}

// Among the instrumentations of one source, the current one: the one that
// was made of the source as it is now (with counts before without), else
// the one with counts, else the one whose map was written last.
FileCoverage* CurrentInstrumentation(const std::vector<FileCoverage*>& group, const SourceRoot& sourceRoot) {
  std::string digest, real, reason, text;
  if (group.size() > 1 && SourceToRead(group.front()->map.source, sourceRoot, &real, &reason) &&
      ReadWholeFile(real, &text, &reason))
    digest = SourceDigest(text);
  FileCoverage* current = nullptr;
  auto rank = [&](const FileCoverage* file) {
    return std::make_tuple(!digest.empty() && file->map.digest == digest, file->hasData, WrittenAt(*file));
  };
  for (FileCoverage* file : group)
    if (current == nullptr || rank(file) > rank(current)) current = file;
  return current;
}

// One source, one instrumentation: counts of two would be mixed.  The
// current instrumentation is reported; counts of the others are set aside
// (with --strict, refused), maps without counts give way.
bool KeepOnePerSource(FilesByIdentity* files, const SourceRoot& sourceRoot, Loading* loading, Coverage* coverage,
                      std::vector<std::string>* notes, std::string* error) {
  std::map<std::string, std::vector<FileCoverage*>> bySource;
  for (auto& [identity, file] : *files) bySource[file.map.source].push_back(&file);
  for (auto& [source, group] : bySource) {
    FileCoverage* kept = CurrentInstrumentation(group, sourceRoot);
    for (FileCoverage* file : group) {
      if (file == kept) continue;
      if (!file->hasData) {
        notes->push_back(file->map.path + ": skipped: the map " + kept->map.path + " of the same source is used");
      } else if (loading->request.strict) {
        *error = file->map.path + ": " + source + " has counts of two instrumentations, this map and " +
                 kept->map.path + " (identities " + file->map.identity + " and " + kept->map.identity +
                 "); without --strict those of the earlier one are set aside";
        return false;
      } else {
        const std::vector<std::string>& places = loading->recordsOf[file->map.identity];
        loading->setAside.insert(loading->setAside.end(), places.begin(), places.end());
      }
    }
    CompleteFile(kept, coverage->root, sourceRoot, notes);
    coverage->files.push_back(std::move(*kept));
  }
  std::sort(coverage->files.begin(), coverage->files.end(),
            [](const FileCoverage& a, const FileCoverage& b) { return a.displayPath < b.displayPath; });
  return true;
}

// The one note on the records set aside: how many, and where the first
// ones stand.
std::string SetAsideNote(std::vector<std::string> places) {
  // By data file, then by line.
  auto split = [](const std::string& place) {
    std::size_t colon = place.rfind(':');
    return std::make_pair(place.substr(0, colon), std::stoll(place.substr(colon + 1)));
  };
  std::sort(places.begin(), places.end(),
            [&](const std::string& a, const std::string& b) { return split(a) < split(b); });
  std::size_t n = places.size();
  std::string note = "set aside " + std::to_string(n) + (n == 1 ? " record" : " records") +
                     " of counts made by earlier instrumentations of their files (instrumented again since; "
                     "--strict refuses them): ";
  constexpr std::size_t NAMED = 5;
  for (std::size_t i = 0; i < n && i < NAMED; ++i) note += (i == 0 ? "" : ", ") + places[i];
  if (n > NAMED) note += " and " + std::to_string(n - NAMED) + " more";
  return note;
}

}  // namespace

bool LoadCoverage(const LoadRequest& given, Coverage* coverage, std::vector<std::string>* notes, std::string* error) {
  // The moved directories as the maps spell paths: absolute, without a
  // last '/'.
  LoadRequest request = given;
  for (PathMap& moved : request.pathMaps) {
    moved.from = AbsoluteRoot(moved.from);
    moved.to = AbsoluteRoot(moved.to);
  }
  std::vector<DataRecord> records;
  MergedRecords merged;
  std::vector<std::string> dirMapPaths;
  Loading loading{request, {}, {}, {}};
  if (!ReadDataFiles(request.dataFiles, &records, notes, error) || !MergeRecords(records, &merged, error) ||
      !ListMaps(request.mapDirs, &dirMapPaths, error) ||
      !ReadDirMaps(dirMapPaths, request.pathMaps, &loading.dirMaps, error))
    return false;
  FilesByIdentity files;
  for (const auto& [key, entry] : merged)
    if (!AttachMap(entry, &loading, &files, error)) return false;
  // Maps of files that never ran, with zero counts: those of the sources
  // beneath --root, so that a directory of maps of many projects (vrcc's
  // private one) gives the files of this one.
  coverage->root = AbsoluteRoot(request.root);
  for (CoverageMap& map : loading.dirMaps.maps)
    if (coverage->root.empty() || Beneath(fs::path(map.source).lexically_normal().string(), coverage->root))
      AddWithoutCounts(std::move(map), &files);
  if (request.shows)
    for (auto it = files.begin(); it != files.end();) it = request.shows(it->second.map.source) ? std::next(it) : files.erase(it);
  if (!KeepOnePerSource(&files, MakeSourceRoot(request.root), &loading, coverage, notes, error)) return false;
  if (!loading.setAside.empty()) notes->insert(notes->begin(), SetAsideNote(loading.setAside));
  return true;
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
  notCompiled += other.notCompiled;
  functionsNotCompiled += other.functionsNotCompiled;
  functionsNotCounted += other.functionsNotCounted;
}

void MarkUncompiled(FileCoverage* file) {
  file->uncompiled.clear();
  if (!file->hasData || file->map.clauses.empty()) return;
  for (const Clause& clause : file->map.clauses) {
    if (file->counts[clause.counter] != 0) continue;
    if (file->uncompiled.empty()) file->uncompiled.assign(file->map.counters, false);
    for (int c = clause.first; c < clause.end; ++c) file->uncompiled[c] = true;
  }
}

const Probe* EntryOf(const FileCoverage& file, int function) {
  for (int index : file.ProbesOf(function))
    if (file.map.probes[index].kind == Kind::kEntry) return &file.map.probes[index];
  return nullptr;
}

FunctionState StateOf(const FileCoverage& file, int function) {
  if (FunctionExcluded(file, function)) return FunctionState::kExcluded;
  const Probe* entry = EntryOf(file, function);
  if (entry == nullptr || entry->counter < 0) return FunctionState::kNotCounted;
  if (file.NotCompiled(*entry)) return FunctionState::kNotCompiled;
  return file.Count(*entry) > 0 ? FunctionState::kEntered : FunctionState::kNotEntered;
}

const char* StateSpelling(FunctionState state) {
  switch (state) {
    case FunctionState::kEntered:
      return "entered";
    case FunctionState::kNotEntered:
      return "not entered";
    case FunctionState::kExcluded:
      return "excluded";
    case FunctionState::kNotCompiled:
      return "not compiled";
    case FunctionState::kNotCounted:
      return "not counted";
  }
  return "";
}

bool FunctionInFigures(const FileCoverage& file, int function) {
  FunctionState state = StateOf(file, function);
  return state == FunctionState::kEntered || state == FunctionState::kNotEntered;
}

bool FunctionEntered(const FileCoverage& file, int function) {
  return StateOf(file, function) == FunctionState::kEntered;
}

// Its head's line or its entry's (the body's brace).
bool FunctionExcluded(const FileCoverage& file, int function) {
  if (function < 0) return false;
  const Probe* entry = EntryOf(file, function);
  return file.Excluded(file.map.functions[function].line) || (entry != nullptr && file.Excluded(*entry));
}

Figures FunctionFigures(const FileCoverage& file, int function) {
  Figures figures;
  if (function >= 0) {
    FunctionState state = StateOf(file, function);
    if (state == FunctionState::kEntered || state == FunctionState::kNotEntered) {
      figures.functions = 1;
      figures.functionsEntered = state == FunctionState::kEntered ? 1 : 0;
    }
    if (state == FunctionState::kNotCompiled) figures.functionsNotCompiled = 1;
    if (state == FunctionState::kNotCounted) figures.functionsNotCounted = 1;
  }
  for (int index : file.ProbesOf(function)) {
    const Probe& probe = file.map.probes[index];
    if (probe.counter < 0) {
      ++figures.notCounted;
    } else if (file.NotCompiled(probe)) {
      ++figures.notCompiled;
    } else if (file.Excluded(probe)) {
      ++figures.excluded;
    } else {
      ++figures.paths;
      if (file.Count(probe) > 0) ++figures.pathsCovered;
    }
  }
  for (int index : file.LinesOf(function)) {
    const StatementLine& line = file.map.lines[index];
    if (file.Excluded(line.line) || file.NotCompiled(line)) continue;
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
  // Starts with the probes outside functions, which the loop over the functions would miss.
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
    if (probe.counter < 0 || file.NotCompiled(probe) || (!withExcluded && file.Excluded(probe))) continue;
    // A function's entry is counted on its head's line, where it stands.
    LineInfo& info = lines[PlaceLine(file, probe)];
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
    if (!statement.counted || file.NotCompiled(statement) || (!withExcluded && file.Excluded(statement.line)))
      continue;
    LineInfo& info = lines[statement.line];
    if (!info.statement) info.function = statement.function;
    info.statement = true;
    info.count = std::max(info.count, file.Count(statement));
  }
  return lines;
}

std::string ProbeText(const FileCoverage& file, const Probe& probe) {
  if (probe.kind == Kind::kEntry && probe.function >= 0) return FlatText(file.map.functions[probe.function].name);
  return FlatText(probe.text);
}

std::string FlatText(const std::string& text) {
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

int PlaceLine(const FileCoverage& file, const Probe& probe) {
  return probe.kind == Kind::kEntry && probe.function >= 0 ? file.map.functions[probe.function].line : probe.line;
}

std::string UncoveredLine(const FileCoverage& file, const Probe& probe) {
  std::string line = file.displayPath + ":" + std::to_string(PlaceLine(file, probe)) + ": " +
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
      if (probe.counter >= 0 && file.Count(probe) == 0 && !file.Excluded(probe) && !file.NotCompiled(probe))
        ofFile.push_back({&file, &probe});
    std::stable_sort(ofFile.begin(), ofFile.end(),
                     [](const Uncovered& a, const Uncovered& b) { return a.probe->line < b.probe->line; });
    list.insert(list.end(), ofFile.begin(), ofFile.end());
  }
  return list;
}

std::string FormatPercent(long long covered, long long total) {
  if (total == 0) return "-";
  // Multiplies before dividing to keep the tenth: 7 of 12 gives 7000 / 12 = 583, shown as 58.3%,
  // and 1999 of 2000 gives 999, shown as 99.9%.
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
