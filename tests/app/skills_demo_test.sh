#!/usr/bin/env bash
# scripts/skills-demo headless against the test server's skills world: the input script plays to
# its end, every picture it names is written and passes its probe at its spot (the demo exits
# non-zero otherwise), the groups file holds the dragged skill and the new name, and the server's
# log tells the war-mode and profile messages it decoded.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(dirname "$FORGE")
[ -x "$BIN/testshard" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard MORAVEL_SKILLS_TIMEOUT=240 \
  bash "$ROOT/scripts/skills-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/skills-demo exited $rc"; }
for p in skills skills-moved group-window fighting profile sign; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
  grep -q "^$p: .*: ok$" "$out/probes.txt" || { cat "$out/probes.txt"; fail "no passing probe for $p.png"; }
done
grep -q "FAILED" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a check failed"; }
grep -q "^skillgrp.mul: read back: .*: ok$" "$out/probes.txt" || fail "the groups file does not hold the moved skill"
grep -a -q 'profile 0xB8: mode 1 serial' "$out/server.log" || fail "the server decoded no profile"
grep -a -q -i 'error' "$out/client.log" && { grep -a -i 'error' "$out/client.log" | head -n 5; fail "the client logged an error"; }
[ -s "$out/server-messages.log" ] || fail "no server-messages.log: the server's message log was not copied"
# Each check fails on the wrong inputs made at its spot.
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/skills-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "skills-demo: ok"
