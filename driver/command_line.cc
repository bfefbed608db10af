#include "driver/command_line.h"

namespace vrinst {

bool ParseCommandLine(int, char**, RunOptions&, Diagnostics&) { return false; }
bool ResolveSideFiles(RunOptions&, Diagnostics&) { return false; }
int NextArgument(const std::string&, int, std::string& token) {
  token.clear();
  return -1;
}
void StripQuotes(std::string&) {}
void PrintUsage(const char*) {}
void PrintVersionBanner() {}

}  // namespace vrinst
