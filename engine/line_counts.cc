// The count of each statement line, from the paths the constructs open and
// join (see line_counts.h).
#include "engine/line_counts.h"

#include <charconv>

#include "lexer/token_codes.h"

namespace vrinst {

namespace {

// More parts than this and a sum is given a name of its own.
constexpr std::size_t kLongSum = 6;

bool Countable(const LineCounts::Sum& sum) {
  for (const LineCounts::Term& term : sum)
    if (term.kind == 'x') return false;
  return true;
}

// A '{' after these opens a lambda's body (or a class's, an initializer
// list after a type name): its statements are counted apart.  After
// others ('=', '(', ',', return) it opens an initializer list.
bool OpensBody(int lastCode) {
  return lastCode == ')' || lastCode == ']' || lastCode == '>' || lastCode == TOKEN_IDENTIFIER ||
         lastCode == TOKEN_TYPE_WORD || lastCode == TOKEN_OPERATOR;
}

// The tokens that begin no statement even where one may begin.
bool BeginsStatement(int code) {
  switch (code) {
    case '{':
    case '}':
    case ';':
    case ')':
    case ']':
    case ',':
    case ':':
    case TOKEN_ELSE:
    case TOKEN_CASE:
    case TOKEN_DEFAULT:
    case TOKEN_ALIAS_CASE:
    case TOKEN_CATCH:
    case TOKEN_FINALLY:
      return false;
    default:
      return true;
  }
}

}  // namespace

void LineCounts::Add(Sum& sum, const Sum& other, int coefficient) {
  for (const Term& term : other) {
    bool merged = false;
    for (std::size_t i = 0; i < sum.size(); ++i) {
      if (sum[i].kind != term.kind || sum[i].number != term.number) continue;
      sum[i].coefficient += term.coefficient * coefficient;
      if (sum[i].coefficient == 0) sum.erase(sum.begin() + static_cast<std::ptrdiff_t>(i));
      merged = true;
      break;
    }
    if (!merged) sum.push_back(Term{term.kind, term.number, term.coefficient * coefficient});
  }
}

LineCounts::Sum LineCounts::Unknown(FunctionPaths& f) { return Sum{Part('u', ++f.unknowns)}; }

void LineCounts::SetCurrent(FunctionPaths& f, Sum value) {
  if (value.size() > kLongSum && Countable(value)) {
    Sum named = Unknown(f);
    f.bindings.push_back(Binding{named[0], std::move(value)});
    value = std::move(named);
  }
  f.current = std::move(value);
}

void LineCounts::Bind(FunctionPaths& f, Term part, Sum value) {
  for (const Binding& binding : f.bindings)
    if (binding.part.kind == part.kind && binding.part.number == part.number) return;
  f.bindings.push_back(Binding{part, std::move(value)});
}

void LineCounts::Exact(FunctionPaths& f, const Sum& value, bool bind) {
  if (!f.tokenStartsStatement || f.conditional) return;
  if (f.statementRecord >= 0) f.lines[static_cast<std::size_t>(f.statementRecord)].value = value;
  if (bind && f.current.size() == 1 && f.current[0].coefficient == 1 && f.current[0].kind != 'x' &&
      f.current[0].kind != 'r') {
    Bind(f, f.current[0], value);
  }
}

LineCounts::Construct* LineCounts::Innermost(FunctionPaths& f, Construct::Kind kind) {
  for (std::size_t i = f.constructs.size(); i-- > 0;) {
    if (f.constructs[i].kind == kind) {
      f.constructs.resize(i + 1);
      return &f.constructs[i];
    }
    // A construct is never closed across the braces of a lambda or a
    // finally block.
    if (f.constructs[i].kind == Construct::kBraces) return nullptr;
  }
  return nullptr;
}

void LineCounts::Pop(FunctionPaths& f, const Construct* construct) {
  f.constructs.resize(static_cast<std::size_t>(construct - f.constructs.data()));
}

void LineCounts::Escape(FunctionPaths& f, const Sum& value) {
  for (std::size_t i = f.constructs.size(); i-- > 0;) {
    if (f.constructs[i].kind == Construct::kBraces) return;
    if (f.constructs[i].kind == Construct::kForeach) Add(f.constructs[i].escapes, value);
  }
}

void LineCounts::BeginFunction(int preprocessorDepth, bool namedTypesRunNothing) {
  FunctionPaths f;
  f.current = Sum{Part('d', 1)};
  f.preprocessorDepth = preprocessorDepth;
  f.namedTypesRunNothing = namedTypesRunNothing;
  functions_.push_back(std::move(f));
}

void LineCounts::AppendSum(std::string& out, const Sum& sum) {
  char digits[16];
  for (std::size_t i = 0; i < sum.size(); ++i) {
    const Term& term = sum[i];
    if (i > 0) out += ' ';
    if (term.coefficient < 0) out += '-';
    int times = term.coefficient < 0 ? -term.coefficient : term.coefficient;
    if (times != 1) {
      out.append(digits, std::to_chars(digits, digits + sizeof digits, times).ptr);
      out += '*';
    }
    out += term.kind;
    if (term.kind != 'x') out.append(digits, std::to_chars(digits, digits + sizeof digits, term.number).ptr);
  }
}

std::string LineCounts::EndFunction() {
  if (functions_.empty()) return std::string();
  std::string out;
  char digits[16];
  const FunctionPaths& f = functions_.back();
  for (const LineRecord& record : f.lines) {
    out += "line\t";
    out.append(digits, std::to_chars(digits, digits + sizeof digits, record.line).ptr);
    out += '\t';
    AppendSum(out, record.value);
    out += '\n';
  }
  for (const Binding& binding : f.bindings) {
    out += "bind\t";
    out += binding.part.kind;
    out.append(digits, std::to_chars(digits, digits + sizeof digits, binding.part.number).ptr);
    out += '\t';
    AppendSum(out, binding.value);
    out += '\n';
  }
  functions_.pop_back();
  return out;
}

void LineCounts::NoteToken(int code, int line, int parenDepth, int braceDepth, int preprocessorDepth) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  const bool start = f.statementStart;
  const bool afterLabelName = f.labelCandidate;
  const int labelRecord = f.statementRecord;
  const int lastCode = f.lastCode;
  f.lastCode = code;
  if (f.declarationRecord >= 0) FollowDeclaration(f, code, lastCode);
  f.statementStart = false;
  f.tokenStartsStatement = false;
  f.statementRecord = -1;
  f.labelCandidate = false;
  if (f.unreliableAbove >= -1 && static_cast<long>(f.constructs.size()) <= f.unreliableAbove) {
    // Past the constructs of the clauses: whatever path the compiled one
    // took, a new count begins.
    f.unreliableAbove = -2;
    f.current = Unknown(f);
  }
  f.conditional = preprocessorDepth > f.preprocessorDepth || f.unreliableAbove >= -1;

