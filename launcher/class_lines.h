// The line numbers inside Java class files: javac numbers the lines of the
// instrumented copy; stack traces and debuggers must see the source's.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vrinst::launcher {

struct ClassLines {
  std::string className;   ///< this class, as "p/q/Outer$Inner"
  std::string sourceFile;  ///< the SourceFile attribute ("Outer.java"), or empty
  std::vector<size_t> linePositions;  ///< offsets of the line numbers of every LineNumberTable
};

/// Reads what a class file says of its lines; false when it is no class
/// file this reader understands (then nothing is to be changed).
bool ReadClassLines(const std::string& bytes, ClassLines& lines);

/// Replaces every line number at `lines.linePositions` by `map(line)`.
void MapClassLines(std::string& bytes, const ClassLines& lines, const std::function<long(long)>& map);

}  // namespace vrinst::launcher
