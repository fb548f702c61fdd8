#!/usr/bin/env bash
# A day of heap monitoring (86,400 steps at one a second, N 100, CSV on) against the stand-in
# server: time per step next to a bare "A8~1D~" exchange in the same run, and resident memory
# after 1,000 steps and after the day. Usage: bench/heapwatch/run.sh <build dir>  (HW_STEPS=86400)
set -euo pipefail
build=${1:?build dir}
QT_QPA_PLATFORM=offscreen "$build/bench/tools/heapwatch_day" --simserver "$build/bin/simserver" \
  --steps "${HW_STEPS:-86400}" --samples 100 --csv
