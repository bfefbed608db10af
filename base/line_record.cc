/*
 * Turns copy text, arriving in pieces of any length, into runs of line numbers. Follow finds the
 * breaks, EndLine settles each copy line's origin, and Note extends the open run or flushes it and
 * starts another. Finish must come last, as it writes the run still open.
 */
#include "base/line_record.h"

#include <string>

namespace vrinst {

LineRecorder::LineRecorder(OutputSink& out) : out_(out) { out_.Write("vrinst-lines\t1\n"); }

void LineRecorder::Follow(std::string_view text, bool copied) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (pendingReturn_) {
      pendingReturn_ = false;
      if (text[at] == '\n') {
        // The line feed of a CR LF: the line ended with the return.
        ++at;
        continue;
      }
    }
    // Set once per copy line, so a line continued by a later piece keeps its first origin.
    if (lineOrigin_ == 0) lineOrigin_ = originalLine_;
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) return;
    pendingReturn_ = text[end] == '\r';
    EndLine(copied);
    at = end + 1;
  }
}

void LineRecorder::EndLine(bool copied) {
  Note(lineOrigin_ == 0 ? originalLine_ : lineOrigin_);
  lineOrigin_ = 0;
  // Added breaks do not advance the original, so added lines can share one number.
  if (copied) ++originalLine_;
}

void LineRecorder::Note(long original) {
  ++copyLines_;
  if (runCount_ > 0) {
    // The second line fixes the step: 7, 7 gives 0; 7, 8 gives 1; 7, 9 starts a new run.
    if (runCount_ == 1 && (original == runOriginal_ || original == runOriginal_ + 1)) {
      runStep_ = original == runOriginal_ ? 0 : 1;
      ++runCount_;
      return;
    }
    if (runCount_ > 1 && original == runOriginal_ + runStep_ * runCount_) {
      ++runCount_;
      return;
    }
    FlushRun();
  }
  runFirst_ = copyLines_;
  runCount_ = 1;
  runOriginal_ = original;
  runStep_ = 1;
}

void LineRecorder::FlushRun() {
  if (runCount_ == 0) return;
  out_.Write(std::to_string(runFirst_) + "\t" + std::to_string(runCount_) + "\t" + std::to_string(runOriginal_) +
             "\t" + std::to_string(runStep_) + "\n");
  runCount_ = 0;
}

void LineRecorder::Finish() {
  // A last line without a line break is a line too.
  if (lineOrigin_ != 0) Note(lineOrigin_);
  lineOrigin_ = 0;
  pendingReturn_ = false;
  FlushRun();
  out_.Write("end\t" + std::to_string(copyLines_) + "\n");
}

}  // namespace vrinst
