/*
 * Formats a numbered message as one string and hands it to the stream in a single write; notices
 * go out unchanged.
 */
#include "base/diagnostics.h"

#include <string>

namespace vrinst {

void Diagnostics::ReportMessage(Severity severity, int number, std::string_view fileName, int line,
                                std::string_view text) {
  const char* kind;
  if (severity == SEVERITY_WARNING) {
    if (batch) return;
    kind = ": WARNING[";
  } else if (severity == SEVERITY_ERROR) {
    kind = ": ERROR[";
  } else {
    return;
  }
  std::string message(fileName);
  if (line != NO_LINE) message += "(" + std::to_string(line) + ")";
  message += kind;
  message += std::to_string(number);
  message += "]: ";
  message.append(text);
  message += "\n\n";
  std::fwrite(message.data(), 1, message.size(), out_);
}

void Diagnostics::ReportNotice(std::string_view text) { std::fwrite(text.data(), 1, text.size(), out_); }

}  // namespace vrinst
