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

/// (sum over i of (i + 1) * count_i) mod 2^64.
std::uint64_t CountsCheck(const std::vector<std::uint64_t>& counts);

}  // namespace vrcov
