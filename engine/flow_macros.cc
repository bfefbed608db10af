// The macros that change the paths of their callers (see flow_macros.h).
#include "engine/flow_macros.h"

namespace vrinst {

namespace {

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// The blanks of a directive line: spaces, tabs, and a backslash that joins
// the next line with its line break.
std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r' || c == '\n' || c == '\\') {
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      std::size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 2;
    } else {
      break;
    }
  }
  return i;
}

std::size_t NameEnd(std::string_view text, std::size_t i) {
  while (i < text.size() && IsNameChar(text[i])) ++i;
  return i;
}

// The words of the body (its parameter list included, which holds none of
// them), past literals and comments.  A break or continue in a body that
// holds a loop or a switch of its own is taken for one of that statement.
int BodyFlow(std::string_view body, const std::unordered_map<std::string, int>& known) {
  int flow = 0;
  bool breakSeen = false;
  bool continueSeen = false;
  bool ownStatement = false;
  std::size_t i = 0;
  while (i < body.size()) {
    char c = body[i];
    if (c == '"' || c == '\'') {
      for (++i; i < body.size() && body[i] != c && body[i] != '\n'; ++i)
        if (body[i] == '\\') ++i;
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < body.size() && body[i + 1] == '/') break;
    if (c == '/' && i + 1 < body.size() && body[i + 1] == '*') {
      std::size_t end = body.find("*/", i + 2);
      i = end == std::string_view::npos ? body.size() : end + 2;
      continue;
    }
    if (!IsNameStart(c)) {
      ++i;
      continue;
    }
    if (i > 0 && IsNameChar(body[i - 1])) {  // the rest of a number's suffix, 0x1f
      i = NameEnd(body, i);
      continue;
    }
    std::size_t end = NameEnd(body, i);
    std::string_view word = body.substr(i, end - i);
    if (word == "return") {
      flow |= FlowMacros::kLeaves;
    } else if (word == "goto") {
      flow |= FlowMacros::kJumps;
    } else if (word == "break") {
      breakSeen = true;
    } else if (word == "continue") {
      continueSeen = true;
    } else if (word == "case") {
      flow |= FlowMacros::kLabels;
    } else if (word == "default") {
      std::size_t next = SkipBlanks(body, end);
      if (next < body.size() && body[next] == ':') flow |= FlowMacros::kLabels;
    } else if (word == "for" || word == "while" || word == "do" || word == "switch") {
      ownStatement = true;
    } else if (!known.empty()) {
      auto found = known.find(std::string(word));
      if (found != known.end()) flow |= found->second;
    }
    i = end;
  }
  if (breakSeen && !ownStatement) flow |= FlowMacros::kJumps;
  if (continueSeen && !ownStatement) flow |= FlowMacros::kLeaves;
  return flow;
}

}  // namespace

void FlowMacros::NoteDirective(std::string_view text) {
  std::size_t i = SkipBlanks(text, 0);
  if (i < text.size() && text[i] == '#') i = SkipBlanks(text, i + 1);
  std::size_t end = NameEnd(text, i);
  std::string_view keyword = text.substr(i, end - i);
  if (keyword != "define" && keyword != "undef") return;
  i = SkipBlanks(text, end);
  if (i >= text.size() || !IsNameStart(text[i])) return;
  end = NameEnd(text, i);
  std::string name(text.substr(i, end - i));
  if (keyword == "undef") {
    macros_.erase(name);
    return;
  }
  // An object-like macro too: the file can hold no other entity of its name.
  int flow = FlowOfBody(text.substr(end));
  if (flow != 0) {
    macros_[name] = flow;
  } else {
    macros_.erase(name);
  }
}

int FlowMacros::FlowOfBody(std::string_view body) const { return BodyFlow(body, macros_); }

}  // namespace vrinst
