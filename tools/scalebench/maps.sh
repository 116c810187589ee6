#!/usr/bin/env bash
# Which mappings of the memory pass's child grew while it made, showed and painted its form:
# the resident kilobytes of each mapping after the form less before it, largest first.
#   bash tools/scalebench/maps.sh library 5000
#   bash tools/scalebench/maps.sh native 10
# Builds scalebench in the 64-bit tree, runs its memory child on a private X server and reads
# /proc/PID/smaps of the child at the two stops it makes for this (SCALEBENCH_MAPS).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
kind=${1:?usage: maps.sh library|native N}; n=${2:?usage: maps.sh library|native N}
export LANG=C.UTF-8
unset LC_ALL
mkdir -p "$BUILD"
[ -f "$BUILD64/build.ninja" ] || configure_tree "$BUILD64" x86_64
bash "$ROOT/tools/wine/prefix.sh" "$BUILD" >"$BUILD/prefix-setup.log" 2>&1 || { cat "$BUILD/prefix-setup.log"; exit 1; }
build_tree "$BUILD64" scalebench
dir=$(mktemp -d)
trap 'session_stop; rm -rf "$dir"' EXIT
session_start
SCALEBENCH_MAPS="Z:${dir//\//\\}" "$BUILD64/wine-exec" "$BUILD64/scalebench.exe" \
  --memory-child "$kind" "$n" "Z:${dir//\//\\}\\growth.txt" >"$dir/child.log" 2>&1 &
child=$!
for step in before after; do
  for _ in $(seq 600); do [ -f "$dir/$step.ready" ] || ! kill -0 $child 2>/dev/null && break; sleep 0.1; done
  [ -f "$dir/$step.ready" ] || { echo "maps.sh: the child did not reach '$step'" >&2; cat "$dir/child.log" >&2; exit 1; }
  pid=$(pgrep -x scalebench.exe | head -1)
  cat "/proc/$pid/smaps" >"$dir/$step.smaps"
  touch "$dir/$step.done"
done
wait $child
python3 - "$dir" <<'PY'
import collections, re, sys
def resident(path):
    kb, name = collections.Counter(), None
    for line in open(path, errors="replace"):
        m = re.match(r"^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \d+\s*(.*)$", line)
        if m:
            name = (m.group(2).strip() or "[anonymous]") + " " + m.group(1)
        elif line.startswith("Rss:"):
            kb[name] += int(line.split()[1])
    return kb
before, after = resident(sys.argv[1] + "/before.smaps"), resident(sys.argv[1] + "/after.smaps")
grown = {k: after[k] - before[k] for k in set(before) | set(after)}
print("growth of the resident set: %d KB (the child's own figure: %s KB)"
      % (sum(grown.values()), open(sys.argv[1] + "/growth.txt").read().split()[1]))
for name, kb in sorted(grown.items(), key=lambda x: -abs(x[1])):
    if kb: print("%8d KB  %s" % (kb, name))
PY
