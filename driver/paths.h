// Path helpers; "/" is the only separator.
#pragma once

#include <optional>
#include <string>

namespace vrinst {

/// Splits at the last "/": directory part (without the "/") and name part.
void SplitPath(const std::string& path, std::string& directory, std::string& name);
/// Position of the last "." after the last "/", if any.
std::optional<std::size_t> ExtensionPosition(const std::string& name);
/// Appends "/" to a path that is not empty and does not end with one.
void AppendSeparator(std::string& path);
/// True when the path can be opened for reading (a directory counts).
bool IsReadable(const std::string& path);
/// Makes sure a directory exists, creating missing parents with mode 0755.
bool MakeDirectories(const std::string& path);

}  // namespace vrinst
