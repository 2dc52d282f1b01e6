#!/usr/bin/env bash
# scripts/movie-demo headless against the test server's walkabout world: the intro plays whole
# with a picture of each section and of a subtitle, a left click ends it early, the fall-back is
# reached without intro.wve, and each sound section has its tone; then each check fails on the
# wrong inputs made at its spot.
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

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard MORAVEL_MOVIE_TIMEOUT=240 \
  bash "$ROOT/scripts/movie-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/movie-demo exited $rc"; }
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a check failed"; }
for p in palette blocks macroblocks subtitle world aborted; do
  grep -q "^$p: .*: ok$" "$out/probes.txt" || { cat "$out/probes.txt"; fail "no passing probe for $p.png"; }
done
for s in 1 2 3; do grep -q "^intro.raw: sound section $s: .*: ok$" "$out/probes.txt" || fail "no tone in sound section $s"; done
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/movie-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "movie-demo: ok"
