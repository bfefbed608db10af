#include "alias/alias_table.h"

namespace vrinst {

CTableOfCorrespondence::CTableOfCorrespondence(const std::string& fileName) : fileName_(fileName) {}
const AliasEntry* CTableOfCorrespondence::FindAlias(const std::string& name) const {
  auto it = aliases_.find(name);
  return it == aliases_.end() ? nullptr : &it->second;
}
void CTableOfCorrespondence::LoadAliasFile() {}
bool CTableOfCorrespondence::ParseAliasLine(const std::string&) { return false; }
std::unique_ptr<CTableOfCorrespondence> GetAliasTable(const std::string& fileName) {
  return std::make_unique<CTableOfCorrespondence>(fileName);
}
std::vector<std::string> SplitFields(const std::string&, const std::string&) { return {}; }
int KeywordCode(const std::string&) { return -1; }

}  // namespace vrinst
