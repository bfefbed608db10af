// The headers and included sources of one compile, measured like its source.
//
// A plain preprocessing of the unit with the build's own options (-H) tells
// which files it includes, by the names the compiler gave them. The
// project's own files among them are instrumented once into a store in the
// private directory, shared by every unit and program that includes them
// (one map per file). The compile then reads them through overlays: trees
// that mirror the file system from its root, with the copies in place of
// the originals and every other entry a symbolic link to the real one. Each
// include directory of the command that holds a copy is replaced by its
// place in an overlay, one position for one, so that `-I` order,
// `#include_next`, `__has_include` and the including file's own directory
// find what the plain compile found. Prefix maps and the copies' `#line`
// directives make `__FILE__`, diagnostics and debug information name the
// files as the plain compile named them.
#pragma once

#include <string>
#include <vector>

#include "launcher/selection.h"

namespace vrinst::launcher {

/// The files a compile includes, in the order the compiler opened them and
/// named as it named them (the search directory as written, then the name),
/// from its -H report. `compiler` is the compiler itself (no wrapper),
/// `arguments` the command's own; its outputs (-o, -c, dependency files) are
/// left out. False with `error` when the plain preprocessing fails.
bool ListIncludedFiles(const std::string& compiler, const std::vector<std::string>& arguments,
                       std::vector<std::string>& files, std::string& error);

/// One compile of one instrumented source.
struct HeaderUnit {
  std::string compiler;                ///< the compiler itself, for the plain preprocessing
  std::vector<std::string> arguments;  ///< the command's arguments, the source as the build names it
  size_t sourceIndex = 0;              ///< the source's position in `arguments`
  std::string mainCopy;                ///< the source's instrumented copy
  std::string cwd;                     ///< the compile's working directory
  std::string root;                    ///< the private directory
  const CSelection* selection = nullptr;
};

/// How the compile reads its headers' copies.
struct HeaderRoute {
  std::vector<std::string> arguments;  ///< the command's arguments, overlays in place of directories
  std::vector<std::string> options;    ///< put before them: the prefix maps
  /// Each overlay directory with the directory it stands for, as written,
  /// for a dependency file: {overlay + "/", original + "/" or ""}.
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<std::string> headers;  ///< the included files compiled from copies, as named
  std::vector<std::string> headerPaths;  ///< the same, absolute
  /// Included files that could not be instrumented, each with its reason,
  /// told once: by the compile that tried first.
  std::vector<std::pair<std::string, std::string>> failures;
};

/// Instruments the selected files `unit` includes (or finds their copies in
/// the store) and lays out the overlays. False with `reason` when the unit
/// is to be compiled with its original headers: the plain preprocessing
/// failed, or the command's include options are of a form not followed.
bool RouteHeaders(const HeaderUnit& unit, HeaderRoute& route, std::string& reason);

/// The headers of `route` that the compiler's `diagnostics` name in an
/// error (a line that begins with the header's name and a line number).
std::vector<size_t> HeadersInErrors(const std::string& diagnostics, const HeaderRoute& route);

/// Records in the store that the copy of `path` does not compile: every
/// unit compiles its original from now on, until the file or the kit
/// changes.
void MarkHeaderUncompilable(const std::string& root, const std::string& path, const std::string& reason);

/// True unless VRN_HEADERS is 0: the headers are measured too.
bool HeadersMeasured();

}  // namespace vrinst::launcher
