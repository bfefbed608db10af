/*
 * Compiles the --include and --exclude expressions once and then decides for each source path
 * whether it is shown. Make comes before Shows, for it also fixes the directory that relative
 * paths start from.
 */
#include "report/path_filter.h"

#include <filesystem>
#include <system_error>

namespace vrcov {

namespace fs = std::filesystem;

bool PathFilter::Compile(const std::vector<std::string>& texts, const char* option, std::vector<Pattern>* patterns,
                         std::string* error) {
  for (const std::string& text : texts) {
    try {
      patterns->push_back({text, std::regex(text, std::regex::ECMAScript), text[0] == '/'});
    } catch (const std::regex_error& e) {
      *error = std::string(option) + " '" + text + "' is not a regular expression (ECMAScript): " + e.what();
      return false;
    }
  }
  return true;
}

bool PathFilter::Make(const std::vector<std::string>& include, const std::vector<std::string>& exclude,
                      const std::string& root, std::string* error) {
  std::error_code ec;
  // An empty root stands for the current directory: "." becomes "/work/." and then "/work/", whose
  // last slash the loop removes.
  root_ = fs::absolute(root.empty() ? fs::path(".") : fs::path(root), ec).lexically_normal().string();
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  return Compile(include, "--include", &include_, error) && Compile(exclude, "--exclude", &exclude_, error);
}

bool PathFilter::Matches(const std::vector<Pattern>& patterns, const std::string& absolute,
                         const std::string& relative) const {
  // The match starts at the first character but need not reach the end: "src" finds "src2/a.c",
  // not "lib/src/a.c".
  for (const Pattern& pattern : patterns)
    if (std::regex_search(pattern.absolute ? absolute : relative, pattern.regex, std::regex_constants::match_continuous))
      return true;
  return false;
}

bool PathFilter::Shows(const std::string& source) const {
  if (Empty()) return true;
  std::error_code ec;
  fs::path path = fs::absolute(source, ec).lexically_normal();
  std::string absolute = path.string();
  // A source outside the root gets a path such as "../lib/a.c".
  std::string relative = path.lexically_relative(root_).string();
  if (relative.empty()) relative = absolute;
  // An --exclude match wins over --include.
  return (include_.empty() || Matches(include_, absolute, relative)) && !Matches(exclude_, absolute, relative);
}

}  // namespace vrcov
