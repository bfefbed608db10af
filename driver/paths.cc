#include "driver/paths.h"

namespace vrinst {

void SplitPath(const std::string&, std::string&, std::string&) {}
std::optional<std::size_t> ExtensionPosition(const std::string&) { return std::nullopt; }
void AppendSeparator(std::string&) {}
bool IsReadable(const std::string&) { return false; }
bool MakeDirectories(const std::string&) { return false; }

}  // namespace vrinst
