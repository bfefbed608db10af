#include "ignore/ignore_code.h"

namespace vrinst {

CIgnoreCode::CIgnoreCode(const std::string&, Diagnostics&) {}
const std::vector<IgnoreRule>* CIgnoreCode::RulesFor(const std::string& identifier) const {
  auto it = rules_.find(identifier);
  return it == rules_.end() ? nullptr : &it->second;
}
bool CIgnoreCode::ParseLine(const std::string&) { return false; }
std::unique_ptr<CIgnoreCode> GetIgnoreCode(const std::string& fileName, Diagnostics& diagnostics) {
  return std::make_unique<CIgnoreCode>(fileName, diagnostics);
}

}  // namespace vrinst
