#include "lexer/scanner.h"

namespace vrinst {

Scanner::Scanner(int language) : language_(language) {}
void Scanner::SetInput(InputSource* input) { input_ = input; }
int Scanner::ScanToken() { return 0; }
const std::string& Scanner::Text() const { return text_; }
int Scanner::ReadChar() { return -1; }
void Scanner::PushBackChar(int) {}
void Scanner::PushBackText(std::string_view) {}
void Scanner::CountNewlines(std::string_view) {}
void Scanner::SetBlankText(std::string_view) {}
void Scanner::CaptureIndent() {}
void Scanner::CaptureIndent(std::string_view) {}
int Scanner::Peek(std::size_t) { return -1; }
void Scanner::Advance(std::size_t) {}
bool Scanner::Refill() { return false; }

}  // namespace vrinst
