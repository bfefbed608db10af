/*
 * Checks the exact text ReportMessage writes, and the cases in which it writes nothing. Each row
 * of one table gets its own temporary file and Diagnostics, so no output carries over. Printed
 * then reads that file from the start for comparison with the expected string.
 */
#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vrinst {
namespace {

std::string Printed(std::FILE* file) {
  std::fflush(file);
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

TEST(DiagnosticsTest, MessageFormat) {
  struct Case {
    Severity severity;
    int number;
    std::string file;
    int line;
    std::string text;
    bool batch;
    std::string printed;
  } cases[] = {
      {SEVERITY_WARNING, 1026, "a.c", 12, "'while' statement not matched.", false,
       "a.c(12): WARNING[1026]: 'while' statement not matched.\n\n"},
      {SEVERITY_ERROR, 1028, "", NO_LINE, "Missing command line arguments!", false,
       ": ERROR[1028]: Missing command line arguments!\n\n"},
      {SEVERITY_WARNING, 1, "a.c", 0, "<TCL_ERROR>", false, "a.c(0): WARNING[1]: <TCL_ERROR>\n\n"},
      {SEVERITY_ERROR, 1055, "dir/a.c", NO_LINE, "Unexpected end of file.", true,
       "dir/a.c: ERROR[1055]: Unexpected end of file.\n\n"},
      {SEVERITY_WARNING, 1041, "", NO_LINE, "suppressed", true, ""},
      {static_cast<Severity>(1013), 1013, "a.c", 1, "no such severity", false, ""},
      // Texts are never formats, keep their newlines and are not cut.
      {SEVERITY_ERROR, 1050, "", NO_LINE, "%s %d\nline two", false, ": ERROR[1050]: %s %d\nline two\n\n"},
      {SEVERITY_ERROR, 1053, std::string(5000, 'f'), 7, std::string(5000, 't'), false,
       std::string(5000, 'f') + "(7): ERROR[1053]: " + std::string(5000, 't') + "\n\n"},
  };
  for (const Case& c : cases) {
    std::FILE* out = std::tmpfile();
    Diagnostics diagnostics(out);
    diagnostics.batch = c.batch;
    diagnostics.ReportMessage(c.severity, c.number, c.file, c.line, c.text);
    EXPECT_EQ(Printed(out), c.printed) << c.number;
    std::fclose(out);
  }
}

}  // namespace
}  // namespace vrinst
