#include "launcher/line_map.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace vrinst::launcher {
namespace {

using Lines = std::vector<std::string_view>;

Lines SplitLines(std::string_view text) {
  Lines lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimRight(s);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Lines are compared without their trailing blanks.
struct Aligner {
  Lines a, b;          // original, copy (trailing blanks removed)
  std::vector<long> match;  // copy line -> original line, or -1

  void Align(long alo, long ahi, long blo, long bhi) {
    while (alo < ahi && blo < bhi && a[alo] == b[blo]) match[blo++] = alo++;
    while (alo < ahi && blo < bhi && a[ahi - 1] == b[bhi - 1]) match[--bhi] = --ahi;
    if (alo == ahi || blo == bhi) return;

    // Lines that occur once on each side anchor the alignment; the longest
    // increasing run of them (in copy order) is kept.
    struct Count {
      int inA = 0, inB = 0;
      long posA = 0, posB = 0;
    };
    std::unordered_map<std::string_view, Count> counts;
    for (long i = alo; i < ahi; ++i) {
      Count& c = counts[a[i]];
      ++c.inA;
      c.posA = i;
    }
    for (long j = blo; j < bhi; ++j) {
      auto it = counts.find(b[j]);
      if (it == counts.end()) continue;
      ++it->second.inB;
      it->second.posB = j;
    }
    std::vector<std::pair<long, long>> unique;  // (posA, posB) in original order
    for (long i = alo; i < ahi; ++i) {
      const Count& c = counts[a[i]];
      if (c.inA == 1 && c.inB == 1) unique.push_back({c.posA, c.posB});
    }
    std::vector<std::pair<long, long>> anchors = LongestIncreasing(unique);
    if (anchors.empty()) {
      FillGap(alo, ahi, blo, bhi);
      return;
    }
    long pa = alo, pb = blo;
    for (auto [ia, ib] : anchors) {
      Align(pa, ia, pb, ib);
      match[ib] = ia;
      pa = ia + 1;
      pb = ib + 1;
    }
    Align(pa, ahi, pb, bhi);
  }

  static std::vector<std::pair<long, long>> LongestIncreasing(const std::vector<std::pair<long, long>>& items) {
    // Patience sorting on the copy positions.
    std::vector<size_t> tails, previous(items.size(), SIZE_MAX);
    for (size_t k = 0; k < items.size(); ++k) {
      auto it = std::lower_bound(tails.begin(), tails.end(), items[k].second,
                                 [&](size_t t, long value) { return items[t].second < value; });
      if (it != tails.begin()) previous[k] = *(it - 1);
      if (it == tails.end()) tails.push_back(k);
      else *it = k;
    }
    std::vector<std::pair<long, long>> run;
    for (size_t k = tails.empty() ? SIZE_MAX : tails.back(); k != SIZE_MAX; k = previous[k]) run.push_back(items[k]);
    std::reverse(run.begin(), run.end());
    return run;
  }

  // No unique line left: the longest common subsequence when the gap is
  // small, else equal lines taken in order within a short window.
  void FillGap(long alo, long ahi, long blo, long bhi) {
    long n = ahi - alo, m = bhi - blo;
    if (n * m <= 1000000) {
      std::vector<int> table(static_cast<size_t>((n + 1) * (m + 1)), 0);
      auto at = [&](long i, long j) -> int& { return table[static_cast<size_t>(i * (m + 1) + j)]; };
      for (long i = n - 1; i >= 0; --i)
        for (long j = m - 1; j >= 0; --j)
          at(i, j) = a[alo + i] == b[blo + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
      long i = 0, j = 0;
      while (i < n && j < m) {
        if (a[alo + i] == b[blo + j]) {
          match[blo + j] = alo + i;
          ++i;
          ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
          ++i;
        } else {
          ++j;
        }
      }
      return;
    }
    long j = blo;
    for (long i = alo; i < ahi && j < bhi; ++i) {
      for (long k = j; k < bhi && k < j + 64; ++k) {
        if (a[i] == b[k]) {
          match[k] = i;
          j = k + 1;
          break;
        }
      }
    }
  }

  // How well copy line `changed` carries original line `line`: it holds the
  // whole line with text added, or shares most of its head and tail.
  static bool Similar(std::string_view line, std::string_view changed) {
    line = Trim(line);
    changed = Trim(changed);
    if (line.empty() || changed.empty()) return false;
    size_t prefix = 0;
    while (prefix < line.size() && prefix < changed.size() && line[prefix] == changed[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < line.size() - prefix && suffix < changed.size() - prefix &&
           line[line.size() - 1 - suffix] == changed[changed.size() - 1 - suffix])
      ++suffix;
    if (2 * (prefix + suffix) >= line.size()) return true;
    // The head of a line that the instrumentation broke in two.
    if (prefix == changed.size() && changed.size() >= 3) return true;
    if (prefix < std::min<size_t>(line.size(), 2)) return false;
    size_t k = 0;
    for (char c : changed)
      if (k < line.size() && c == line[k]) ++k;
    return k == line.size();
  }

  void PairChangedLines() {
    long lastA = -1;
    long j = 0, nb = static_cast<long>(b.size());
    while (j < nb) {
      if (match[j] >= 0) {
        lastA = match[j++];
        continue;
      }
      long gapStart = j;
      while (j < nb && match[j] < 0) ++j;
      long nextA = j < nb ? match[j] : static_cast<long>(a.size());
      long aStart = lastA + 1;
      if ((nextA - aStart) * (j - gapStart) > 1000000) continue;
      long cursor = gapStart;
      for (long i = aStart; i < nextA; ++i) {
        for (long k = cursor; k < j; ++k) {
          if (Similar(a[i], b[k])) {
            match[k] = i;
            cursor = k + 1;
            break;
          }
        }
      }
    }
  }
};

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// For each line, whether a directive may be put in front of it: the line
// starts outside every comment and literal, and the line before does not
// end with a backslash.
std::vector<bool> DirectiveSafeLines(std::string_view text, size_t lineCount) {
  std::vector<bool> safe(lineCount, false);
  enum class State { Code, BlockComment, LineComment, Literal, RawLiteral } state = State::Code;
  char quote = 0;
  std::string rawEnd;
  bool wordIsNumber = false, inWord = false;
  size_t line = 0;
  if (lineCount > 0) safe[0] = true;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      bool continued = i > 0 && text[i - 1] == '\\';
      if (!continued && (state == State::LineComment || state == State::Literal)) state = State::Code;
      ++line;
      if (line < lineCount) safe[line] = state == State::Code && !continued;
      inWord = false;
      continue;
    }
    switch (state) {
      case State::Code:
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
          state = State::BlockComment;
          ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
          state = State::LineComment;
          ++i;
        } else if (c == '"' && i > 0 && text[i - 1] == 'R' &&
                   (i < 2 || !IsIdentifierChar(text[i - 2]) || text[i - 2] == '8' || text[i - 2] == 'u' ||
                    text[i - 2] == 'U' || text[i - 2] == 'L')) {
          size_t open = text.find('(', i + 1);
          if (open == std::string_view::npos || open - i > 17) {
            state = State::Literal;
            quote = '"';
          } else {
            rawEnd = ")" + std::string(text.substr(i + 1, open - i - 1)) + "\"";
            state = State::RawLiteral;
            i = open;
          }
        } else if (c == '"' || (c == '\'' && !(inWord && wordIsNumber))) {
          state = State::Literal;
          quote = c;
        } else if (IsIdentifierChar(c) || (c == '\'' && inWord)) {
          if (!inWord) wordIsNumber = std::isdigit(static_cast<unsigned char>(c)) != 0;
          inWord = true;
          continue;
        }
        inWord = false;
        break;
      case State::BlockComment:
        if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
          state = State::Code;
          ++i;
        }
        break;
      case State::LineComment:
        break;
      case State::Literal:
        if (c == '\\') ++i;  // an escaped character, also an escaped line end
        else if (c == quote) state = State::Code;
        if (c == '\\' && i < text.size() && text[i] == '\n') {
          ++line;
          if (line < lineCount) safe[line] = false;
        }
        break;
      case State::RawLiteral:
        if (text.compare(i, rawEnd.size(), rawEnd) == 0) {
          i += rawEnd.size() - 1;
          state = State::Code;
        }
        break;
    }
  }
  return safe;
}

