// Matches the rules of an identifier against the raw input that follows it.
#pragma once

#include <string>

#include "driver/diagnostics.h"
#include "driver/output_sink.h"
#include "ignore/ignore_code.h"
#include "lexer/scanner.h"

namespace vrinst {

class IgnoreMatcher {
 public:
  IgnoreMatcher(const CIgnoreCode& rules, Scanner& scanner, OutputSink& out, Diagnostics& diagnostics,
                const std::string& inputPath)
      : rules_(rules), scanner_(scanner), out_(out), diagnostics_(diagnostics), inputPath_(inputPath) {}

  bool HasRuleFor(const std::string& identifier) const { return rules_.HasRuleFor(identifier); }

  /// 335 with `text` = identifier + every consumed character when a rule
  /// matched; 318 with `text` unchanged and the input restored when none did;
  /// 0 when the input ended inside a rule (warning 1019 reported, the rest of
  /// the file written unchanged to the output).
  int MatchIgnoreRule(std::string& text);

 private:
  const CIgnoreCode& rules_;
  Scanner& scanner_;
  OutputSink& out_;
  Diagnostics& diagnostics_;
  const std::string& inputPath_;
};

}  // namespace vrinst
