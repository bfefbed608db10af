// The look-ahead scope: the one place where capture mode is set and left and
// where the scanner's counters are saved and restored around a look-ahead.
#include "engine/engine.h"

namespace vrinst {

// The snapshot and the saved capture mode, held target and outer scope are taken before the body
// changes them, so scopes can nest and unwind in reverse order.
Lookahead::Lookahead(Engine& engine, const DispatchedToken* token, std::string* held)
    : engine_(engine),
      token_(token),
      start_(engine.scanner.TakeSnapshot()),
      savedCapture_(engine.scan.captureMode),
      savedHeld_(engine.state.heldDirectives),
      outer_(engine.state.lookahead) {
  // A held string switches capture off, even inside a capturing outer scope.
  engine.scan.captureMode = held == nullptr;
  if (held != nullptr) engine.state.heldDirectives = held;
  engine.state.lookahead = this;
}

Lookahead::Lookahead(Engine& engine, const DispatchedToken& token) : Lookahead(engine, &token, nullptr) {}

Lookahead::Lookahead(Engine& engine) : Lookahead(engine, nullptr, nullptr) {}

Lookahead::Lookahead(Engine& engine, std::string& held) : Lookahead(engine, nullptr, &held) {}

Lookahead::~Lookahead() {
  // Without Keep(), the text gathered so far is handed back to be read again, so text must contain
  // everything consumed.
  if (!kept_) {
    engine_.reader.RollBack(text);
    ScanSnapshot restored = start_;
    // The line count alone survives the rollback here.
    if (linesKept_) restored.lineNumber = engine_.scan.lineNumber;
    engine_.scanner.RestoreSnapshot(restored);
  }
  // Restored for kept scopes too.
  engine_.state.lookahead = outer_;
  engine_.state.heldDirectives = savedHeld_;
  engine_.scan.captureMode = savedCapture_;
}

int Lookahead::ReadToken(std::string& tokenText) {
  std::string blanks;
  int code = engine_.reader.SkipWhiteSpace(blanks, tokenText);
  Check(code);
  text += blanks;
  text += tokenText;
  return code;
}

// Dereferences token_, so the scope must have been built with a token; ReadToken() has the same
// precondition.
void Lookahead::Check(int code) const { engine_.CheckLookahead(code, token_->line, token_->text); }

// Uses the line noted with each directive, since scanning has moved on; clearing the list keeps a
// second call from tracking an #if twice.
void Lookahead::TrackDirectives() {
  for (const NotedDirective& directive : directives_) engine_.TrackDirective(directive.code, directive.line);
  directives_.clear();
}

}  // namespace vrinst