// The directive word of a line that starts with '#' ("line", "endif", a
// number for a line marker), or empty.
std::string_view DirectiveWord(std::string_view line, std::string_view& rest) {
  line = Trim(line);
  if (line.empty() || line[0] != '#') return {};
  line.remove_prefix(1);
  while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
  size_t n = 0;
  while (n < line.size() && IsIdentifierChar(line[n])) ++n;
  rest = Trim(line.substr(n));
  return line.substr(0, n);
}

std::string QuotedName(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::vector<long> AlignLines(std::string_view original, std::string_view copy) {
  Aligner aligner;
  for (std::string_view line : SplitLines(original)) aligner.a.push_back(TrimRight(line));
  for (std::string_view line : SplitLines(copy)) aligner.b.push_back(TrimRight(line));
  aligner.match.assign(aligner.b.size(), -1);
  aligner.Align(0, static_cast<long>(aligner.a.size()), 0, static_cast<long>(aligner.b.size()));
  aligner.PairChangedLines();
  return aligner.match;
}

std::string AddLineDirectives(std::string_view original, std::string_view copy, std::string_view presumedName) {
  Lines originalLines = SplitLines(original);
  Lines copyLines = SplitLines(copy);
  std::vector<long> match = AlignLines(original, copy);

  // The line and file the compiler would give each original line, following
  // the original's own #line directives; 0 where a directive could not be read.
  std::vector<std::string> names{QuotedName(presumedName)};
  std::vector<long> presumedLine(originalLines.size());
  std::vector<size_t> presumedFile(originalLines.size());
  {
    std::vector<bool> safe = DirectiveSafeLines(original, originalLines.size());
    long next = 1;
    size_t file = 0;
    for (size_t k = 0; k < originalLines.size(); ++k) {
      presumedLine[k] = next;
      presumedFile[k] = file;
      if (next > 0) ++next;
      std::string_view rest;
      std::string_view word = safe[k] ? DirectiveWord(originalLines[k], rest) : std::string_view{};
      bool marker = !word.empty() && std::isdigit(static_cast<unsigned char>(word[0]));
      if (word != "line" && !marker) continue;
      std::string_view number = marker ? word : rest.substr(0, rest.find_first_not_of("0123456789"));
      if (!marker) rest.remove_prefix(number.size());
      else rest = Trim(rest);
      rest = Trim(rest);
      if (number.empty() || number.size() > 9) {
        next = 0;
        continue;
      }
      next = std::stol(std::string(number));
      if (!rest.empty() && rest[0] == '"') {
        size_t close = 1;
        while (close < rest.size() && rest[close] != '"') close += rest[close] == '\\' ? 2 : 1;
        names.emplace_back(rest.substr(0, std::min(close + 1, rest.size())));
        file = names.size() - 1;
      }
    }
  }

  std::vector<bool> safe = DirectiveSafeLines(copy, copyLines.size());
  std::string out;
  out.reserve(copy.size() + copy.size() / 8);
  long compilerLine = 0;  // what the compiler takes the next line to be; 0: unknown
  size_t compilerFile = SIZE_MAX;
  long last = -1;  // the last original line met in the copy
  for (size_t i = 0; i < copyLines.size(); ++i) {
    long k = match[i];
    std::string_view text = Trim(copyLines[i]);
    bool commentOnly = text.size() >= 4 && text.substr(0, 2) == "/*" && text.find("*/") == text.size() - 2;
    bool wanted = k >= 0 || (last >= 0 && !text.empty() && !commentOnly);
    long source = k >= 0 ? k : last;
    if (wanted && safe[i] && presumedLine[source] > 0 &&
        (compilerLine != presumedLine[source] || compilerFile != presumedFile[source])) {
      compilerLine = presumedLine[source];
      compilerFile = presumedFile[source];
      out += "#line " + std::to_string(compilerLine) + " " + names[compilerFile] + "\n";
    }
    out += copyLines[i];
    out += '\n';
    if (compilerLine > 0) ++compilerLine;
    if (k >= 0) last = k;
    std::string_view rest;
    std::string_view word = safe[i] ? DirectiveWord(copyLines[i], rest) : std::string_view{};
    // After a group boundary the lines before may have been skipped, with
    // any directive among them; after the original's own #line the numbers
    // change. Either way the next line states its number again.
    if (word == "else" || word == "elif" || word == "endif" || word == "line" || word == "elifdef" ||
        word == "elifndef" || (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))) {
      compilerLine = 0;
    }
  }
  return out;
}

}  // namespace vrinst::launcher
