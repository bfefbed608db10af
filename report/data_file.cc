/*
 * Reads data files into DataRecord entries and provides the arithmetic on their counts.
 * ReadDataFiles passes each distinct file to ReadDataFile, which walks the lines with one index: a
 * version line, then for each record its header, its count lines and its end line. A record is
 * appended only after its count total and its check agree with the numbers read. The first error
 * stops the reading, but records appended before it stay in the caller's vector, so on false that
 * vector may be partly filled.
 */
#include "report/data_file.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "report/coverage_map.h"
#include "report/fields.h"

namespace vrcov {

bool ReadDataFiles(const std::vector<std::string>& dataFiles, std::vector<DataRecord>* records,
                   std::vector<std::string>* notes, std::string* error) {
  std::set<std::string> read;
  for (const std::string& path : dataFiles) {
    std::error_code ec;
    std::string canonical = std::filesystem::weakly_canonical(path, ec).string();
    // When the path cannot be resolved, the duplicate test is skipped and ReadDataFile gets to
    // report what is wrong with the file.
    if (!ec && !read.insert(canonical).second) {
      notes->push_back(path + ": given more than once, read once");
      continue;
    }
    if (!ReadDataFile(path, records, error)) return false;
  }
  return true;
}

std::string RecordPlace(const DataRecord& record) { return record.file + ":" + std::to_string(record.line); }

// `sum` must have at least as many elements as `counts`, since it is indexed without being
// resized.
void AddCounts(std::vector<std::uint64_t>* sum, const std::vector<std::uint64_t>& counts) {
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // Unsigned addition wraps, and a wrapped total is smaller than either operand: 2^64 - 1 plus 2
    // gives 1, which is less than 2.
    std::uint64_t total = (*sum)[i] + counts[i];
    (*sum)[i] = total < counts[i] ? UINT64_MAX : total;  // saturate
  }
}

// The weight by position makes the check depend on order: 3 0 2 gives 3 + 0 + 6 = 9, while 0 3 2
// gives 0 + 6 + 6 = 12.
std::uint64_t CountsCheck(const std::vector<std::uint64_t>& counts) {
  std::uint64_t check = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) check += (static_cast<std::uint64_t>(i) + 1) * counts[i];
  return check;
}

namespace {

// Takes an index from 0 and reports a line from 1; the constant false lets callers fail in one
// return statement.
bool Fail(const std::string& path, std::size_t lineIndex, const std::string& what, std::string* error) {
  *error = path + ":" + std::to_string(lineIndex + 1) + ": " + what;
  return false;
}

// Appends the blank-separated counts of one line.
bool ReadCountLine(std::string_view line, std::vector<std::uint64_t>* counts) {
  if (line.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t blank = line.find(' ', start);
    std::string_view number = line.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
    std::uint64_t value;
    // Two blanks in a row or a trailing blank yield an empty number, which ParseUnsigned refuses.
    if (!ParseUnsigned(number, &value)) return false;
    counts->push_back(value);
    if (blank == std::string_view::npos) return true;
    start = blank + 1;
  }
}

}  // namespace

bool ReadDataFile(const std::string& path, std::vector<DataRecord>* records, std::string* error) {
  std::string text, reason;
  if (!ReadWholeFile(path, &text, &reason)) {
    *error = path + ": cannot read the data file: " + reason;
    return false;
  }
  // The lines are views into `text`, which must stay alive and unchanged while they are used.
  auto lines = SplitLines(text);
  if (lines.empty()) {
    *error = path + ": empty file, not a vrcov data file";
    return false;
  }
  // A file converted to CR LF line ends would otherwise read as of an
  // unknown version or with bad counts.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty() && lines[i].back() == '\r')
      return Fail(path, i, "the line ends with CR LF: the lines of a data file end with LF alone", error);
  if (lines[0] != "vrcov-data\t1") {
    if (lines[0].substr(0, 11) == "vrcov-data\t")
      return Fail(path, 0, "unsupported data file version '" + std::string(lines[0].substr(11)) + "'", error);
    *error = path + ": not a vrcov data file (its first line is not 'vrcov-data<TAB>1')";
    return false;
  }
  std::size_t index = 1;
  while (index < lines.size()) {
    // record <identity> <mode> <N> <map path>
    auto fields = SplitFields(lines[index]);
    // SplitFields returns at least one field even for an empty line, so fields[0] exists and a
    // blank line between records is an error.
    if (fields[0] != "record") return Fail(path, index, "expected a record line", error);
    if (fields.size() != 5) return Fail(path, index, "a record line has 5 fields, this one " + std::to_string(fields.size()), error);
    DataRecord record;
    record.file = path;
    record.line = static_cast<int>(index + 1);
    record.identity = std::string(fields[1]);
    record.mode = std::string(fields[2]);
    if (!IsIdentity(record.identity)) return Fail(path, index, "the identity is not 16 lowercase hex digits", error);
    if (!IsMode(record.mode)) return Fail(path, index, "unknown mode '" + record.mode + "' (count, atomic or flag)", error);
    long long n;
    // ParseInt refuses a minus sign here, so n lies between 0 and 2^30 and its later cast to
    // size_t keeps the value.
    if (!ParseInt(fields[3], false, &n) || n > 1 << 30) return Fail(path, index, "bad counter count '" + std::string(fields[3]) + "'", error);
    if (!Unescape(fields[4], &record.mapPath) || record.mapPath.empty()) return Fail(path, index, "bad map path", error);
    // Keeps the header's position, so that truncation and a wrong total are reported at the record
    // line rather than where reading stopped.
    std::size_t recordIndex = index++;
    while (true) {
      if (index >= lines.size())
        return Fail(path, recordIndex, "truncated: the record has no end line", error);
      std::string_view line = lines[index];
      // A bare "end" also leaves the loop, to be reported as a bad end line instead of a bad count
      // line. A record of 0 counts has its end line right after its header.
      if (line.substr(0, 4) == "end\t" || line == "end") break;
      if (line.substr(0, 7) == "record\t")
        return Fail(path, recordIndex, "truncated: the record has no end line before the next record", error);
      if (!ReadCountLine(line, &record.counts))
        return Fail(path, index, "bad count line (unsigned decimals separated by single blanks expected)", error);
      ++index;
    }
    auto end = SplitFields(lines[index]);
    std::uint64_t check;
    if (end.size() != 2 || !ParseUnsigned(end[1], &check)) return Fail(path, index, "bad end line", error);
    if (record.counts.size() != static_cast<std::size_t>(n))
      return Fail(path, recordIndex, "wrong count of numbers: the record announces " + std::to_string(n) + ", " +
                                         std::to_string(record.counts.size()) + " follow", error);
    if (CountsCheck(record.counts) != check)
      return Fail(path, index, "bad check: " + std::string(end[1]) + " does not agree with the counts (" +
                                   std::to_string(CountsCheck(record.counts)) + ")", error);
    records->push_back(std::move(record));
    ++index;
  }
  return true;
}

}  // namespace vrcov
