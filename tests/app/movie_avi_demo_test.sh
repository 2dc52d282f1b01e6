#!/usr/bin/env bash
# scripts/movie-avi-demo headless: the intro's fall-back movie plays from a forged install that has
# only intro.avi, its pictures show the frame counter mid-play and still after a right click, a
# key ends it, the world is reached, and the movie's tone is heard while it plays; then each check
# fails on the wrong inputs made at its spot.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(dirname "$FORGE")
[ -x "$BIN/testshard" ] || { echo "no test server beside the forge"; exit 1; }
command -v sox >/dev/null || { echo "no sox: run scripts/setup"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard MORAVEL_AVI_TIMEOUT=200 \
  bash "$ROOT/scripts/movie-avi-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/movie-avi-demo exited $rc"; }
for p in avi avi-rclick avi-world avi-mix.raw; do
  grep -q "^$p: .*: ok$" "$out/avi-probes.txt" || { cat "$out/avi-probes.txt"; fail "no passing probe for $p"; }
done
grep -q -v ": ok$" "$out/avi-probes.txt" && { cat "$out/avi-probes.txt"; fail "a check failed"; }
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/movie-avi-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "movie-avi-demo: ok"