  switch (code) {
    case '{':
      if (start || (f.blockExpected && parenDepth == f.blockParenDepth)) {
        f.blockExpected = false;
        f.statementStart = true;
        return;
      }
      {
        // A lambda's body or an initializer list: its count is not the
        // statement's, and the statement goes on after it.
        Construct braces;
        braces.kind = Construct::kBraces;
        braces.instrumented = false;
        braces.depth = braceDepth;
        braces.before = f.current;
        f.constructs.push_back(std::move(braces));
        f.current = Unknown(f);
        f.statementStart = OpensBody(lastCode);
      }
      return;
    case ';':
      f.statementStart = true;
      return;
    case ':':
      if (afterLabelName) {
        // label:   reached by the jumps to it too
        f.current = Unknown(f);
        if (labelRecord >= 0) f.lines[static_cast<std::size_t>(labelRecord)].value = f.current;
        f.statementStart = true;
      }
      return;
    case TOKEN_ELSE:
    case TOKEN_DO:
      f.statementStart = true;
      return;
    case TOKEN_TRY:
      f.statementStart = true;
      f.blockExpected = true;
      f.blockParenDepth = parenDepth;
      return;
    default:
      break;
  }
  if (!start || !BeginsStatement(code)) return;
  f.tokenStartsStatement = true;
  f.labelCandidate = code == TOKEN_IDENTIFIER;
  if (!f.lines.empty() && f.lines.back().line == line) return;
  f.statementRecord = static_cast<int>(f.lines.size());
  f.lines.push_back(LineRecord{line, f.conditional ? Sum{Part('x', 0)} : f.current});
  if (code == TOKEN_TYPE_WORD || code == TOKEN_IDENTIFIER) {
    f.declarationRecord = f.statementRecord;
    f.declarationFirst = code;
    f.declarationSecond = 0;
    f.declarationTokens = 1;
  }
}

