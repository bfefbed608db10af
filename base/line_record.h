// The record of original lines: for every line of a copy, the line of the
// original it comes from, so that compilers' messages, line tables and
// reports can name the original's lines.  Written as the copy is, in runs.
#pragma once

#include <string_view>

#include "base/output_sink.h"

namespace vrinst {

/// Follows the text of a copy as it is written and writes the record to
/// `out`:
///
///   vrinst-lines<TAB>1
///   <first copy line><TAB><count><TAB><original line><TAB><step>
///   ...
///   end<TAB><number of copy lines>
///
/// A run of `count` copy lines from `first copy line` stands for the
/// original lines from `original line` on, each one further when `step` is
/// 1, or all for that one line when `step` is 0.  A copy line stands for the
/// original line of its first character; a line break is a line feed, a
/// carriage return and line feed, or a carriage return alone, as compilers
/// count them.
class LineRecorder {
 public:
  explicit LineRecorder(OutputSink& out);

  /// Text copied from the original: its line breaks are the original's.
  void Copied(std::string_view text) { Follow(text, true); }
  /// Text the instrumentation adds: it stands at the current original line.
  void Added(std::string_view text) { Follow(text, false); }
  /// The text that follows comes from original line `line` (from 1).
  void At(int line) {
    if (line > 0) originalLine_ = line;
  }
  /// Ends the record after the last line written.
  void Finish();

 private:
  void Follow(std::string_view text, bool copied);
  void EndLine(bool copied);
  void Note(long original);
  void FlushRun();

  OutputSink& out_;
  long originalLine_ = 1;
  long copyLines_ = 0;          // complete copy lines so far
  long lineOrigin_ = 0;         // the current copy line's original line; 0 while it is empty
  bool pendingReturn_ = false;  // a carriage return ended the last text
  long runFirst_ = 0, runCount_ = 0, runOriginal_ = 0;
  int runStep_ = 1;
};

}  // namespace vrinst
