#!/usr/bin/env bash
# scripts/character-demo headless against the test server's character world: the input script
# plays to its end, every picture it names is written and passes its probe (the demo exits
# non-zero otherwise), the server's log tells the character messages it answered, and each check
# fails on the wrong inputs made at its spot.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(dirname "$FORGE")
[ -x "$BIN/testshard" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard MORAVEL_CHARACTER_TIMEOUT=240 \
  bash "$ROOT/scripts/character-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/character-demo exited $rc"; }
for p in paperdoll status-large status-small snapped target-bar war; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
  grep -q "^$p: .*: ok$" "$out/probes.txt" || { cat "$out/probes.txt"; fail "no passing probe for $p.png"; }
done
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a probe failed"; }
grep -a -q 'character: paperdoll request (0x06) of the player: 0x88' "$out/server.log" || fail "no paperdoll answer"
grep -a -q 'character: status request (0x34) type 4 of 0x00001234: 0x11 extended' "$out/server.log" ||
  fail "no status answer"
grep -a -q 'character: war mode (0x72) 1' "$out/server.log" || fail "the server did not see the war request"
grep -a -q 'character: command "hits"' "$out/server.log" || fail "the server did not take the hits command"
grep -a -q 'target reply: object 0x00002002' "$out/server.log" || fail "the server heard no target reply on the mobile"
grep -a -q -i 'error' "$out/client.log" && { grep -a -i 'error' "$out/client.log" | head -n 5; fail "the client logged an error"; }
[ -s "$out/server-messages.log" ] || fail "no server-messages.log: the server's message log was not copied"
# Each check fails on the wrong inputs made at its spot.
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/character-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "character-demo: ok"
