/*
 * Adds up the records of several data files and writes the result as one data file, under a lock
 * on a file beside it. MergeData reads and sums, DataFileText renders the sums, and DataFileLock
 * keeps the lock from Take until its destructor. The caller takes the lock before reading, since
 * the output may also be an input.
 */
#include "report/merge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <tuple>

namespace vrcov {

namespace {

// Keeps a field free of the tabs and line ends that separate fields and records. The backslash is
// doubled so that a real tab (`\t`) and a backslash followed by t (`\\t`) stay distinct.
std::string EscapeField(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace

bool MergeData(const std::vector<std::string>& dataFiles, std::vector<DataRecord>* merged,
               std::vector<std::string>* notes, std::string* error) {
  std::vector<DataRecord> records;
  if (!ReadDataFiles(dataFiles, &records, notes, error)) return false;
  // The first record of each identity and mode, for the count check.
  std::map<std::pair<std::string, std::string>, const DataRecord*> firstOf;
  // Holds indexes, not pointers, because push_back may move the elements of `merged`. `firstOf`
  // can point into `records`, which no longer changes.
  std::map<std::tuple<std::string, std::string, std::string>, std::size_t> indexOf;
  for (const DataRecord& record : records) {
    auto [first, isNew] = firstOf.emplace(std::make_pair(record.identity, record.mode), &record);
    // Compared across map paths and before any adding, so AddCounts gets two lists of equal
    // length. On failure `merged` may already hold some records.
    if (!isNew && first->second->counts.size() != record.counts.size()) {
      *error = RecordPlace(record) + ": identity " + record.identity + " has " + std::to_string(record.counts.size()) +
               " counts here but " + std::to_string(first->second->counts.size()) + " in " + RecordPlace(*first->second);
      return false;
    }
    auto [at, added] = indexOf.emplace(std::make_tuple(record.identity, record.mode, record.mapPath), merged->size());
    if (added) {
      merged->push_back(record);
      continue;
    }
    AddCounts(&(*merged)[at->second].counts, record.counts);
  }
  return true;
}

void DataFileText(const std::vector<DataRecord>& records, ReportText& out) {
  out += "vrcov-data\t1\n";
  for (const DataRecord& record : records) {
    out += "record\t" + record.identity + "\t" + record.mode + "\t" + std::to_string(record.counts.size()) + "\t" +
           EscapeField(record.mapPath) + "\n";
    std::string line;
    for (std::size_t i = 0; i < record.counts.size(); ++i) {
      line += (i % 16 == 0 ? "" : " ") + std::to_string(record.counts[i]);
      // Ends a line after 16 counts and after the last: 20 counts make lines of 16 and 4, and a
      // record without counts has none.
      if (i % 16 == 15 || i + 1 == record.counts.size()) {
        out += line + "\n";
        line.clear();
      }
    }
    out += "end\t" + std::to_string(CountsCheck(record.counts)) + "\n";
  }
}

DataFileLock::~DataFileLock() {
  // Closing any descriptor of the lock file in this process drops a POSIX record lock, so nothing
  // else here may open and close it meanwhile.
  if (fd_ >= 0) close(fd_);  // releases the lock
}

bool DataFileLock::Take(const std::string& dataFile, std::string* error) {
  std::string path = dataFile + ".lock";
  // As the writers open it: never through a link, never waiting on a FIFO.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    *error = path + ": cannot open the data file's lock: " + std::strerror(errno);
    return false;
  }
  struct stat info;
  // The non-blocking open can succeed on a FIFO or device; this refuses it. The descriptor stays
  // in `fd_` for the destructor to close, as after any later failure.
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = path + ": cannot take the data file's lock: it is not a regular file";
    return false;
  }
  // Zeroed start and length mean from the first byte to the end, however long the file gets.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  while (fcntl(fd_, F_SETLKW, &lock) != 0) {
    // A signal interrupted the wait, which is no failure: wait again.
    if (errno == EINTR) continue;
    *error = path + ": cannot take the data file's lock: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace vrcov
