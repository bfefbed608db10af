// round_trip_check [--java] ORIGINAL COPY
// Exit status 0 when COPY, made with tests/fuzz/marker_probes.tcl, gives
// back ORIGINAL (see round_trip.h); 1 with the place where they part; 2 on
// a usage or read error.
// round_trip_check --program [--java] SOURCE
// Exit status 0 when SOURCE reads as a program (ReadsAsProgram); 1 with
// the rule it breaks.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/fuzz/round_trip.h"

namespace {

std::optional<std::string> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  bool java = false;
  bool program = false;
  if (argc > first && std::strcmp(argv[first], "--program") == 0) {
    program = true;
    ++first;
  }
  if (argc > first && std::strcmp(argv[first], "--java") == 0) {
    java = true;
    ++first;
  }
  if (program && argc - first == 1) {
    std::optional<std::string> source = ReadFile(argv[first]);
    if (!source) {
      std::fprintf(stderr, "round_trip_check: cannot read %s\n", argv[first]);
      return 2;
    }
    std::string wrong = vrinst::roundtrip::NoProgramReason(*source, java);
    if (wrong.empty()) return 0;
    std::printf("%s: %s\n", argv[first], wrong.c_str());
    return 1;
  }
  if (argc - first != 2) {
    std::fprintf(stderr, "usage: round_trip_check [--java] ORIGINAL COPY | --program [--java] SOURCE\n");
    return 2;
  }
  std::optional<std::string> original = ReadFile(argv[first]);
  std::optional<std::string> copy = ReadFile(argv[first + 1]);
  if (!original || !copy) {
    std::fprintf(stderr, "round_trip_check: cannot read %s\n", original ? argv[first + 1] : argv[first]);
    return 2;
  }
  std::optional<std::string> problem = vrinst::roundtrip::Mismatch(*original, *copy, java);
  if (!problem) return 0;
  std::printf("%s: %s\n", argv[first], problem->c_str());
  return 1;
}
