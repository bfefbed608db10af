#!/usr/bin/env bash
# A short fuzzing run of the whole-pipeline target, seeded with the golden
# inputs.
# Usage: tests/fuzz/smoke.sh BUILD_DIR SECONDS
# Builds the libFuzzer target with clang in BUILD_DIR and runs it for SECONDS;
# any crash, sanitizer report, time-out or memory excess fails the run, and the
# offending input is left in BUILD_DIR/findings/.  Inputs whose copies fail the
# round-trip check are collected in BUILD_DIR/findings/round-trip/ and counted;
# they do not fail the run.
set -euo pipefail
build=${1:?build directory}
seconds=${2:?seconds}
top=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVRINST_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target engine_fuzzer >/dev/null
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
# Seeds: every source of the golden cases, each once per language, with
# ignore rules, with aliases and with failing probes (the target's first
# byte chooses).
n=0
for f in "$top"/tests/golden/*/*.c "$top"/tests/golden/*/*.cpp "$top"/tests/golden/*/*.java "$top"/tests/golden/*/*.h; do
  [ -f "$f" ] || continue
  for lead in '\000' '\001' '\002' '\004' '\005' '\006' '\010' '\011' '\012' '\020'; do
    { printf "$lead"; cat "$f"; } > "$corpus/seed$n"
    n=$((n + 1))
  done
done
mkdir -p "$build/findings/round-trip"
VRINST_FUZZ_MISMATCHES="$build/findings/round-trip" \
  "$build/engine_fuzzer" -close_fd_mask=3 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -artifact_prefix="$build/findings/" -print_final_stats=1 "$corpus" 2>&1 | tail -n 15
echo "round-trip mismatches: $(find "$build/findings/round-trip" -type f | wc -l) (in $build/findings/round-trip)"
