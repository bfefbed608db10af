// The count of every statement line of a function, as a sum over the probes
// of that function: the line of a statement lies in the decision-to-decision
// path that is open where the statement begins, and that path's count is
// what entered it (the entry, a branch, a case group, a handler) added up
// over the ways it was reached.  The engine tells the record where
// statements begin and which constructs open and close; at the function's
// end the record gives its lines, and the bindings that fill in the counts
// no probe gives directly, as one text for the probe file (FunctionLines).
//
// A sum names its parts by the numbers the probes were called with: "d<n>"
// the outcome of DDP number n of the function (d1 its entry), "r<k>" its
// k-th return, "u<k>" an unknown count, which a binding may give: the first
// if, switch or return reached on a path whose count is unknown counts that
// path.  "x" is a count that cannot be known (code between conditional
// directives, an uninstrumented switch).
//
// Memory: what one function holds (its lines and its open constructs);
// a function nested in another (a local class's method) keeps its own.
#pragma once

#include <string>
#include <vector>

namespace vrinst {

class LineCounts {
 public:
  /// One part of a sum.
  struct Term {
    char kind = 'd';   // 'd', 'r', 'u' or 'x'
    int number = 0;
    int coefficient = 1;
  };
  using Sum = std::vector<Term>;

  /// A function body opens: its lines are counted from its entry.
  /// `preprocessorDepth` is the number of open conditional blocks;
  /// `namedTypesRunNothing`: a declaration of a named type without an
  /// initializer (Foo x;) runs no code (C, Java; not C++, where a
  /// constructor may run).
  void BeginFunction(int preprocessorDepth, bool namedTypesRunNothing);
  /// The function's records, one a line: "line<TAB><line><TAB><terms>" and
  /// "bind<TAB><part><TAB><terms>", the terms separated by blanks; the
  /// function's state goes.  Empty when no function is open.
  std::string EndFunction();
  bool Open() const { return !functions_.empty(); }
  /// Whether the engine is in the body of the innermost open function (not
  /// in a class of it); the calls below do nothing while it is not.
  void SetActive(bool active) { active_ = active; }

  /// A token of the current function's body, before the engine acts on it
  /// (not for blanks and directive lines).  `preprocessorDepth` as above.
  void NoteToken(int code, int line, int parenDepth, int braceDepth, int preprocessorDepth);
  /// After the engine has acted on a '}' at `line` (`braceDepth` the depth
  /// after it).
  void NoteClosingBrace(int line, int braceDepth);
  /// The next token begins a statement (after a label, a head, a handler).
  void StatementFollows();

  // Constructs, as the engine recognises them.
  void If(int ddp);
  void IfConstexpr();
  void Else();
  void CloseIf();
  void While(int ddp);
  /// `conditionOnHeadLine`: the condition begins on the line of the `for`;
  /// when it begins on a later line, the head's line holds what runs once
  /// at each entry (the init-statement) and counts the entries.
  void For(int ddp, bool conditionOnHeadLine);
  /// The loop whose head was just read evaluates nothing (for (;;),
  /// while (1)): like a `do`, its line is no statement line.
  void HeadRunsNothing();
  void Foreach(int ddp);
  void CloseLoop();
  void Do();
  void DoWhile(int ddp);
  /// A condition of an alias call: its branches are not known.
  void AliasCondition();
  void Switch(bool instrumented);
  /// A switch expression (Java): its groups count the lines inside it, and
  /// the path it stands on goes on after it.
  void SwitchExpression();
  void CaseGroup(int ddp);
  void DefaultGroup(int ddp);
  /// The default the copy adds at the end of a switch; `breakBefore`: the
  /// copy ends the last group with a break in front of it.
  void ImplicitDefault(int ddp, bool breakBefore);
  /// The default the copy adds in a block that only the jump enters.
  void DefaultInBlock(int ddp);
  void CloseSwitch();
  void Break();
  void Continue();
  void Return();
  /// goto, and throw at the start of a statement.
  void Jump();
  void Try();
  /// A handler of the innermost try, at `line`.
  void Catch(int ddp, int line);
  void CloseTry();
  /// A finally block, whose '{' has been read: `braceDepth` inside it.
  void Finally(int braceDepth);
  /// A call of a macro whose expansion leaves the path (FlowMacros): what
  /// follows it on its path has a new count; with `jumps` (a break or goto)
  /// the constructs around it lose the count of what leaves them; with
  /// `labels` (case labels) its line has no count, and nor has the switch
  /// around it but for what reached it.
  void HiddenFlow(bool jumps, bool labels, int line);
  /// A conditional directive inside the function: `opens` for #if, #ifdef
  /// and #ifndef, `closes` for #endif (neither for #else and #elif).
  void ConditionalDirective(bool opens, bool closes);

