#include "report/packages.h"

#include <filesystem>

namespace vrcov {

namespace {

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

// The package declaration comes before every other declaration, after
// comments and the package's annotations only.
std::string JavaPackageLine(const std::vector<std::string>& lines) {
  bool inComment = false;
  std::string text;  // the code before the first declaration, comments left out
  for (const std::string& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (inComment) {
        if (line.compare(i, 2, "*/") == 0) {
          inComment = false;
          ++i;
        }
        continue;
      }
      if (line.compare(i, 2, "/*") == 0) {
        inComment = true;
        ++i;
        continue;
      }
      if (line.compare(i, 2, "//") == 0) break;
      text.push_back(line[i]);
      if (line[i] == ';' || line[i] == '{') {
        // The first declaration is whole: is it the package's?
        std::size_t at = text.find("package");
        std::size_t before = text.find_first_not_of(" \t\f\r");
        // Annotations of the package stand before its keyword.
        if (at == std::string::npos || (before != at && text[before] != '@') || line[i] != ';') return "";
        std::string name;
        for (std::size_t k = at + 7; k < text.size(); ++k)
          if (IsNameCharacter(text[k])) name.push_back(text[k]);
          else if (text[k] != ' ' && text[k] != '\t' && text[k] != ';') return "";
        return name;
      }
    }
    text.push_back(' ');
  }
  return "";
}

std::string PackageOf(const FileCoverage& file) {
  if (file.map.language == "Java" && file.sourceRead) return JavaPackageLine(file.sourceLines);
  std::string dir = std::filesystem::path(file.displayPath).parent_path().string();
  while (!dir.empty() && dir[0] == '/') dir.erase(0, 1);
  for (char& c : dir)
    if (c == '/') c = '.';
  return dir;
}

}  // namespace vrcov
