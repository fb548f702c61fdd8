#!/usr/bin/env bash
# Echo test round trips per second at rate 20 (packet sizes 1 and 450): the console client against
# the stand-in server on loopback, timed from the client's log; next to the bare UDP request and
# answer loop between two loopback sockets, measured in the same run.
#   bench/client_network/run.sh BUILD_DIR [COUNT]
set -euo pipefail
build=${1:?build folder}
count=${2:-5000}
bin=$build/bin
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; kill $client 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/bench/client_network_bench" --benchmark_filter=UdpRequestAnswer --benchmark_min_time=0.2 \
  2>/dev/null | grep -E "UdpRequestAnswer" | sed "s/^/reference: /"

mkdir -p "$work/srv"
"$bin/simserver" --port 0 --data "$work/srv" > "$work/server.out" &
server=$!
for _ in $(seq 50); do grep -q listening "$work/server.out" && break; sleep 0.1; done
port=$(sed -n 's/.*:\([0-9]*\)$/\1/p' "$work/server.out")

ms_of() {   # a log time stamp "yymmdd-hhmmss.mmm" in milliseconds of the day
  local t=${1#*-}
  echo $(( 10#${t:0:2} * 3600000 + 10#${t:2:2} * 60000 + 10#${t:4:2} * 1000 + 10#${t:7:3} ))
}

for size in 1 450; do
  dir="$work/client$size"
  mkdir -p "$dir"
  cp "$bin/kvrwin32" "$dir/"
  printf '[defaults]\nhost_ip=127.0.0.1\nhost_port=%s\nclient_session_port=0\nclient_query_port=0\nmax_log_size=4096\n[echotest]\necho_count=%s\necho_size=%s\necho_txrate=20\necho_txlimit=16\n' \
    "$port" "$count" "$size" > "$dir/quorvant.ini"
  # The client needs no terminal to run the test; its keyboard is a pipe that stays open.
  (cd "$dir" && sleep 600 | ./kvrwin32 /e > /dev/null 2>&1) &
  client=$!
  for _ in $(seq 600); do grep -aq 'echo test end' "$dir/quorvant.log" 2>/dev/null && break; sleep 0.1; done
  begin=$(grep -a -- '--- echo test begin' "$dir/quorvant.log" | cut -c1-17)
  end=$(grep -a -- '--- echo test end' "$dir/quorvant.log" | cut -c1-17)
  ms=$(( $(ms_of "$end") - $(ms_of "$begin") ))
  echo "echo test, size $size, rate 20: $count round trips in $ms ms = $(( count * 1000 / (ms > 0 ? ms : 1) )) round trips/s"
  pkill -P $client 2>/dev/null || true
  kill $client 2>/dev/null || true
done
