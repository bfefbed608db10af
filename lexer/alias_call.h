// A call of an alias macro, as the alias expander has recognised and read it:
// a typed token that names the construct the macro stands for and carries
// the argument texts.  The expander hands it to its client, the engine, which
// instruments it like that construct and returns the token for the call.
#pragma once

#include <string>
#include <vector>

namespace vrinst {

/// The constructs a call can stand for.  "...WithBrace" and "...WithColon"
/// forms hold their brace or colon in the macro; the others are followed by
/// it in the source.  The brace and semicolon aliases stand for plain tokens
/// and never become a call.
enum class AliasConstruct {
  kFunctionWithBrace,
  kFunction,
  kFor,
  kWhile,
  kIf,
  kSwitchWithBrace,
  kSwitch,
  kCaseWithColon,
  kCase,
  kDefaultWithColon,
  kDefault,
  kCatchWithBrace,
  kCatch,
};

struct AliasCall {
  AliasConstruct construct = AliasConstruct::kIf;
  std::string name;                    // the macro name as written
  int line = 0;                        // lineNumber when the name had been read
  std::string indent;                  // lineIndent then
  std::vector<std::string> arguments;  // cut at top-level commas, untrimmed; none without a list
  std::vector<bool> marked;            // per argument: its parameter is "$$"
  /// What followed the name, as read: the blanks, the argument list as
  /// written, and what the source supplies after it (a function head's tail
  /// with the body's brace, or the blanks and the brace or colon).
  std::string callText;

  /// The argument at the last "$$" parameter, or empty.
  std::string MarkedArgument() const {
    for (std::size_t i = marked.size(); i-- > 0;) {
      if (marked[i]) return arguments[i];
    }
    return {};
  }
};

/// What the alias expander needs from the engine.
class AliasCallClient {
 public:
  virtual ~AliasCallClient() = default;
  /// Reads a function form's head tail: the text up to the body's '{' or to
  /// a token that shows a declaration; returns that token's code, its text in
  /// `stopText`.
  virtual int ReadFunctionHeadTail(std::string& out, std::string& stopText) = 0;
  /// Instruments `call`; `text` holds the name on entry and the whole text of
  /// the token on return.  Returns the token's code: 335 (verbatim text) or,
  /// for a case label, 331.
  virtual int InstrumentAliasCall(const AliasCall& call, std::string& text) = 0;
};

}  // namespace vrinst
