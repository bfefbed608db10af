// The macros of a file whose expansion changes the paths of
// the code that calls them: a return, continue, break or goto in their
// body, or case labels.  The engine instruments the source, not what the
// preprocessor makes of it: after a call of such a macro the statement
// lines know no count of their own (see LineCounts::HiddenFlow).  Only the
// macros the file itself defines before the call are known.
//
// Memory: a name and a few flags per such macro of the file.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace vrinst {

class FlowMacros {
 public:
  enum Flow {
    kLeaves = 1,  ///< return or continue: the path ends at the call, for some turns
    kJumps = 2,   ///< break or goto: the constructs around lose their exits
    kLabels = 4,  ///< case or default labels: the switch around has hidden groups
  };

  /// A directive line as the scanner hands it on (from its '#' or the word
  /// after it, continuation lines and their backslashes included): a #define is classified, an #undef
  /// forgets the name.
  void NoteDirective(std::string_view text);
  /// The flags of a macro name (0 for any other name).
  int FlowOf(const std::string& name) const {
    if (macros_.empty()) return 0;
    auto found = macros_.find(name);
    return found == macros_.end() ? 0 : found->second;
  }

 private:
  int FlowOfBody(std::string_view body) const;

  std::unordered_map<std::string, int> macros_;
};

}  // namespace vrinst
