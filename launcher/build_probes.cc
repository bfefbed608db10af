/*
 * Decides from the path text alone, without touching the disk, whether a source is a configure or
 * build-system test: first by file name, then by parent directory, then by each directory above
 * it.
 */
#include "launcher/build_probes.h"

#include <string_view>

namespace vrinst::launcher {
namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool IsProbeDirectory(std::string_view name) {
  return name == "CMakeTmp" || name == "CMakeScratch" || name == "CompilerIdC" || name == "CompilerIdCXX" ||
         name == "meson-private";
}

}  // namespace

bool IsBuildProbe(const std::string& absolutePath) {
  std::string_view path = absolutePath;
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string_view directories = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
  size_t dot = name.find('.');
  std::string_view stem = name.substr(0, dot);
  if (dot != std::string_view::npos && (stem == "conftest" || stem == "conftest__" || stem == "conftstm")) return true;

  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole string is the parent.
  std::string_view parent = directories.substr(directories.rfind('/') + 1);
  if ((parent == ".libs" || parent == "_libs") && EndsWith(name, "S.c")) return true;
  while (!directories.empty()) {
    size_t cut = directories.find('/');
    if (IsProbeDirectory(directories.substr(0, cut))) return true;
    // Drops the component just compared; "/w/CMakeTmp/t" yields "", "w", "CMakeTmp" and stops
    // there.
    directories = cut == std::string_view::npos ? std::string_view() : directories.substr(cut + 1);
  }
  return false;
}

}  // namespace vrinst::launcher
