// Which package a source file is in, for the reports that group files so:
// a Java file's is the one its `package` line names, any other's its
// directory.
#pragma once

#include <string>

#include "report/model.h"

namespace vrcov {

/// "com.example" for a Java source whose package line says so ("" for one
/// without a package line); for other files, and for a Java source that
/// could not be read, the directory of its display path with '.' for '/'
/// ("src.util"; "" for the top).
std::string PackageOf(const FileCoverage& file);

/// The name the package line of a Java source gives, "" for none.
std::string JavaPackageLine(const std::vector<std::string>& lines);

}  // namespace vrcov
