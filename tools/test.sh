#!/usr/bin/env bash
# Builds both targets and runs all tests under Wine; exits with CTest's status.
# The 64-bit suite runs everywhere; the 32-bit one natively where the kernel runs 32-bit code,
# elsewhere under qemu's user-mode emulation, set up for this run and removed after it
# (tools/wine/emulate32.sh). Where neither can be had, one line says why it did not run.
# The two suites run at the same time, each on a desktop of its own.
set -euo pipefail
source "$(dirname "$0")/common.sh"

# Results must not depend on the caller's locale; tests that need another set it themselves.
export LANG=C.UTF-8
unset LC_ALL
trap_cleanup
prepare_both_builds

# Each test executable is one process; they are independent, so run them side by side.
# Within a suite, the tests that open windows take turns on its Wine desktop; the two suites
# run at the same time, each in a session of its own (its own X server and copy of the
# prefix), and the 32-bit suite's output follows the 64-bit one's.
set +e
status=0
case "$LANZE_RUN32" in
  native)   head32="== 32-bit suite (build)" ;;
  emulated) head32="== 32-bit suite (build), under qemu's user-mode emulation: this host's kernel runs no 32-bit code" ;;
  *)        head32="32-bit suite built but not run: this host cannot execute 32-bit code, and $LANZE_RUN32_WHY" ;;
esac
SUITE32_JOB=""
if [ "$LANZE_RUN32" != none ]; then
  second_session_prepare "$BUILD/suite32"
  (
    second_session_start "$BUILD/suite32" || exit 1
    cd "$BUILD" && timeout 3600 ctest --output-on-failure -j"$JOBS"
  ) >"$BUILD/suite32.log" 2>&1 &
  SUITE32_JOB=$!
fi
session_start
echo "== 64-bit suite (build/x64)"
(cd "$BUILD64" && timeout 3600 ctest --output-on-failure -j"$JOBS") || status=1
echo "$head32"
if [ -n "$SUITE32_JOB" ]; then
  wait "$SUITE32_JOB" || status=1
  SUITE32_JOB=""
  cat "$BUILD/suite32.log"
fi
exit $status