// int n;   char *p, *q;   unsigned long mask;   Foo *next;   (C, Java) Foo x;
// (An array's bound may be a variable's, whose allocation is code.)
void LineCounts::FollowDeclaration(FunctionPaths& f, int code, int lastCode) {
  const int record = f.declarationRecord;
  if (code != ';') {
    if (code == TOKEN_TYPE_WORD || code == TOKEN_IDENTIFIER || code == '*' || code == ',') {
      if (++f.declarationTokens == 2) f.declarationSecond = code;
    } else {
      f.declarationRecord = -1;
    }
    return;
  }
  f.declarationRecord = -1;
  if (f.declarationTokens < 2 || lastCode != TOKEN_IDENTIFIER) return;
  const bool declares = f.declarationFirst == TOKEN_TYPE_WORD
                            ? f.declarationSecond != ','
                            : f.declarationSecond == '*' ||
                                  (f.declarationSecond == TOKEN_IDENTIFIER && f.namedTypesRunNothing);
  if (declares && static_cast<std::size_t>(record) + 1 == f.lines.size()) f.lines.pop_back();
}

void LineCounts::NoteClosingBrace(int line, int braceDepth) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  f.braceLine = line;
  if (!f.constructs.empty() && f.constructs.back().kind == Construct::kBraces &&
      f.constructs.back().depth == braceDepth + 1) {
    Construct braces = std::move(f.constructs.back());
    f.constructs.pop_back();
    f.current = std::move(braces.before);
    // A finally block ends a statement; a lambda's body does not.
    f.statementStart = braces.instrumented;
    return;
  }
  f.statementStart = true;
}

void LineCounts::StatementFollows() {
  if (FunctionPaths* f = Current()) f->statementStart = true;
}

void LineCounts::If(int ddp) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Exact(f, Sum{Part('d', ddp), Part('d', ddp + 1)}, true);
  // What reached the if took one of its branches: a condition no probe
  // counts (one that declares a variable) still leaves the count after an
  // if whose branches both end normally.
  if (Countable(f.current) && !f.conditional) {
    Sum otherwise = f.current;
    Add(otherwise, Sum{Part('d', ddp)}, -1);
    Bind(f, Part('d', ddp + 1), std::move(otherwise));
  }
  Construct record;
  record.kind = Construct::kIf;
  record.ddp = ddp;
  f.constructs.push_back(std::move(record));
  f.current = Sum{Part('d', ddp)};
  f.statementStart = true;
}

void LineCounts::IfConstexpr() {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Construct record;
  record.kind = Construct::kIf;
  record.instrumented = false;
  f.constructs.push_back(std::move(record));
  f.current = Unknown(f);
  f.statementStart = true;
}

void LineCounts::Else() {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Construct* record = Innermost(f, Construct::kIf);
  if (record == nullptr) return;
  record->elseSeen = true;
  record->thenEnd = f.current;
  f.current = record->instrumented ? Sum{Part('d', record->ddp + 1)} : Unknown(f);
}

