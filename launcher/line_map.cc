/*
 * Turns vrinst's record of line origins into #line directives for the instrumented copy.
 * ReadLineRecord expands the record into one original line number per copy line, and
 * AddLineDirectives walks the copy with that list, tracking which line and file the compiler
 * believes it is at. A directive is written where that belief is wrong and a small lexer,
 * DirectiveSafeLines, finds that one may stand. The same lexer is run over the original, so that
 * text inside comments and literals is not mistaken for a directive there.
 */
#include "launcher/line_map.h"

#include <algorithm>
#include <cctype>

namespace vrinst::launcher {
namespace {

using Lines = std::vector<std::string_view>;

// The views point into `text`, which must outlive them. A final line end adds no empty line:
// "a\nb\n" gives two lines. A '\r' before the '\n' stays in the line.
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

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// For each line, whether a directive may be put in front of it: the line
// starts outside every comment and literal, and the line before does not
// end with a backslash.
std::vector<bool> DirectiveSafeLines(std::string_view text, size_t lineCount) {
  // Lines stay unsafe unless the scan reaches their start in plain code.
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
      // An unclosed quote, such as the apostrophe of "don't" in an #error text, ends with its line
      // here and does not hide the rest of the file.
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
          // A raw literal's delimiter has at most 16 characters, so the parenthesis lies at most
          // 17 past the quote; otherwise the quote is treated as an ordinary one.
          size_t open = text.find('(', i + 1);
          if (open == std::string_view::npos || open - i > 17) {
            state = State::Literal;
            quote = '"';
          } else {
            // For R"ab( the literal ends at )ab" and at nothing earlier, whatever quotes or
            // backslashes it holds.
            rawEnd = ")" + std::string(text.substr(i + 1, open - i - 1)) + "\"";
            state = State::RawLiteral;
            i = open;
          }
        } else if (c == '"' || (c == '\'' && !(inWord && wordIsNumber))) {
          state = State::Literal;
          // An apostrophe inside a number, as in 1'000, does not get here: it is a digit separator
          // and continues the word in the next branch.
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
        // The escape has just stepped over this line end, so the branch at the top of the loop
        // will not see it. Without the count here, the flags of all later lines would be off by
        // one.
        if (c == '\\' && i < text.size() && text[i] == '\n') {
          ++line;
          if (line < lineCount) safe[line] = false;
        }
        break;
      case State::RawLiteral:
        if (text.compare(i, rawEnd.size(), rawEnd) == 0) {
          // Stops on the closing quote, since the loop adds one more.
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
  // For `# 12 "a.c"` the word is 12 and `rest` is "a.c" with its quotes. `rest` is left untouched
  // when the line does not start with '#'.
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

// More lines than any copy has: a record that says so is no record.
constexpr long kMostLines = 1l << 26;

}  // namespace

// After the header, each record holds first copy line, count, original line and step, separated by
// tabs; the closing record is "end" with the total. On false, `lines` may hold the part read so
// far.
bool ReadLineRecord(std::string_view text, long originalLines, std::vector<long>& lines) {
  lines.clear();
  Lines records = SplitLines(text);
  if (records.empty() || records[0] != "vrinst-lines\t1") return false;
  auto number = [](std::string_view field, long& value) {
    // Eighteen digits fit a 64-bit long, so the sum below cannot overflow there.
    if (field.empty() || field.size() > 18) return false;
    value = 0;
    for (char c : field) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    return true;
  };
  for (size_t k = 1; k < records.size(); ++k) {
    std::string_view record = records[k];
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
      size_t tab = record.find('\t', start);
      fields.push_back(record.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    long first = 0, count = 0, original = 0, step = 0;
    if (fields.size() == 2 && fields[0] == "end")
      return number(fields[1], count) && count == static_cast<long>(lines.size()) && k + 1 == records.size();
    if (fields.size() != 4 || !number(fields[0], first) || !number(fields[1], count) ||
        !number(fields[2], original) || !number(fields[3], step) || step > 1 || original < 1 ||
        first != static_cast<long>(lines.size()) + 1 || count > kMostLines - first)
      return false;
    for (long i = 0; i < count; ++i) lines.push_back(std::max(1l, std::min(original + step * i, originalLines)));
  }
  // Reached when no "end" record came, which marks a truncated record.
  return false;
}

long CountLines(std::string_view text) {
  long count = 0;
  // "\r\n" counts once, at its '\n', and a lone '\r' counts as a line end too; "a\r\nb" has two
  // lines, the last being unterminated.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++count;
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++count;
  return count;
}

std::string AddLineDirectives(std::string_view original, std::string_view copy, const std::vector<long>& lines,
                              std::string_view presumedName) {
  Lines originalLines = SplitLines(original);
  Lines copyLines = SplitLines(copy);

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
        // A number that is no plain digit string, such as a macro, leaves the position unknown
        // until a later directive can be read.
        next = 0;
        continue;
      }
      next = std::stol(std::string(number));
      if (!rest.empty() && rest[0] == '"') {
        size_t close = 1;
        while (close < rest.size() && rest[close] != '"') close += rest[close] == '\\' ? 2 : 1;
        // The name is kept with its quotes and escapes as written, ready to be printed again;
        // flags after it are dropped. Without a name the current file stays in force.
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
  for (size_t i = 0; i < copyLines.size(); ++i) {
    long k = i < lines.size() ? lines[i] - 1 : -1;
    // Origins past the end fall back to the last original line. With an empty original this makes
    // k -1, so no directive is written.
    if (k >= static_cast<long>(originalLines.size())) k = static_cast<long>(originalLines.size()) - 1;
    std::string_view text = Trim(copyLines[i]);
    // A line with nothing for the compiler needs no number of its own.
    bool commentOnly = text.size() >= 4 && text.substr(0, 2) == "/*" && text.find("*/") == text.size() - 2;
    bool wanted = k >= 0 && !text.empty() && !commentOnly;
    if (wanted && safe[i] && presumedLine[k] > 0 &&
        (compilerLine != presumedLine[k] || compilerFile != presumedFile[k])) {
      compilerLine = presumedLine[k];
      compilerFile = presumedFile[k];
      out += "#line " + std::to_string(compilerLine) + " " + names[compilerFile] + "\n";
    }
    out += copyLines[i];
    // Ends the last line too, even when the copy did not.
    out += '\n';
    if (compilerLine > 0) ++compilerLine;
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
