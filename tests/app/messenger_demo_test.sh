#!/usr/bin/env bash
# scripts/messenger-demo headless against the test server's messenger world, the client launching
# the stand-in messenger itself: the input script plays to its end, every picture it names is
# written and passes its probe (the demo exits non-zero otherwise, and when the stand-in's log
# lacks the mail text, the read marks or the three deletes), the logs tell the link, and each check
# fails on the wrong inputs made at its spot.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(dirname "$FORGE")
[ -x "$BIN/testshard" ] || { echo "no test server beside the forge"; exit 1; }
[ -x "$BIN/testmessenger" ] || { echo "no stand-in messenger beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard MORAVEL_MESSENGER=$BIN/testmessenger \
  MORAVEL_MESSENGER_TIMEOUT=240 bash "$ROOT/scripts/messenger-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/messenger-demo exited $rc"; }
for p in mailbox group-open read reply picker mailbox-after delete-confirm address-book edit-description \
  minimised-icon gm-request gm-chat gm-ended; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
  grep -q "^$p: .*: ok$" "$out/probes.txt" || { cat "$out/probes.txt"; fail "no passing probe for $p.png"; }
done
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a probe failed"; }
grep -a -q "greeting card" "$out/server.log" || fail "the server sent no greeting card"
grep -a -q -F "< /a <4242@" "$out/messenger.log" || fail "the description edit did not send the own address first"
[ -s "$out/server-messages.log" ] || fail "no server-messages.log: the server's message log was not copied"
# Each check fails on the wrong inputs made at its spot.
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/messenger-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "messenger-demo: ok"
