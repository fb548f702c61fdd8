#!/usr/bin/env bash
# scripts/client_layers on a copy of the client with a console file that includes a session
# header and a script file that names the runtime's record: both are reported, the check fails,
# and the untouched files stay unreported.
#   usage: breaks_caught.sh <scripts/client_layers> <client folder>
set -u
check=$1 client=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -a "$client" "$tmp/client"
echo '#include "sessionstate.h"' >>"$tmp/client/src/console/keyb.cpp"
echo 'int layer_probe() { return g_runtime.run_echo; }' >>"$tmp/client/src/script/script.cpp"
out=$("$check" "$tmp/client"); rc=$?
echo "$out"
fail() { echo "FAIL: $1"; exit 1; }
[ "$rc" -eq 1 ] || fail "exit status $rc, not 1"
grep -qx 'src/console/keyb.cpp includes src/session/sessionstate.h (a layer above)' <<<"$out" || fail "upward include not reported"
grep -qx 'src/script/script.cpp names g_runtime of src/runtime (a layer above)' <<<"$out" || fail "upward name not reported"
[ "$(wc -l <<<"$out")" -eq 2 ] || fail "more than the two breaks reported"
echo "both breaks caught"