 private:
  struct Construct {
    enum Kind { kIf, kLoop, kForeach, kDo, kSwitch, kTry, kBraces } kind = kIf;
    int ddp = 0;
    bool instrumented = true;  // kBraces: a finally block (it ends a statement), not a lambda's
    bool elseSeen = false;
    bool inCatch = false;
    bool hidden = false;        // a macro's jump leaves it: what follows it has a new count
    bool hiddenLabels = false;  // kSwitch: a macro holds case labels of it
    int unknown = 0;    // kDo: its true count; kSwitch: its count
    int depth = -1;     // kBraces: the brace depth inside
    Sum before;         // kForeach, kDo, kBraces, kSwitch: what reached it
    bool expression = false;  // kSwitch: a switch expression
    Sum thenEnd;        // kIf
    Sum breaks;         // loops and switches
    Sum escapes;        // kForeach: what leaves it other than by its end or a break
    Sum value;          // kSwitch: its count (groups less what fell into them)
    Sum tryEnd;         // kTry
    Sum entries;        // kTry: what reached the try
    Sum handlersEnd;    // kTry
    Sum caught;         // kTry
    struct Handler {
      int line = 0;
      int ddp = 0;
      Sum before;  // the end of the handler before it, when its '}' stands on the line
    };
    std::vector<Handler> handlers;  // kTry
  };
  struct LineRecord {
    int line = 0;
    Sum value;
  };
  struct Binding {
    Term part;
    Sum value;
  };
  struct FunctionPaths {
    Sum current;
    std::vector<Construct> constructs;
    std::vector<LineRecord> lines;
    std::vector<Binding> bindings;
    int preprocessorDepth = 0;
    int returns = 0;
    int unknowns = 0;
    int lastCode = 0;
    bool statementStart = true;
    bool tokenStartsStatement = false;  // the token being handled began a statement
    int statementRecord = -1;           // the record that token made, or -1
    bool labelCandidate = false;        // that token was a name at a statement's start
    // A declaration without initializer runs no code, and its line is no
    // statement line: while the statement that made this record (-1: none)
    // may be one, its first two tokens and how many it has.
    int declarationRecord = -1;
    int declarationFirst = 0;
    int declarationSecond = 0;
    int declarationTokens = 0;
    bool namedTypesRunNothing = false;
    bool conditional = false;           // that token stands between conditional directives
    Sum triedBefore;                    // what reached the try whose handlers just closed
    bool triedBeforeKnown = false;
    std::vector<std::size_t> clauseConstructs;  // per open conditional block: the constructs open at its #if
    // While a clause's construct is open (see ConditionalDirective), no line
    // is counted: open while more constructs than this are open (-2: none).
    long unreliableAbove = -2;
    int braceLine = 0;                  // the line of the last '}'
    bool blockExpected = false;         // a try's '(' ... ')' comes before its block
    int blockParenDepth = 0;
  };

  FunctionPaths* Current() { return active_ && !functions_.empty() ? &functions_.back() : nullptr; }
  static Term Part(char kind, int number) { return Term{kind, number, 1}; }
  static void Add(Sum& sum, const Sum& other, int coefficient = 1);
  static void Add(Sum& sum, Term term) { Add(sum, Sum{term}); }
  Sum Unknown(FunctionPaths& f);
  /// Long sums become one unknown, bound to them: every line after a switch
  /// of many groups would otherwise repeat them.
  void SetCurrent(FunctionPaths& f, Sum value);
  void Bind(FunctionPaths& f, Term part, Sum value);
  /// The statement that began at this token is counted by `value`; with
  /// `bind`, the path it stands on is too (if, switch, return).
  void Exact(FunctionPaths& f, const Sum& value, bool bind);
  /// The innermost construct of `kind` (discarding those above it, which
  /// the engine has given up); null when none is open.
  Construct* Innermost(FunctionPaths& f, Construct::Kind kind);
  void Pop(FunctionPaths& f, const Construct* construct);
  /// Adds the current path to the escapes of the for-each loops it leaves.
  void Escape(FunctionPaths& f, const Sum& value);
  static void AppendSum(std::string& out, const Sum& sum);
  /// Follows the declaration that may have begun a statement (`code` a
  /// token after its first, `lastCode` the one before); at its ';' a
  /// declaration that runs no code takes its line's record back.
  static void FollowDeclaration(FunctionPaths& f, int code, int lastCode);

  std::vector<FunctionPaths> functions_;
  bool active_ = false;
};

}  // namespace vrinst
