#!/bin/sh
# The coverage kit on the bundled example, after the build:
#   examples/coverage-demo.sh [BUILD_DIR]
# instruments examples/calc.c with the default files, compiles the copy with
# the usual command, runs it on a few inputs (error paths included), and
# shows vrcov's summary and the paths never taken; the HTML report goes to
# BUILD_DIR/example/html/index.html.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out="$build/example"
rm -rf "$out"
mkdir -p "$out"
"$build/bin/vrinst" -batch -lang C "$top/examples/calc.c" -o "$out" >/dev/null
${CC:-cc} -o "$out/calc" "$out/calc.inst.c"
VRN_DATA="$out/vrcov.data"
export VRN_DATA
for args in "3 4 + 2 x" "7 2 / 2 ^" "5 dup x neg" "9 4 swap - 10 %" "1 0 /" "1 +" "2 3 4" "8 9 y" "2 sqrt"; do
    printf 'calc %s: ' "$args"
    # shellcheck disable=SC2086
    "$out/calc" $args 2>&1 || true
done
echo
"$build/bin/vrcov" --root "$top" --html "$out/html" "$VRN_DATA"
echo
echo "HTML report: $out/html/index.html"
