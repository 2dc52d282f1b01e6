#!/usr/bin/env bash
# scripts/settings-demo headless against the test server's speech world: both runs play to their
# end, every picture passes its probe, the saved files equal the golden ones, the server heard the
# macro's line in the new speech colour (the demo exits non-zero otherwise); then each check fails
# on the wrong inputs made at its spot.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(dirname "$FORGE")
[ -x "$BIN/testshard" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard MORAVEL_SETTINGS_TIMEOUT=240 \
  bash "$ROOT/scripts/settings-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/settings-demo exited $rc"; }
for p in options options-scrolled hue-picker macros filter-locked filter restart after-restart filter-unlocked; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
  grep -q "^$p: .*: ok$" "$out/probes.txt" || { cat "$out/probes.txt"; fail "no passing probe for $p.png"; }
done
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a check failed"; }
for f in mv.cfg character-mv.cfg macros.txt; do
  grep -q "^$f: equals the golden file: .*: ok$" "$out/checks.txt" || { cat "$out/checks.txt"; fail "$f differs"; }
done
grep -a -q 'OptionsGump::Apply: save config options.' "$out/client.log" || fail "the screen never applied"
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/settings-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "settings-demo: ok"
