#!/usr/bin/env bash
# scripts/spellbook-demo headless against the test server's spellbook world: the input script
# plays to its end, every picture it names is written and passes its probe at its spot (the demo
# exits non-zero otherwise), and the server's log tells the cast, the map's edits, the walk keys
# and the quest arrow.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(dirname "$FORGE")
[ -x "$BIN/testshard" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard MORAVEL_SPELLBOOK_TIMEOUT=240 \
  bash "$ROOT/scripts/spellbook-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/spellbook-demo exited $rc"; }
for p in icon map pins moved radar radar-walked pointer; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
  grep -q "^$p: .*: ok$" "$out/probes.txt" || { cat "$out/probes.txt"; fail "no passing probe for $p.png"; }
done
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a check failed"; }
grep -a -q -i 'error' "$out/client.log" && { grep -a -i 'error' "$out/client.log" | head -n 5; fail "the client logged an error"; }
[ -s "$out/server-messages.log" ] || fail "no server-messages.log: the server's message log was not copied"
# Each check fails on the wrong inputs made at its spot.
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/spellbook-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "spellbook-demo: ok"
