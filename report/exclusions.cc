#include "report/exclusions.h"

namespace vrcov {

std::set<int> ExcludedLines(const std::vector<std::string>& lines, std::vector<std::string>* warnings) {
  struct Family {
    const char* lineMarker;
    const char* start;
    const char* stop;
    int openedAt = 0;  // the line of the open START, 0 when none
  };
  Family families[] = {{"LCOV_EXCL_LINE", "LCOV_EXCL_START", "LCOV_EXCL_STOP"},
                       {"GCOVR_EXCL_LINE", "GCOVR_EXCL_START", "GCOVR_EXCL_STOP"}};
  std::set<int> excluded;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int number = static_cast<int>(i + 1);
    const std::string& text = lines[i];
    for (Family& family : families) {
      bool inRegion = family.openedAt > 0;
      if (text.find(family.start) != std::string::npos) {
        if (inRegion)
          warnings->push_back(std::to_string(number) + ": " + family.start + " inside the region opened on line " +
                              std::to_string(family.openedAt) + ", ignored");
        else
          family.openedAt = number;
      }
      if (text.find(family.stop) != std::string::npos) {
        if (family.openedAt > 0) {
          excluded.insert(number);
          family.openedAt = 0;
          inRegion = false;
        } else {
          warnings->push_back(std::to_string(number) + ": " + family.stop + " without " + family.start + ", ignored");
        }
      }
      if (family.openedAt > 0 || inRegion || text.find(family.lineMarker) != std::string::npos) excluded.insert(number);
    }
  }
  for (Family& family : families)
    if (family.openedAt > 0) {
      warnings->push_back(std::to_string(family.openedAt) + ": " + family.start + " without " + family.stop +
                          ": excluded to the end of the file");
      for (int n = family.openedAt; n <= static_cast<int>(lines.size()); ++n) excluded.insert(n);
    }
  return excluded;
}

}  // namespace vrcov
