// The instrumentation engine: pulls tokens from the token reader, copies every
// token's text to the output in source order, and inserts probe text at the
// constructs it recognises.  No syntax tree: stacks of open constructs keyed
// by brace depth and a bounded look-ahead that is either consumed (written) or
// given back.
//
// The class is split over several units, one per group of handlers; the
// calls of alias macros go to the handlers of the constructs they stand for:
//   engine.cc             state, main loop, dispatch (of tokens and of alias
//                         calls), ':' ';' '?' '}' actions
//   lookahead.cc          the look-ahead scope
//   readers.cc            the shared look-ahead readers
//   functions.cc          function heads, return, function end, Java static
//                         blocks, function alias calls
//   static_description.cc pseudocode lines and DDP records
//   conditions.cc         if, else, while, do, CloseFinishedStatements, the
//                         if, while and for alias calls
//   for_loops.cc          for
//   switches.cc           switch, case, default, and their alias calls
//   jumps.cc              goto, break, continue, throw, try, catch, synchronized,
//                         finally, catch alias calls
//   scopes.cc             namespace, class, struct, union, template, package, Java anonymous classes
//   preprocessor.cc       conditional-compilation blocks
//
// Each handler receives the dispatched token as a value and keeps what it
// reads in locals; a `Lookahead` sets capture mode and gives back what the
// handler does not keep.  The end of input inside a look-ahead is reported by
// `CheckLookahead` (error 1014) and ends the file at once: it throws
// `LookaheadEnded`, which the per-file pipeline catches
// (driver/file_pipeline.h).  Handlers return nothing.
#pragma once

#include <climits>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/file_state.h"
#include "base/output_sink.h"
#include "base/probes.h"
#include "engine/flow_macros.h"
#include "engine/line_counts.h"
#include "engine/records.h"
#include "lexer/alias_call.h"
#include "lexer/scanner.h"
#include "lexer/token_codes.h"
#include "lexer/token_reader.h"

namespace vrinst {

/// The input ended inside a look-ahead; error 1014 has been reported.
class LookaheadEnded : public std::exception {
 public:
  const char* what() const noexcept override { return "end of input inside a look-ahead"; }
};

/// The token the main loop dispatches, with the counters and the indentation
/// taken right after it was read.
struct DispatchedToken {
  int code = 0;
  std::string text;
  int line = 0;
  int braceDepth = 0;
  int parenDepth = 0;
  std::string indent;   // lineIndent
};

class Engine;

/// One look-ahead of a handler, from its construction to the end of its
/// scope.  Meanwhile the scanner is in capture mode: directive lines travel
/// with the text read instead of being written, and conditional ones are
/// noted here.  The handler collects what it reads in `text`; at the end of
/// the scope that text is given back and the scanner's counters return to
/// their values at the start, unless the handler has kept what it read.
/// Look-aheads nest: an inner one gives back only what it read itself.
class Lookahead {
 public:
  Lookahead(Engine& engine, const DispatchedToken& token);
  /// A look-ahead without a dispatched token (inside an alias call): it
  /// checks nothing.
  explicit Lookahead(Engine& engine);
  /// A read outside capture mode, so that conditional directive lines reach
  /// the block logic as they are read; the other directive lines, which the
  /// scanner echoes then, are appended to `held` instead of being written.
  Lookahead(Engine& engine, std::string& held);
  ~Lookahead();
  Lookahead(const Lookahead&) = delete;
  Lookahead& operator=(const Lookahead&) = delete;

  /// The blanks and the token after them go to `text`; returns the token's
  /// code, its text in `tokenText`.  The end of input ends the file.
  int ReadToken(std::string& tokenText);
  /// `CheckLookahead` with the dispatched token (not for a read outside
  /// capture mode, which has none).
  void Check(int code) const;
  /// What was read is written, not read again: nothing goes back.
  void Keep() { kept_ = true; }
  /// `text` goes back, but only the depths are restored: the lines read
  /// stay counted.
  void KeepLineCount() { linesKept_ = true; }
  /// The conditional directive lines noted so far go to the block logic, for
  /// text that is kept.
  void TrackDirectives();
  /// Called by the scanner's client for a conditional line met in capture mode.
  void NoteDirective(int code, int line) { directives_.push_back({code, line}); }

