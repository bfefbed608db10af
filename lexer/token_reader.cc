#include "lexer/token_reader.h"

namespace vrinst {

int TokenReader::NextToken(std::string& text) {
  int code = scanner_.ScanToken();
  text = scanner_.Text();
  return code;
}
void TokenReader::RollBack(std::string_view text) { scanner_.PushBackText(text); }
int TokenReader::SkipWhiteSpace(std::string&, std::string&) { return 0; }
int TokenReader::ReadUntilToken(std::string&, int, std::string&) { return 0; }
bool TokenReader::ReadParenGroup(std::string&, std::vector<std::string>&) { return false; }
bool TokenReader::SplitArguments(const std::vector<std::string>&, std::vector<std::string>&) { return false; }
bool TokenReader::ReadConstructorCall(std::string&) { return false; }

}  // namespace vrinst