void LineCounts::CloseIf() {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Construct* record = Innermost(f, Construct::kIf);
  if (record == nullptr) return;
  Sum after;
  if (!record->instrumented || record->hidden) {
    after = Unknown(f);
  } else if (record->elseSeen) {
    after = record->thenEnd;
    Add(after, f.current);
  } else {
    after = f.current;
    Add(after, Part('d', record->ddp + 1));
  }
  Pop(f, record);
  SetCurrent(f, std::move(after));
}

void LineCounts::While(int ddp) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Exact(f, Sum{Part('d', ddp), Part('d', ddp + 1)}, false);
  Construct record;
  record.kind = Construct::kLoop;
  record.ddp = ddp;
  f.constructs.push_back(std::move(record));
  f.current = Sum{Part('d', ddp)};
  f.statementStart = true;
}

void LineCounts::For(int ddp, bool conditionOnHeadLine) {
  if (conditionOnHeadLine) {
    While(ddp);
    return;
  }
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  // The line keeps the count of the path that reached the loop.
  Construct record;
  record.kind = Construct::kLoop;
  record.ddp = ddp;
  f.constructs.push_back(std::move(record));
  f.current = Sum{Part('d', ddp)};
  f.statementStart = true;
}

void LineCounts::HeadRunsNothing() {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  if (f.tokenStartsStatement && f.statementRecord >= 0 &&
      static_cast<std::size_t>(f.statementRecord) + 1 == f.lines.size()) {
    f.lines.pop_back();
  }
  f.statementRecord = -1;
}

void LineCounts::Foreach(int ddp) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  // The head is run at each entry and again after each turn that goes on
  // to the next: known when the loop closes.
  Sum head = Unknown(f);
  Exact(f, head, false);
  Construct record;
  record.kind = Construct::kForeach;
  record.ddp = ddp;
  record.unknown = head[0].number;
  record.before = f.current;
  f.constructs.push_back(std::move(record));
  f.current = Sum{Part('d', ddp)};
  f.statementStart = true;
}

void LineCounts::CloseLoop() {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  // The innermost loop of either kind: the one pushed last.
  Construct* record = nullptr;
  for (std::size_t i = f.constructs.size(); i-- > 0;) {
    Construct::Kind kind = f.constructs[i].kind;
    if (kind == Construct::kBraces) break;
    if (kind == Construct::kLoop || kind == Construct::kForeach) {
      record = &f.constructs[i];
      break;
    }
  }
  if (record == nullptr) return;
  Sum after;
  if (record->hidden) {
    after = Unknown(f);
  } else if (record->kind == Construct::kForeach) {
    // Every entry leaves once: at its end, by a break, or by an escape.
    after = record->before;
    Add(after, record->escapes, -1);
    Sum head = record->before;
    Add(head, Part('d', record->ddp));
    Add(head, record->breaks, -1);
    Add(head, record->escapes, -1);
    Bind(f, Part('u', record->unknown), std::move(head));
  } else {
    after = Sum{Part('d', record->ddp + 1)};
    Add(after, record->breaks);
  }
  Pop(f, record);
  SetCurrent(f, std::move(after));
}

void LineCounts::Do() {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Construct record;
  record.kind = Construct::kDo;
  record.before = f.current;
  Sum body = f.current;
  Sum again = Unknown(f);
  record.unknown = again[0].number;
  Add(body, again);
  f.constructs.push_back(std::move(record));
  SetCurrent(f, std::move(body));
}

void LineCounts::DoWhile(int ddp) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Exact(f, Sum{Part('d', ddp), Part('d', ddp + 1)}, false);
  Construct* record = Innermost(f, Construct::kDo);
  if (record == nullptr) return;
  // The body is entered once from before and again at each true outcome.
  Bind(f, Part('u', record->unknown), Sum{Part('d', ddp)});
  Sum after{Part('d', ddp + 1)};
  Add(after, record->breaks);
  if (record->hidden) after = Unknown(f);
  Pop(f, record);
  SetCurrent(f, std::move(after));
}

void LineCounts::AliasCondition() {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  f.current = Unknown(f);
}