  std::string text;

 private:
  struct NotedDirective {
    int code;
    int line;
  };

  Lookahead(Engine& engine, const DispatchedToken* token, std::string* held);

  Engine& engine_;
  const DispatchedToken* token_;
  ScanSnapshot start_;
  bool savedCapture_;
  std::string* savedHeld_;
  Lookahead* outer_;
  bool kept_ = false;
  bool linesKept_ = false;
  std::vector<NotedDirective> directives_;
};

/// The engine's state for one file.  An engine is made per file (see
/// driver/file_pipeline.h), and this record is born with it; the engine's
/// constructor resets what lives outside it (`ResetEngineState`).
struct EngineState {
  // The open constructs and the counters of the current function.
  bool inFunction = false;
  int functionDepth = -1;   // braceDepth outside the current function body
  int ddpCounter = 1;       // last DDP number given out in the current function
  std::vector<IfRecord> ifStack;
  std::vector<WhileRecord> whileStack;
  std::vector<DoRecord> doStack;
  std::vector<ForRecord> forStack;
  std::vector<SwitchRecord> switchStack;
  std::vector<TryRecord> tryStack;
  std::vector<CatchRecord> catchStack;
  std::vector<PreprocessorRecord> preprocessorStack;
  std::vector<std::string> scopeNames;    // outermost first
  /// Java: the anonymous and local classes met so far, by their qualified
  /// name (NumberedScopeName).
  std::map<std::string, int> classesNamed;

  // What the main loop and the handlers keep about the tokens being read.
  std::string lastIdentifier;
  int openQuestionMarks = 0;
  std::vector<ReturnBlock> returnBlockStack;
  std::vector<ScopeRecord> scopeStack;
  std::vector<JavaEnumRecord> javaEnumStack;
  bool afterNonJump = false;
  /// The innermost open look-ahead, or null.
  Lookahead* lookahead = nullptr;
  /// Set while a look-ahead reads outside capture mode: directive lines the
  /// scanner echoes meanwhile are kept in this text instead, so that they
  /// are written once, in their place within the construct.
  std::string* heldDirectives = nullptr;
  /// The label before a for loop (name, blanks, colon, blanks), read with
  /// the name and written by the for handler: a wrapped loop's block opens
  /// before it, so that the label stays on the loop.
  std::string loopLabel;
  /// The last token dispatched, other than blanks and directive lines, wants
  /// an operand after it: an operator, '=', '(', ',', '?', the ':' of a
  /// conditional expression, return, throw, yield, and in Java the ')' of a cast
  /// (a control statement's head never reaches the dispatcher as tokens).
  /// A switch there is an expression.
  bool operandExpected = false;
  /// Set by a handler whose copied text ends in an operator (a call outside
  /// a method followed by "+"): the next token is an operand all the same.
  bool operandAfterCopy = false;
  /// The code of that token.
  int lastCode = 0;
  /// That token was "enum" (C and C++).
  bool lastWasEnum = false;
  /// That token was a name right after a '}' (a macro that ends a body:
  /// "} END_TEST").
  bool nameAfterBrace = false;
  /// What the scanner writes after the conditional directive line it just
  /// scanned (the PreprocessorClause text).
  std::string textAfterDirective;
  /// The pseudocode line being sent; kept from line to line for its room.
  std::string pseudocodeText;
  /// The counts of the statement lines of the open functions, when the
  /// probe file takes them (FunctionLines).
  LineCounts lines;
  /// The file's macros whose calls change the paths of the statement lines.
  FlowMacros flowMacros;
};

class Engine : public ScannerClient, public AliasCallClient {
 public:
  /// Made for one file: becomes the scanner's client for as long as it lives
  /// and starts the file's counters afresh (`ResetEngineState`).
  Engine(TokenReader& reader, OutputSink& out, Probes& probes, Diagnostics& diagnostics, FileState& file,
         int language);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// Runs the engine to the end of the input; throws `LookaheadEnded` when
  /// the input ended inside a look-ahead.  Once per engine.
  void InstrumentFile();

