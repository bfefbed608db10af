// vrcov --merge-to OUT DATAFILE...: one data file from many (the shards of
// a CI job), holding the counts the report would add up from them.
#pragma once

#include <string>
#include <vector>

#include "report/data_file.h"
#include "report/report_files.h"

namespace vrcov {

/// Reads the data files and adds up the records of one identity, mode and
/// map path, in the order first met (counts stop at 2^64 - 1); a file
/// named twice is read once (with a note).  Refuses what the report
/// refuses: a file that is no data file, and records of one identity and
/// mode with different numbers of counts.
bool MergeData(const std::vector<std::string>& dataFiles, std::vector<DataRecord>* merged,
               std::vector<std::string>* notes, std::string* error);

/// The data file of the records, in the data file grammar.
void DataFileText(const std::vector<DataRecord>& records, ReportText& out);

}  // namespace vrcov

namespace vrcov {

/// The lock the writers of a data file take (an exclusive record lock on
/// the whole of `<data>.lock`), held for the lifetime of the object, so
/// that no program adds counts to `<data>` while it is replaced.
class DataFileLock {
 public:
  DataFileLock() = default;
  DataFileLock(const DataFileLock&) = delete;
  DataFileLock& operator=(const DataFileLock&) = delete;
  ~DataFileLock();
  /// Waits for the lock; false with the reason in `error`.
  bool Take(const std::string& dataFile, std::string* error);

 private:
  int fd_ = -1;
};

}  // namespace vrcov
