// The data file: records of counts, one per instrumented file (identity)
// and probe mode, each closed by a check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrcov {

struct DataRecord {
  std::string file;  // the data file it was read from
  int line = 0;      // its record line
  std::string identity;
  std::string mode;
  std::string mapPath;
  std::vector<std::uint64_t> counts;
};

/// Reads and checks a whole data file, appending its records.  On failure
/// `error` reads "<path>:<line>: <what is wrong>".
bool ReadDataFile(const std::string& path, std::vector<DataRecord>* records, std::string* error);

/// Reads the data files in order, appending their records; a file named
/// twice (a glob and a name) is read once, with a note.
bool ReadDataFiles(const std::vector<std::string>& dataFiles, std::vector<DataRecord>* records,
                   std::vector<std::string>* notes, std::string* error);

/// Where a record stands: "<data file>:<line>".
std::string RecordPlace(const DataRecord& record);

/// Adds `counts` to `sum` (of the same size), each count saturating at
/// 2^64 - 1.
void AddCounts(std::vector<std::uint64_t>* sum, const std::vector<std::uint64_t>& counts);

/// (sum over i of (i + 1) * count_i) mod 2^64.
std::uint64_t CountsCheck(const std::vector<std::uint64_t>& counts);

}  // namespace vrcov
