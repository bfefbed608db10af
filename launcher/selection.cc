/*
 * Decides which source paths are selected by ordered-independent include and exclude globs.
 * FromEnvironment gathers rules from two colon-separated variables and then from the nearest rule
 * file, all into one list. Selects runs each rule through Matches, which picks the part of the
 * path to compare and leaves the comparison to the recursive glob matcher. Load the rules before
 * asking: with an empty list every path is selected.
 */
#include "launcher/selection.h"

#include <cstdlib>
#include <fstream>

namespace vrinst::launcher {
namespace {

// Matches the rest of `p` against the rest of `s` by backtracking; both must be used up together.
// A star tries each possible length by recursion, so the loop itself only steps over single
// characters.
bool MatchFrom(const std::string& p, size_t pi, const std::string& s, size_t si) {
  while (pi < p.size()) {
    if (p[pi] == '*') {
      bool crosses = pi + 1 < p.size() && p[pi + 1] == '*';
      size_t next = pi + (crosses ? 2 : 1);
      // "**/" also matches no directory at all.
      if (crosses && next < p.size() && p[next] == '/' && MatchFrom(p, next + 1, s, si)) return true;
      for (size_t k = si;; ++k) {
        if (MatchFrom(p, next, s, k)) return true;
        if (k == s.size() || (!crosses && s[k] == '/')) return false;
      }
    }
    if (si == s.size()) return false;
    if (p[pi] == '?' ? s[si] == '/' : p[pi] != s[si]) return false;
    ++pi;
    ++si;
  }
  return si == s.size();
}

std::string Trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

void AddList(CSelection& selection, bool include, const char* value) {
  if (!value) return;
  std::string list = value;
  size_t start = 0;
  // Ends because `start` becomes size + 1 after the last piece; empty pieces, as in "a::b", are
  // dropped.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string pattern = Trim(list.substr(start, end - start));
    if (!pattern.empty()) selection.Add(include, pattern);
    start = end + 1;
  }
}

}  // namespace

bool GlobMatch(const std::string& pattern, const std::string& path) { return MatchFrom(pattern, 0, path, 0); }

void CSelection::Add(bool include, const std::string& pattern) { rules_.push_back({include, pattern}); }

bool CSelection::Matches(const std::string& pattern, const std::string& path) {
  if (!pattern.empty() && pattern[0] == '/') return GlobMatch(pattern, path);
  if (pattern.find('/') == std::string::npos) {
    size_t slash = path.rfind('/');
    return GlobMatch(pattern, slash == std::string::npos ? path : path.substr(slash + 1));
  }
  if (GlobMatch(pattern, path)) return true;
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (GlobMatch(pattern, path.substr(slash + 1))) return true;
  return false;
}

bool CSelection::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  // For "/.vrnselect" this is empty, so the anchored pattern still begins with a single slash.
  std::string directory = path.substr(0, path.rfind('/'));
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    size_t blank = line.find_first_of(" \t");
    std::string word = line.substr(0, blank);
    std::string pattern = blank == std::string::npos ? std::string() : Trim(line.substr(blank));
    if ((word != "include" && word != "exclude") || pattern.empty()) {
      error = path + ":" + std::to_string(number) + ": expected 'include <glob>' or 'exclude <glob>'";
      // Rules from earlier lines stay in the selection after a failure.
      return false;
    }
    if (pattern[0] != '/' && pattern.find('/') != std::string::npos) pattern = directory + "/" + pattern;
    Add(word == "include", pattern);
  }
  return true;
}

bool CSelection::FromEnvironment(const std::string& directory, CSelection& selection, std::string& error) {
  AddList(selection, true, std::getenv("VRN_INCLUDE"));
  AddList(selection, false, std::getenv("VRN_EXCLUDE"));
  std::string dir = directory;
  for (;;) {
    std::string candidate = (dir == "/" ? std::string() : dir) + "/.vrnselect";
    std::ifstream probe(candidate);
    // The first readable file ends the search; those further up are not consulted.
    if (probe) return selection.Load(candidate, error);
    if (dir.empty() || dir == "/") return true;
    size_t slash = dir.rfind('/');
    dir = slash == 0 || slash == std::string::npos ? std::string("/") : dir.substr(0, slash);
  }
}

bool CSelection::Selects(const std::string& absolutePath) const {
  bool anyInclude = false, included = false;
  for (const Rule& rule : rules_) {
    bool hit = Matches(rule.pattern, absolutePath);
    if (rule.include) {
      anyInclude = true;
      included = included || hit;
    } else if (hit) {
      // One exclude hit settles it, whatever includes matched before or would match later.
      return false;
    }
  }
  return !anyInclude || included;
}

bool CSelection::NamesIncludes() const {
  for (const Rule& rule : rules_)
    if (rule.include) return true;
  return false;
}

}  // namespace vrinst::launcher