  // ScannerClient
  void EchoDirective(std::string_view text, bool textFirst) override;
  void EnsureFileBeginning() override;
  void TrackPreprocessorDirective(int code) override;
  std::string TakeTextAfterDirective() override;
  void NoteCapturedDirective(int code) override;

  // AliasCallClient: the calls the alias expander has recognised go to the
  // handlers of their constructs.
  int InstrumentAliasCall(const AliasCall& call, std::string& text) override;

  // ---- Output and shared operations (engine.cc)
  /// Writes text of the original (tokens, blanks, the heads read ahead).
  void Write(std::string_view text) {
    out_.Write(text);
    if (text.size() == 1) {
      NoteWrittenCharacter(text[0]);
    } else {
      NoteWrittenLine(text);
    }
  }
  /// Writes text the instrumentation adds: probe text and the line breaks,
  /// indentation and braces around it.  Its lines stand for the original
  /// line it is written at.
  void WriteAdded(std::string_view text) {
    out_.WriteAdded(text);
    NoteWrittenLine(text);
  }
  /// C and C++: a block the engine opens at a statement (a return's, a
  /// switch's) would follow, on the written line, the unbraced body of a
  /// guard that begins that line; gcc's -Wmisleading-indentation would take
  /// the block for a statement indented as if the guard guarded it.  An
  /// empty statement in front of the block keeps it apart (gcc never warns
  /// for a ';'):   while (x > 0) x--; ;{ ... return x; }
  void SeparateFromGuardedStatement();
  /// The probe's text, or "<TCL_ERROR>" when the call failed.
  static std::string ProbeText(const ProbeResult& result);
  void WriteProbeResult(const ProbeResult& result);
  /// The same for a probe that is given `copied`, text of the original
  /// that goes into the copy only inside the probe's text (a condition): its
  /// line breaks are the original's.  They are taken to be all the line
  /// breaks of the probe's text when the numbers agree, else those of the
  /// one place that holds `copied` as it is.
  void WriteProbeResult(const ProbeResult& result, std::string_view copied);
  /// Nothing when `token` is not the end of input; otherwise reports error
  /// 1014 "ERROR in '<statementText>' statement" at `line` and throws
  /// `LookaheadEnded`.
  void CheckLookahead(int token, int line, const std::string& statementText);
  static bool IsJumpKeyword(int token);
  /// Whether an operand must follow `token` (`operandExpected`).
  bool WantsOperand(int token, const std::string& text, bool conditionalColon) const;
  /// Writes the pending decision of a case-label group before `token`;
  /// `text` is the token's text.
  void EmitPendingCaseDecision(int token, std::string_view text = {});
  /// `scopeNames` joined with "::".
  std::string Qualifier() const;
  /// Warning 1026 "'<keyword>' statement not matched." at `line`.
  void ReportNotMatched(const std::string& keyword, int line);

  // ---- Look-ahead readers (readers.cc).  Each returns the code of the token
  // it stopped on, or 0 at the end of input.
  int ReadParenthesized(std::string& out);
  int ReadParameterList(std::string& out);
  int ReadForHeader(std::string& initText, std::string& conditionText, std::string& stepText, int& semicolons);
  int ReadTemplateArguments(std::string& out, std::string& closeText, int firstOperator = INT_MAX,
                            int* nestedOpens = nullptr);
  int ReadTemplateList(const DispatchedToken& token, std::string& out, std::string& closeText);
  int ReadBalanced(int open, std::string& out, bool captured = false);
  int SkipToStatement(std::string& out);
  int LookAheadForElse(std::string& out, bool& noElseFollows);
  int LookAheadForCatch(std::string& out, bool& noCatchFollows);
  /// The two look-aheads after a ';' or '}', given back: true when no else,
  /// or no catch, continues the statement that ends there.
  bool NoElseFollows(const DispatchedToken& token);
  bool NoCatchFollows(const DispatchedToken& token);

