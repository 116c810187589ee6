#!/usr/bin/env bash
# Which of the sweeps' known failures (tests/sweep/KnownFailures.cpp) still fail: runs the
# sweeps of the 64-bit tree with their known failures included (LANZE_SWEEP_RUN_KNOWN=1), one
# test at a time; a case that ends the program is set aside and the test run again from where
# it stopped, so that one crash does not hide the rest. Prints the entries that now pass
# ("MENDED": remove them from the table), the known ones that still fail with what they do
# ("STILL"), the cases that failed and those that crashed.
#   bash tools/sweep-known.sh                         # every sweep
#   bash tools/sweep-known.sh 'FreeingHandlerSweepEditors.TcxDateEdit'
set -euo pipefail
source "$(dirname "$0")/common.sh"
RUN_BUILD=$BUILD64
filter=${1:-'FreeingHandlerSweep*:Loops/LoopSweep.*'}
export LANG=C.UTF-8
unset LC_ALL
[ -f "$BUILD64/build.ninja" ] || configure_tree "$BUILD64" x86_64
bash "$ROOT/tools/wine/prefix.sh" "$BUILD" >"$BUILD/prefix-setup.log" 2>&1 || { cat "$BUILD/prefix-setup.log"; exit 1; }
build_tree "$BUILD64" sweep_tests
work=$(mktemp -d "$BUILD/sweep-known.XXXXXX")
trap 'session_stop; rm -rf "$work"' EXIT
session_start
exe="$BUILD64/sweep_tests.exe"
winpath() { echo "Z:$1"; }
WINE_TIMEOUT=120 "$BUILD64/wine-exec" "$exe" --gtest_list_tests --gtest_filter="$filter" 2>/dev/null | tr -d '\r' |
  awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}' >"$work/tests"
touch "$work/skip" "$work/done"
while read -r test; do
  for _ in $(seq 1 500); do
    LANZE_SWEEP_RUN_KNOWN=1 LANZE_SWEEP_SKIP_FILE="$(winpath "$work/skip")" LANZE_SWEEP_DONE_FILE="$(winpath "$work/done")" \
      WINE_TIMEOUT=900 "$BUILD64/wine-exec" "$exe" --gtest_filter="$test" >"$work/run.log" 2>&1 || true
    tr -d '\r' <"$work/run.log" | grep '^\[  MENDED  \]\|^\[  STILL   \]' || true
    tr -d '\r' <"$work/run.log" | grep -A2 'Failure$' | grep -v 'Failure$\|^Failed$\|^--$' | sed 's/^/FAILS   /' || true
    line=$(tr -d '\r' <"$work/run.log" | grep -m1 '^\*\*\* crash:\|^\*\*\* hang\|^\*\*\* guarded heap' || true)
    [ -n "$line" ] || break
    echo "CRASHES $line"
    case_name=$(echo "$line" | sed -n 's/.*, case \(.*\)$/\1/p; s/.*the case \(.*\) runs on.*/\1/p')
    [ -n "$case_name" ] || break
    echo "$case_name" >>"$work/skip"
  done
done <"$work/tests"
