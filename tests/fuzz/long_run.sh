#!/usr/bin/env bash
# Long fuzzing runs of the whole-pipeline target, one per language, in the
# background.
# Usage: tests/fuzz/long_run.sh BUILD_DIR OUT_DIR [SECONDS]
# Builds the target with clang in BUILD_DIR, copies it and the marker probe
# file to OUT_DIR (so that later builds do not change a running fuzzer), and
# starts one forking run per language (c, c++, java) for SECONDS (3600 by
# default), seeded with the golden inputs.  Each run keeps going after a
# crash, a time-out or a memory excess; OUT_DIR/LANG/ receives the log
# (log.txt), the corpus, the findings (artifacts/) and the inputs that fail
# the round-trip check (mismatches/, up to 2,000).  Prints the runs' process
# ids; each ends by itself.
set -euo pipefail
build=${1:?build directory}
out=${2:?output directory}
seconds=${3:-3600}
top=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVRINST_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j4 --target engine_fuzzer >/dev/null
mkdir -p "$out"
out=$(cd "$out" && pwd)
cp "$build/engine_fuzzer" "$top/tests/fuzz/marker_probes.tcl" "$out/"
for lang in c c++ java; do
  dir=$out/$lang
  mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/mismatches"
  n=0
  for f in "$top"/tests/golden/*/*.c "$top"/tests/golden/*/*.cpp "$top"/tests/golden/*/*.java "$top"/tests/golden/*/*.h; do
    [ -f "$f" ] || continue
    for lead in '\000' '\004' '\010' '\020'; do
      { printf "$lead"; cat "$f"; } > "$dir/corpus/seed$n"
      n=$((n + 1))
    done
  done
  # (cd first: "cd && nohup ... &" would run a shell in the background, and
  # the id printed would be that shell's, not the run's.)
  (cd "$dir"
   VRINST_FUZZ_LANGUAGE=$lang VRINST_FUZZ_PROBES="$out/marker_probes.tcl" \
     VRINST_FUZZ_MISMATCHES="$dir/mismatches" nohup "$out/engine_fuzzer" -fork=1 -ignore_crashes=1 \
     -ignore_timeouts=1 -ignore_ooms=1 -close_fd_mask=3 -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -max_len=8192 -artifact_prefix="$dir/artifacts/" -print_final_stats=1 \
     "$dir/corpus" > "$dir/log.txt" 2>&1 &
   echo "$lang: $!")
done
