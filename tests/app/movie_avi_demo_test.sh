#!/usr/bin/env bash
# scripts/movie-avi-demo headless: the intro's fall-back movie plays from a forged install that has
# only intro.avi, its pictures show the frame counter mid-play and still after a right click, a
# key ends it, and the world is reached.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(dirname "$FORGE")
[ -x "$BIN/testshard" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard MORAVEL_AVI_TIMEOUT=200 \
  bash "$ROOT/scripts/movie-avi-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/movie-avi-demo exited $rc"; }
for p in avi avi-rclick avi-world; do
  grep -q "^$p: .*: ok$" "$out/avi-probes.txt" || { cat "$out/avi-probes.txt"; fail "no passing probe for $p.png"; }
done
grep -q "FAILED" "$out/avi-probes.txt" && { cat "$out/avi-probes.txt"; fail "a check failed"; }
grep -q "^log: the sound effects gave the device up and took it back: .*: ok$" "$out/avi-probes.txt" ||
  fail "the sound effects did not come back"
echo "movie-avi-demo: ok"
