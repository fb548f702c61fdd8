#!/usr/bin/env bash
# Whole-run throughput of the handler-log analysis on a 200 MiB synthetic log, next to grep -c
# and wc -l over the same file in the same run, with peak memory.
# Usage: bench/loganalysis/run.sh <build dir>   (LOG_MIB=200 by default)
set -euo pipefail
build=${1:?build dir}
tools=$build/bench/tools
mib=${LOG_MIB:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/QuorvantisHandler.bench.log

"$tools/loganalysis_genlog" "$log" "$mib"
size=$(stat -c %s "$log")
cat "$log" > /dev/null   # same page-cache state for every reader

rate() {  # rate <label> <command...>: seconds, and MiB of the log per second, for one command
  local label=$1; shift
  local t0 t1
  t0=$(date +%s.%N)
  "$@" > "$work/out" 2>&1
  t1=$(date +%s.%N)
  awk -v l="$label" -v s="$size" -v a="$t0" -v b="$t1" -v o="$(head -c 200 "$work/out" | tr '\n' ' ')" \
    'BEGIN { printf "%-22s %8.2f s %8.0f MiB/s   %s\n", l, b - a, s / 1048576 / (b - a), o }'
}

echo "log: $(awk -v s="$size" 'BEGIN { printf "%.1f MiB", s / 1048576 }'), $(wc -l < "$log") lines"
rate "grep -c 'SEND: ('" grep -c 'SEND: (' "$log"
rate "wc -l" wc -l "$log"
for form in admin logsift; do
  rm -f "$log.analysis.log"
  rate "analysis ($form)" /usr/bin/time -f 'peak RSS %M KiB' "$tools/loganalysis_analyze_file" "$log" "$form"
done
# The report is several times the log (a framed screen after every screen update); writing that
# many bytes is the floor of any run, so it is measured too.
report=$(stat -c %s "$log.analysis.log")
rm -f "$log.analysis.log"
echo "report: $(awk -v s="$report" 'BEGIN { printf "%.1f MiB", s / 1048576 }')"
rate "write same-size file" sh -c "head -c $report /dev/zero > '$work/zeros'"
