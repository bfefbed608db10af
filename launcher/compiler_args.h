// What a C or C++ compiler command line asks for, as far as the launcher
// cares: which arguments are sources it may instrument, and whether the
// command compiles at all.
#pragma once

#include <string>
#include <vector>

namespace vrinst::launcher {

enum class SourceLanguage { C, Cxx };

/// One source argument that the launcher may replace by an instrumented copy.
struct CompilerSource {
  size_t argumentIndex = 0;  ///< position in the compiler's arguments
  std::string path;          ///< the argument as written
  SourceLanguage language = SourceLanguage::C;
};

/// Why a command is handed to the compiler unchanged.
enum class PassReason {
  None,           ///< the command compiles sources: instrument them
  NoSource,       ///< nothing to instrument (linking, assembler, stdin, headers)
  Preprocess,     ///< -E, -M, -MM without -MD/-MMD
  Query,          ///< --version, -dumpversion, -print-..., --help, -###, -v alone
  SyntaxOnly,     ///< -fsyntax-only
};

struct CompilerPlan {
  PassReason pass = PassReason::None;
  std::vector<CompilerSource> sources;
  std::string outputPath;  ///< the value of -o, empty when absent
  bool compileOnly = false;  ///< -c or -S: no link step
  /// Dependency files the compiler writes (-MD/-MMD), when any: given by
  /// -MF or -Wp,-MD,<file>; empty when the compiler derives the name.
  bool writesDependencies = false;
  std::string dependencyFile;
};

/// Classifies the arguments that follow the compiler's name. Options that take
/// a separate value (-o, -I, -include, -MF, -x, ...) are skipped with their
/// value; `-x <language>` applies to the sources after it until `-x none`.
CompilerPlan ClassifyCompilerArguments(const std::vector<std::string>& arguments);

/// The language of a source by its extension: .c is C; .cc, .cp, .cxx,
/// .cpp, .CPP, .c++ and .C are C++. Anything else is no instrumentable source.
bool LanguageFromExtension(const std::string& path, SourceLanguage& language);

/// The dependency file the compiler writes for `source` when the command has
/// -MD or -MMD without a file name of its own: the output name (object or
/// program) with its extension replaced by .d, or the source's base name
/// with .d.
std::string DerivedDependencyFile(const CompilerPlan& plan, const std::string& source);

}  // namespace vrinst::launcher

namespace vrinst::launcher {

/// The arguments of a compiler response file (@file), read as gcc reads
/// them: separated by white space, grouped by single or double quotes, any
/// character taken as it is after a backslash.
std::vector<std::string> SplitResponseFile(const std::string& text);

/// One argument for a response file, so that SplitResponseFile gives it back.
std::string QuoteForResponseFile(const std::string& argument);

/// `text` with every occurrence of `from` replaced by `to`.
std::string ReplaceText(const std::string& text, const std::string& from, const std::string& to);

/// The text of a make dependency file with every mention of `copy` (spelled
/// as the compiler escapes it: `\ ` for a blank, `\#`, `$$`) replaced by
/// `original`, escaped the same way.
std::string ReplaceDependencyPath(const std::string& text, const std::string& copy, const std::string& original);

}  // namespace vrinst::launcher