void LineCounts::Switch(bool instrumented) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Construct record;
  record.kind = Construct::kSwitch;
  record.instrumented = instrumented;
  if (instrumented) {
    Sum count = Unknown(f);
    record.unknown = count[0].number;
    record.before = f.current;
    Exact(f, count, true);
    f.current.clear();  // nothing before the first label is reached
  } else {
    f.current = Sum{Part('x', 0)};
  }
  f.constructs.push_back(std::move(record));
  f.statementStart = true;
}

void LineCounts::SwitchExpression() {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Construct record;
  record.kind = Construct::kSwitch;
  record.expression = true;
  record.before = f.current;
  f.current.clear();  // nothing before the first label is reached
  f.constructs.push_back(std::move(record));
  f.statementStart = true;  // its '{' opens no lambda's braces
}

void LineCounts::CaseGroup(int ddp) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Construct* record = Innermost(f, Construct::kSwitch);
  if (record == nullptr || !record->instrumented) return;
  // The group's counter counts what falls into it from the group before.
  Add(record->value, Part('d', ddp));
  Add(record->value, f.current, -1);
  f.current = Sum{Part('d', ddp)};
  f.statementStart = true;
}

void LineCounts::DefaultGroup(int ddp) { CaseGroup(ddp); }

void LineCounts::ImplicitDefault(int ddp, bool breakBefore) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Construct* record = Innermost(f, Construct::kSwitch);
  if (record == nullptr || !record->instrumented) return;
  if (breakBefore) {
    Add(record->breaks, f.current);
    f.current.clear();
  }
  CaseGroup(ddp);
}

void LineCounts::DefaultInBlock(int ddp) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Construct* record = Innermost(f, Construct::kSwitch);
  if (record == nullptr || !record->instrumented) return;
  Add(record->value, Part('d', ddp));
  Add(record->breaks, Part('d', ddp));
}

void LineCounts::CloseSwitch() {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Construct* record = Innermost(f, Construct::kSwitch);
  if (record == nullptr) return;
  Sum after;
  if (record->expression) {
    after = record->before;
  } else if (record->instrumented) {
    // With groups the source does not show, the switch ran as often as it
    // was reached (unknown when its count gave what reached it).
    Bind(f, Part('u', record->unknown), record->hiddenLabels ? record->before : record->value);
    after = f.current;
    Add(after, record->breaks);
    if (record->hidden) after = Unknown(f);
  } else {
    after = Unknown(f);
  }
  Pop(f, record);
  SetCurrent(f, std::move(after));
}

void LineCounts::Break() {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  for (std::size_t i = f.constructs.size(); i-- > 0;) {
    Construct& record = f.constructs[i];
    if (record.kind == Construct::kBraces) break;
    if (record.kind == Construct::kLoop || record.kind == Construct::kDo || record.kind == Construct::kSwitch ||
        record.kind == Construct::kForeach) {
      Add(record.breaks, f.current);
      break;
    }
  }
  f.current.clear();
}

void LineCounts::Continue() {
  if (FunctionPaths* f = Current()) f->current.clear();
}

void LineCounts::Return() {
  // The returns of a lambda in a local class count for the function too.
  if (!functions_.empty() && !active_) ++functions_.back().returns;
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Sum count{Part('r', ++f.returns)};
  Exact(f, count, true);
  Escape(f, count);
  f.current.clear();
}

void LineCounts::Jump() {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  if (!f.tokenStartsStatement) return;  // throw inside an expression
  Escape(f, f.current);
  f.current.clear();
}

void LineCounts::Try() {
  FunctionPaths* f = Current();
  if (f == nullptr) return;
  Construct record;
  record.kind = Construct::kTry;
  record.entries = f->current;
  f->constructs.push_back(std::move(record));
  f->triedBeforeKnown = false;
}