  // ---- Functions (functions.cc)
  void HandleIdentifierGroup(const DispatchedToken& token);
  void HandleFunctionHead(const DispatchedToken& token);
  /// True, with the label in `loopLabel`, for  name :  before a for loop.
  bool ReadLoopLabel(const DispatchedToken& token);
  int ReadQualifiedName(std::string& out, std::string& tokenBuffer, bool isOperator, bool nameComplete);
  int ReadOperatorSymbol(std::string& out, std::string& tokenBuffer);
  int ReadFunctionHeadTail(std::string& out, std::string& tokenBuffer) override;
  int ReadFunctionHeadTail(std::string& out, std::string& tokenBuffer, bool newDeclarations, bool oldStyleList,
                           bool& onlyBlanks);
  bool StartsDeclaration(int token, const std::string& text, bool oldStyleList);
  static bool StandsAtLineStart(const std::string& out, int token, bool afterDirective);
  bool OpensTypeOrScope(int token, const std::string& text, bool oldStyleList);
  bool ReachesParenOrBrace(Lookahead& peek, int code);
  bool IsOperandKeyword(const std::string& text) const;
  static bool IsOperatorAfterCall(int token);
  /// Enters the body of a function: the state, FunctionBeginning, and the
  /// text that follows the body's brace on lines of its own.
  /// `headLine`: the line of the head's name; `line` the body brace's.
  std::string BeginFunction(const std::string& name, int line, const std::string& indent, int headLine);
  int InstrumentAliasFunction(const AliasCall& call, std::string& text);
  void HandleStatic(const DispatchedToken& token);
  void HandleReturn(const DispatchedToken& token);
  /// True when the ';' just read ends the statement of the innermost return block.
  bool SemicolonClosesReturn() const;
  /// Writes the closing brace of the innermost return block and pops it.
  void CloseReturnBlock();
  /// Closes the return blocks whose statement the ')' or '}' just read ends
  /// without a ';' of its own depths: return inside a macro's argument,
  /// SKIP_IF( return 0 ), keeps its block inside the parentheses.
  void CloseEnclosedReturnBlocks();
  void EndFunction(const DispatchedToken& token);

  // ---- Static description (static_description.cc)
  /// Nothing is built or sent when the probes do not want the static description.
  void EmitPseudocodeLine(std::string_view pseudoKeyword, int line);
  /// Sends `head` + `tail`.
  void EmitPseudocodeRaw(std::string_view head, std::string_view tail = {});
  /// Sends the DDP record of the negated `condition` ("not(" condition ")").
  int SendDdpRecord(int ddp, const std::string& label, int line, const std::string& condition);

  // ---- Conditions and loops (conditions.cc)
  /// Shared head of if, while and switch: white space and '(' into
  /// `head`'s text, the condition into `condition`.  False when no '('
  /// followed (the not-matched path has then run).
  bool ReadStatementHead(const DispatchedToken& token, Lookahead& head, std::string& condition);
  /// A keyword not followed by '(': written, and warning 1026.
  void StatementNotMatched(const DispatchedToken& token);
  void HandleIfWhile(const DispatchedToken& token);
  /// False, with everything read given back, for any other if.
  bool HandleIfConstexpr(const DispatchedToken& token);
  void HandleDo(const DispatchedToken& token);
  /// True when a while at the current depth closes the innermost open do.
  bool WhileClosesDo() const;
  /// A ';' or '}' at the innermost do's depth has ended that do's body.
  void NoteDoBodyEnd();
  void HandleElse(const DispatchedToken& token);
  /// The two DDP numbers of a condition, n (true branch, returned) and n + 1.
  int TakeConditionDdps();
  int InstrumentAliasCondition(const AliasCall& call, std::string& text);
  void CloseFinishedStatements(int line, int depth, bool noElseFollows, bool noCatchFollows, bool atBlockEnd);
  /// Error 1013 with the interpreter's result when a DDP record sent at the
  /// closing of a statement failed (`status` not 0).
  void ReportClosingRecordFailure(int status, int line);

  // ---- For loops (for_loops.cc)
  void HandleFor(const DispatchedToken& token);
  /// Closes a for loop whose record the caller has taken off `forStack`.
  void CloseFor(const ForRecord& record, int line);
  /// True for the header of a C++ range-based for loop: no ';' and a ':' at
  /// the top level of the parentheses that is not part of a "::".
  static bool IsRangeForHeader(std::string_view header);

