// The records the engine keeps on its depth-keyed stacks.  Each `braceDepth`
// is the brace depth outside the construct's braces: a '}' closes a record
// when the depth after it equals the record's.
#pragma once

#include <string>
#include <vector>

namespace vrinst {

struct ReturnBlock {
  int braceDepth = 0;
  int parenDepth = 0;
  std::string indent;   // tokenIndent of the return
};

struct ScopeRecord {
  int braceDepth = 0;
  int kind = 0;         // 313 namespace, 314 class, 315 union, 316 struct, 318 Java anonymous class
  int savedFunctionDepth = -1;
  int savedDdpCounter = 1;
};

/// A Java enum's body: its constants come first, up to a ';' at its depth.
struct JavaEnumRecord {
  int braceDepth = 0;
  std::string name;
  bool constants = true;
};

struct IfRecord {
  bool elseSeen = false;
  int braceDepth = 0;
  std::string condition;
  int ddp = 0;          // true branch; the false branch is ddp + 1
  // C++17 if constexpr: decided at compile time, so it gets no probe and no
  // DDP numbers (its ddp is the last number given out, which orders it among
  // the open statements); it is kept so that its else binds to it.
  bool instrumented = true;
};

struct WhileRecord {
  int braceDepth = 0;
  int ddp = 0;
  std::string condition;
};

// An open do statement.  Its closing while comes after its body: a while met
// before the body's statement or block has ended starts a loop of its own,
// as in  do while (a) x(); while (b);
struct DoRecord {
  int braceDepth = 0;     // braceDepth at the do
  bool bodyDone = false;  // a ';' or '}' at that depth has ended the body
};

struct ForRecord {
  int braceDepth = 0;
  int ddp = 0;
  std::string condition;  // the condition as read, or the whole header of an enhanced loop
  std::string indent;
  bool wrapped = false;   // enhanced loop: the wrapper block must be closed
};

struct SwitchRecord {
  bool casePending = false;
  bool defaultSeen = false;
  int braceDepth = 0;
  std::string selector;
  std::string caseCondition;
  int caseLine = 0;
  // The labels of the pending group were looked over up to its first
  // statement, and the directive lines among them leave the group whole.
  bool labelsSpanDirectives = false;
  // preprocessorStack's size at the switch keyword: the conditional blocks
  // the switch stands in, which no group of its labels may leave.
  int conditionalDepth = 0;
  // A Java switch copied as read (warning 1015) is kept on the stack, so
  // that its labels and its '}' are known, but it gets no probe text.
  bool instrumented = true;
  // Java: a switch with arrow labels (case X -> ...), whose rules never fall
  // through; and a switch expression, which has no block in front of it and
  // no implicit default (javac demands that it cover every value).
  bool arrows = false;
  bool expression = false;
  // A label that is a pattern or null makes the switch one that javac
  // demands to be exhaustive: no default may be added.
  bool exhaustive = false;
  // The rule whose body is being read: ';' for an expression or a throw
  // statement, ending at a ';' of the body's own braces and parentheses; '}'
  // for a block, ending at its '}'; 0 between rules.  The copy wraps the
  // body in a block that begins with the rule's decision.
  int ruleEnd = 0;
  // Java: what the body's statements since the last label show about the
  // way its end is reached (see NoteJavaGroupToken).  A statement of the
  // body ends at a ';' of the body's own braces and parentheses; a piece is
  // the text since the last label or such ';'.
  int parenDepth = 0;          // parenDepth at the switch keyword
  bool labelSeen = false;
  bool pieceEmpty = true;      // no token since the last label or ';'
  int pieceJumps = 0;          // jump and loop keywords since then
  int pieceOwnJumps = 0;       // those of them outside the body's inner braces
  int pieceHead = 0;           // 1: the piece began with if or else if; -1: not; 0: else so far
  bool lastPieceJumps = false; // one in the piece the last ';' ended
};

struct TryRecord {
  int braceDepth = 0;
  bool catchSeen = false;
};

struct CatchRecord {
  int braceDepth = 0;
  int ddp = 0;
};

struct PreprocessorRecord {
  int depthAtIf = 0;
  int depthAfterFirstClause = 0;
  std::vector<int> closedCounts{0};   // per clause
  std::vector<int> openedCounts{0};   // per clause
  std::vector<SwitchRecord> savedSwitches;
  bool laterClause = false;
  bool hasElse = false;
  int ddpAtIf = 0;
  std::vector<int> clauseDdps;
};

}  // namespace vrinst