void LineCounts::Catch(int ddp, int line) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Construct* record = Innermost(f, Construct::kTry);
  if (record != nullptr) {
    if (!record->inCatch) {
      record->tryEnd = f.current;
      record->inCatch = true;
    } else {
      Add(record->handlersEnd, f.current);
    }
    Add(record->caught, Part('d', ddp));
    Construct::Handler handler{line, ddp, {}};
    // The '}' that ends the handler before is a part of this line.
    if (record->handlers.size() > 0 && f.braceLine == line) handler.before = f.current;
    record->handlers.push_back(std::move(handler));
  }
  f.current = Sum{Part('d', ddp)};
  f.statementStart = true;
}

void LineCounts::CloseTry() {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  Construct* record = Innermost(f, Construct::kTry);
  if (record == nullptr || !record->inCatch) return;
  // What reached the end of the try block, less the exceptions the
  // handlers took from it, and what left the handlers at their end.
  // The line of a handler is run by every exception tested against it: the
  // ones it takes and the ones the handlers after it take.
  Sum tested;
  for (std::size_t i = record->handlers.size(); i-- > 0;) {
    const Construct::Handler& handler = record->handlers[i];
    Add(tested, Part('d', handler.ddp));
    Sum value = tested;
    Add(value, handler.before);
    if (!f.conditional) f.lines.push_back(LineRecord{handler.line, std::move(value)});
  }
  Sum after = record->tryEnd;
  Add(after, record->caught, -1);
  Add(after, record->handlersEnd);
  Add(after, f.current);
  if (record->hidden) after = Unknown(f);
  f.triedBefore = record->entries;
  f.triedBeforeKnown = true;
  Pop(f, record);
  SetCurrent(f, std::move(after));
}

void LineCounts::Finally(int braceDepth) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  // Run once for each time the try was reached, however it was left: at
  // its end, through a handler, by a jump or an exception.
  Sum entries;
  bool known = false;
  if (!f.constructs.empty() && f.constructs.back().kind == Construct::kTry && !f.constructs.back().inCatch) {
    entries = f.constructs.back().entries;  // a try without handlers
    f.constructs.pop_back();
    known = true;
  } else if (f.triedBeforeKnown) {
    entries = f.triedBefore;
    known = true;
  }
  f.triedBeforeKnown = false;
  Construct braces;
  braces.kind = Construct::kBraces;
  braces.depth = braceDepth;
  braces.before = f.current;
  f.constructs.push_back(std::move(braces));
  f.current = known ? entries : Unknown(f);
  f.statementStart = true;
}

void LineCounts::HiddenFlow(bool jumps, bool labels, int line) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  if (labels && !f.lines.empty() && f.lines.back().line == line) f.lines.back().value = Sum{Part('x', 0)};
  for (std::size_t i = f.constructs.size(); i-- > 0;) {
    Construct& record = f.constructs[i];
    if (record.kind == Construct::kBraces) break;
    if (jumps) record.hidden = true;
    if (labels && record.kind == Construct::kSwitch) {
      record.hiddenLabels = true;
      labels = false;  // the innermost switch's
    }
  }
  f.current = Unknown(f);
}

void LineCounts::ConditionalDirective(bool opens, bool closes) {
  FunctionPaths* paths = Current();
  if (paths == nullptr) return;
  FunctionPaths& f = *paths;
  // A clause that leaves a construct open (an if whose brace each clause
  // opens, a guard whose statement follows the #endif) makes the paths in
  // that construct the engine's guess; so does a clause that closes one
  // when another clause follows, which then starts from other constructs
  // than it did, for the construct around.  (The last clause may close
  // what it continues:  } #ifdef X else if (b) { ... } #endif.)
  if (opens) {
    f.clauseConstructs.push_back(f.constructs.size());
  } else if (!f.clauseConstructs.empty()) {
    const long atIf = static_cast<long>(f.clauseConstructs.back());
    const long now = static_cast<long>(f.constructs.size());
    long above = now > atIf ? atIf : !closes && now < atIf ? now - 1 : -2;
    if (above >= -1 && (f.unreliableAbove < -1 || above < f.unreliableAbove)) f.unreliableAbove = above;
    if (closes) f.clauseConstructs.pop_back();
  }
  f.current = Unknown(f);
}

}  // namespace vrinst