  // ---- Switch statements (switches.cc)
  void HandleSwitch(const DispatchedToken& token);
  void HandleCaseDefault(const DispatchedToken& token);
  /// Steps of the closing-brace action.
  void WriteImplicitDefault(const DispatchedToken& token);
  /// C++: the implicit default written before a declaration with an
  /// initializer at the top of a switch body, which no label may follow.
  void WriteDefaultBeforeDeclaration(const DispatchedToken& token);
  bool IsInitializedDeclaration(const DispatchedToken& token);
  void CloseSwitch(const DispatchedToken& token);
  void OpenSwitch(int depth, const std::string& selector, bool instrumented);
  /// After the lead of a directive line among the labels of `group`: true
  /// when more labels follow the directive lines and the group's first
  /// statement stands where each of its labels leads (see switches.cc).
  bool CaseLabelsGoOnPastDirectives(const SwitchRecord& group);
  /// Java: follows the top switch's last case group, token by token, for
  /// the break in front of an added default.
  void NoteJavaGroupToken(const DispatchedToken& token);
  /// Java: a loop of the top switch's last case group that surely completes
  /// normally.
  void NoteJavaLoopCompletes(const DispatchedToken& token);
  /// Java: a condition that no constant expression can be.
  static bool CannotBeConstant(std::string_view condition);
  /// Java: a '}' of a switch body is followed by the start of a statement.
  bool StatementFollows(const DispatchedToken& token);
  /// A label of `top` starts a new case group.
  static void StartCaseGroup(SwitchRecord& top);
  /// Adds a case label to the pending condition of `top`'s label group.
  void AddCaseLabel(SwitchRecord& top, const std::string& comparison);
  /// The "Else-Case" decision of a written or added default label.
  ProbeResult DefaultDecision(int line, const std::string& indent, int switchDepth);
  /// A default label of `top`: marked seen, and its decision.
  ProbeResult DefaultLabel(SwitchRecord& top, int line, const std::string& indent);
  int InstrumentAliasSwitch(const AliasCall& call, std::string& text);
  int InstrumentAliasLabel(const AliasCall& call, std::string& text);
  /// A Java switch copied as read with warning 1015 (`what` says what it
  /// is, `reason` tells the probe file why it is not counted).
  void CopyUninstrumentedSwitch(const DispatchedToken& token, Lookahead& head, const std::string& header,
                                const std::string& selector, const std::string& what, const std::string& reason);
  /// Java: an arrow rule of `top` whose labels (the text after case, or
  /// nothing after default) have been written up to the arrow.
  void StartArrowRule(const DispatchedToken& token, SwitchRecord& top, const std::string& labels);
  /// Java: after a ';' or '}' has been written, the end of the top switch's
  /// open rule, if it is one.
  void EndArrowRule(const DispatchedToken& token);
  void EndArrowRule(SwitchRecord& top, int line);
  static std::size_t SkipLiteralOrComment(const std::string& text, std::size_t i);
  static std::vector<std::string> SplitCaseLabels(const std::string& labels);
  /// Java: reports the switches in text copied as read from `line` on
  /// (`where` says where it stands).
  void ReportCopiedSwitches(const std::string& text, int line, const std::string& where);
  /// Java: whether case labels hold a pattern or null.
  static bool IsPatternLabel(const std::string& labels);
  /// Warning 1024 for a case or default label with no open switch.
  void ReportCaseWithoutSwitch(int line);
  /// Java: reads a case label up to its ':' or its "->"; returns ':', or
  /// '>' for an arrow label (`stopText` then holds "->"), or 0 at the end.
  int ReadCaseLabel(std::string& out, std::string& stopText);
  /// Java: the first label of the switch body ahead, into `label`; true when
  /// it ends in an arrow.
  bool PeekFirstLabel(const DispatchedToken& token, std::string& label);

  // ---- Jumps and exceptions (jumps.cc)
  void HandleGoto(const DispatchedToken& token);
  void HandleBreak(const DispatchedToken& token);
  void HandleContinue(const DispatchedToken& token);
  void HandleThrow(const DispatchedToken& token);
  void HandleTry(const DispatchedToken& token);
  void HandleCatchSynchronized(const DispatchedToken& token);
  void HandleFinally(const DispatchedToken& token);
  void CloseCatch(int line, int depth, bool noCatchFollows);
  /// The Exception text at the start of a handler's block; takes a DDP number.
  ProbeResult ExceptionProbe(int line, const std::string& kind, const std::string& declaration);
  int InstrumentAliasCatch(const AliasCall& call, std::string& text);

