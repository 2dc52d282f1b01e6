#!/usr/bin/env bash
# scripts/create-character headless against the test server's creation scripts: every run plays
# its input script to the end, every picture passes its probe, the server accepts each field of
# each 0x00, the fresh account's character enters the world at its city, the gapped account's
# new character gets slot 2, and a refusal ends in its box and then the selection.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(dirname "$FORGE")
[ -x "$BIN/testshard" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard MORAVEL_CREATE_TIMEOUT=120 \
  bash "$ROOT/scripts/create-character" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/create-character exited $rc"; }
for p in new/profession-top new/profession-category new/profession-sliders new/advanced-list \
  new/too-short new/hue-grid new/appearance new/city-map new/city-chosen new/tutorial-first new/tutorial-skill new/world silent/creating \
  refused/refused refused/selection gapped/world; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
done
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a probe failed"; }
for field in "fixed words" name language stats skills hues items slot city server address; do
  grep -q "^0x00 check $field: ok" "$out/new/checks.txt" || { cat "$out/new/checks.txt"; fail "no passing check of $field"; }
done
grep -a -q "for slot 2," "$out/gapped/server.log" || fail "the gapped account's character is not in slot 2"
grep -a -q "error message 3 (the script)" "$out/refused/server.log" || fail "the refusal was not sent"
[ "$(grep -a -c '^testshard: road: 0x00 creation request' "$out/silent/server.log")" -eq 1 ] || fail "not one 0x00"
for run in new silent gapped refused; do
  [ -s "$out/$run/server-messages.log" ] || fail "no $run/server-messages.log: the server's message log was not copied"
done
# Each check fails on the wrong inputs made at its spot.
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/create-character" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "create-character: ok"
