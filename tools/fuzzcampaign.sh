#!/usr/bin/env bash
# Reruns the suite's damaged-input tests with seeds the suite never uses, in batches, one
# process per batch under a time limit, and prints per reader the cases, seeds, crashes,
# hangs (a batch past its time limit), peak memory and time. A crash names its case (the
# batch's seed and the case number): LANZE_FUZZ_SEED=<seed> LANZE_FUZZ_COUNT=<case + 1> runs
# the test up to it; the tests that seed each case (metafile, picture, form, image) replay it
# alone with LANZE_FUZZ_SEED=<seed + case> LANZE_FUZZ_COUNT=1.
#   bash tools/fuzzcampaign.sh [-j LANES] [-s FIRST_SEED] [-n BATCHES] [READER...]
# Readers: metafile picture png regexpr mask layout form image (all when none is given).
# The 64-bit test programs must be built (tools/dev.sh TARGET). Logs go to build/fuzz/.
set -uo pipefail
source "$(dirname "$0")/common.sh"
RUN_BUILD=$BUILD64

lanes=3
first_seed=7000001
batches=10
while getopts "j:s:n:" opt; do
  case $opt in
    j) lanes=$OPTARG ;;
    s) first_seed=$OPTARG ;;
    n) batches=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
readers=("$@")
[ ${#readers[@]} -gt 0 ] || readers=(metafile picture png regexpr mask layout form image)

# Per reader: its test program, its test and the cases of one batch.
declare -A program=(
  [metafile]=platform_gui_tests [picture]=platform_gui_tests [form]=platform_gui_tests
  [png]=foundation_tests [regexpr]=editors_core_tests [mask]=editors_core_tests
  [layout]=bars_model_tests [image]=editors_family_tests)
declare -A test=(
  [metafile]='MetafileRecords.DamagedCopies*' [picture]='GraphicsPictureDamaged.DamagedCopies*'
  [form]='FormsDamagedStream.NestedForms*' [png]='dxPNGImage.DamagedPngs*'
  [regexpr]='cxRegExprFuzz.DamagedExpressions*' [mask]='cxMaskEditFuzz.DamagedMasks*'
  [layout]='dxBarLayoutFuzzTest.DamagedLayouts*' [image]='cxImageDamagedValues.EachValue*')
declare -A per_batch=(
  [metafile]=1000 [picture]=1000 [form]=300 [png]=1000 [regexpr]=3000 [mask]=60 [layout]=100 [image]=150)
batch_limit=300   # seconds

out="$BUILD/fuzz"
mkdir -p "$out"
for r in "${readers[@]}"; do
  [ -n "${program[$r]:-}" ] || { echo "unknown reader: $r" >&2; exit 2; }
  [ -f "$BUILD64/${program[$r]}.exe" ] || { echo "not built: ${program[$r]}" >&2; exit 1; }
done

trap session_stop EXIT
session_start

# Batch b of a reader is seeded with the first seed plus the cases of the batches before it,
# so that the tests that seed each case (seed + case number) never read a case twice; the
# others read one stream of cases per seed.
for r in "${readers[@]}"; do : >"$out/$r.batches"; rm -f "$out/$r"-*.log "$out/$r"-*.log.time; done
export first_seed batch_limit out BUILD64
start=$(date +%s)
for b in $(seq 0 $((batches - 1))); do
  for r in "${readers[@]}"; do echo "$r $b"; done
done | while read -r r b; do
  # Each batch's settings travel on its line: bash cannot export arrays to the lanes.
  echo "$r $b ${program[$r]} ${test[$r]} ${per_batch[$r]}"
done | xargs -P "$lanes" -L 1 bash -c '
  r=$0 b=$1 prog=$2 filter=$3 count=$4
  seed=$((first_seed + b * count)); log="$out/$r-$seed.log"
  LANZE_FUZZ_SEED=$seed LANZE_FUZZ_COUNT=$count WINE_TIMEOUT=$batch_limit \
    /usr/bin/time -f "%M %e" -o "$log.time" "$BUILD64/wine-exec" "$BUILD64/$prog.exe" --gtest_filter="$filter" >"$log" 2>&1
  rc=$?
  commit=$(sed -n "s/^peak commit \([0-9]*\) KB.*/\1/p" "$log" | tail -n 1)
  echo "$seed $count $rc ${commit:-0} $(tail -n 1 "$log.time")" >>"$out/$r.batches"'
wall=$(($(date +%s) - start))

# Per batch: seed, cases, exit code, peak commit and resident size (KB), seconds.
printf "%-9s %7s %-19s %7s %5s %6s %10s %8s %7s\n" reader cases seeds crashes hangs failed "commit MB" "RSS MB" "time s"
for r in "${readers[@]}"; do
  awk -v r="$r" '
    { cases += $2; if (min == "" || $1 < min) min = $1; if ($1 + $2 - 1 > max) max = $1 + $2 - 1
      if ($3 == 124 || $3 == 137) hangs++; else if ($3 == 3) crashes++; else if ($3 != 0) failed++
      if ($4 > commit) commit = $4; if ($5 > rss) rss = $5; time += $6 }
    END { printf "%-9s %7d %-19s %7d %5d %6d %10d %8d %7d\n", r, cases, min "-" max, crashes, hangs, failed,
                 commit / 1024, rss / 1024, time }
  ' "$out/$r.batches"
done
echo "wall time ${wall} s with $lanes lanes; logs in $out"
grep -h "while reading damaged input\|killed after\|Failure\|FAILED  \]" "$out"/*.log 2>/dev/null | sort | uniq -c | head -40
