#!/usr/bin/env bash
# A file of 1 MiB pushed by the stand-in server into the console client's folder over loopback
# (open, 2048 writes of 512 bytes, close: each request after the reply to the one before),
# timed from the server's journal; next to as many bare UDP request and answer round trips of
# the same size between two loopback sockets, measured in the same run.
#   bench/client_files/run.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
bin=$build/bin
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; kill $client 2>/dev/null || true; rm -rf "$work"' EXIT

line=$("$build/bench/client_network_bench" --benchmark_filter='UdpRequestAnswer/527' --benchmark_min_time=0.2 2>/dev/null |
  grep -E 'UdpRequestAnswer/527' || true)
rate=$(echo "$line" | sed -n 's/.*round trips\/s=\([0-9.]*\)k\/s.*/\1/p')
if [ -n "$rate" ]; then
  echo "reference: 2050 bare UDP round trips of 527 bytes at ${rate}k/s = $(awk -v r="$rate" 'BEGIN { printf "%.0f", 2050 / (r * 1000) * 1000 }') ms"
else
  echo "reference: $line"
fi

head -c 1048576 /dev/urandom > "$work/mib"
printf 'push %s big.bin\n16~2~\n' "$work/mib" > "$work/script.txt"
mkdir -p "$work/srv" "$work/client"
"$bin/simserver" --port 0 --data "$work/srv" --journal "$work/journal.txt" --session-script "$work/script.txt" > "$work/server.out" &
server=$!
for _ in $(seq 50); do grep -q listening "$work/server.out" && break; sleep 0.1; done
port=$(sed -n 's/.*:\([0-9]*\)$/\1/p' "$work/server.out")
cp "$bin/kvrwin32" "$work/client/"
printf '[defaults]\nhost_ip=127.0.0.1\nhost_port=%s\nclient_session_port=0\nclient_query_port=0\nauto_connect=1\nmax_log_size=4096\n' \
  "$port" > "$work/client/quorvant.ini"
(cd "$work/client" && sleep 120 | ./kvrwin32 > /dev/null 2>&1) &
client=$!
for _ in $(seq 600); do grep -aq $'REPLY\t[0-9]*\t31' "$work/journal.txt" 2>/dev/null && break; sleep 0.1; done
ms_of() {   # "yyyy-mm-ddThh:mm:ss.zzz" in milliseconds of the day
  local t=${1#*T}
  echo $(( 10#${t:0:2} * 3600000 + 10#${t:3:2} * 60000 + 10#${t:6:2} * 1000 + 10#${t:9:3} ))
}
begin=$(grep -a $'REPLY\t[0-9]*\t30' "$work/journal.txt" | head -1 | cut -f1)
end=$(grep -a $'REPLY\t[0-9]*\t31' "$work/journal.txt" | head -1 | cut -f1)
ms=$(( $(ms_of "$end") - $(ms_of "$begin") ))
same=no
cmp -s "$work/mib" "$work/client/big.bin" && same=yes
echo "push of 1 MiB to the client: $ms ms ($(( 2050 * 1000 / (ms > 0 ? ms : 1) )) requests/s), byte-exact: $same"
pkill -P $client 2>/dev/null || true
kill $client 2>/dev/null || true
