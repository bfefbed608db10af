/*
 * Scans a source line by line for marker texts and collects the numbers of the lines they exclude.
 * Four marker families run side by side, each with its own open region, and they feed two sets:
 * one for whole lines, one for decision outcomes. A region of one family is not closed by the STOP
 * of another.
 */
#include "report/exclusions.h"

namespace vrcov {

Exclusions FindExclusions(const std::vector<std::string>& lines, std::vector<std::string>* warnings) {
  Exclusions exclusions;
  struct Family {
    const char* lineMarker;
    const char* start;
    const char* stop;
    std::set<int>* excluded;
    int openedAt = 0;  // the line of the open START, 0 when none
  };
  Family families[] = {
      {"LCOV_EXCL_LINE", "LCOV_EXCL_START", "LCOV_EXCL_STOP", &exclusions.lines},
      {"GCOVR_EXCL_LINE", "GCOVR_EXCL_START", "GCOVR_EXCL_STOP", &exclusions.lines},
      {"LCOV_EXCL_BR_LINE", "LCOV_EXCL_BR_START", "LCOV_EXCL_BR_STOP", &exclusions.decisionLines},
      {"GCOVR_EXCL_BR_LINE", "GCOVR_EXCL_BR_START", "GCOVR_EXCL_BR_STOP", &exclusions.decisionLines},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int number = static_cast<int>(i + 1);
    const std::string& text = lines[i];
    for (Family& family : families) {
      // Taken before START and STOP are handled, so a line inside a region counts even when it
      // closes that region.
      bool marked = text.find(family.lineMarker) != std::string::npos || family.openedAt > 0;
      // START is handled before STOP wherever they stand in the text, so a line with both, outside
      // a region, excludes just itself.
      if (text.find(family.start) != std::string::npos) {
        if (family.openedAt > 0)
          warnings->push_back(std::to_string(number) + ": " + family.start + " inside the region opened on line " +
                              std::to_string(family.openedAt) + ", ignored");
        else
          family.openedAt = number;
        marked = true;
      }
      if (text.find(family.stop) != std::string::npos) {
        if (family.openedAt > 0) {
          family.openedAt = 0;
          marked = true;
        } else {
          warnings->push_back(std::to_string(number) + ": " + family.stop + " without " + family.start + ", ignored");
        }
      }
      if (marked) family.excluded->insert(number);
    }
  }
  // These warnings follow those of the scan, so the list is not sorted by line.
  for (Family& family : families)
    if (family.openedAt > 0) {
      warnings->push_back(std::to_string(family.openedAt) + ": " + family.start + " without " + family.stop +
                          ": excluded to the end of the file");
      for (int n = family.openedAt; n <= static_cast<int>(lines.size()); ++n) family.excluded->insert(n);
    }
  return exclusions;
}

}  // namespace vrcov