  // ---- Classes, namespaces and packages (scopes.cc)
  void HandleScopeHead(const DispatchedToken& token);
  bool IsAttributeWord(const std::string& text) const;
  bool FinalEndsName();
  int SkipHeadAttributes(Lookahead& head, int code, std::string& tokenText);
  int SkipHeadWhiteSpace(std::string& text, std::string& tokenText);
  /// Step 1 of the closing-brace action.
  void EndScope(const DispatchedToken& token);
  void HandleJavaNew(const DispatchedToken& token);
  void HandleJavaAnnotation(const DispatchedToken& token);
  bool HandleJavaEnumHead(const DispatchedToken& token);
  bool InJavaEnumConstants(int braceDepth) const;
  bool IsJavaTypeHead(const DispatchedToken& token, bool record = false);
  void OpenJavaTypeScope(const std::string& name, int braceDepth);
  std::string NumberedScopeName(const std::string& name);
  bool IsCompactConstructor(const DispatchedToken& token) const;
  int DeclarationStart(const DispatchedToken& token) const;
  bool InClassBody(int braceDepth) const;
  bool IsMacroCallHead(const DispatchedToken& token, int declarationStart, const std::string& nameRest,
                       const std::string& parameters, const std::string& headTail) const;
  bool BracesHoldDeclaration();
  int ReadJavaAllocation(const DispatchedToken& token, std::string& typeName, std::string& text);
  void HandleTemplate(const DispatchedToken& token);
  void HandlePackage(const DispatchedToken& token);

  // ---- Preprocessor blocks (preprocessor.cc)
  /// The block logic of one conditional directive at its source line.
  /// Returns the text of the PreprocessorClause probe, which only a
  /// `markable` directive (one tracked as it is scanned) writes.
  std::string TrackDirective(int code, int line, bool markable = false);
  void TrackBlock(int code, int line);
  /// The line of the conditional directive the scanner has just matched.
  int DirectiveLine(int code) const;
  void CountSwitchOpened();
  void CountSwitchClosed();
  /// True when the clauses of a finished block are alike for instrumentation:
  /// each took as many DDP numbers, and a block without #else took none.
  static bool DdpConsistent(const PreprocessorRecord& record);
  static bool SwitchCountsConsistent(const PreprocessorRecord& record);

  // ---- Collaborators and state, open to the handlers.
  TokenReader& reader;
  Scanner& scanner;
  ScannerState& scan;       // the scanner's counters, lineIndent and captureMode
  Probes& probes;
  Diagnostics& diagnostics;
  FileState& file;
  const int language;
  EngineState state;

 private:
  /// The scanner's counters and fileBeginningDone, which outlive the engine.
  void ResetEngineState();
  void Dispatch(const DispatchedToken& token);
  void ColonAction(const DispatchedToken& token);
  void SemicolonAction(const DispatchedToken& token);
  void ClosingBraceAction(const DispatchedToken& token);

  /// Follows the line being written: its first characters from the first
  /// that is not blank, and its last character that is not blank.
  void NoteWrittenLine(std::string_view text);
  /// The same for a text of one character (most tokens).
  void NoteWrittenCharacter(char c) {
    if (c == '\n') {
      lineHead_.clear();
      lineLast_ = 0;
    } else if (c == ' ' || c == '\t') {
      if (!lineHead_.empty() && lineHead_.size() < kLineHead) lineHead_.push_back(c);
    } else {
      lineLast_ = c;
      if (lineHead_.empty()) lineHeadDepth_ = scan.braceDepth;
      if (lineHead_.size() < kLineHead) lineHead_.push_back(c);
    }
  }

  OutputSink& out_;
  static constexpr std::size_t kLineHead = 6;  // "while" and one more
  std::string lineHead_;
  char lineLast_ = 0;
  int lineHeadDepth_ = 0;  // braceDepth when the line's head was written
};

}  // namespace vrinst
