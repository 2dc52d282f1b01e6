#!/usr/bin/env bash
# scripts/audio-demo headless against the test server's audio world: the input script plays to its
# end, every picture passes its probe, the mix is above its RMS floor, the runs without a
# soundfont and without a driver reach the world with one log line, and the server logs its
# decisions.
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

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard MORAVEL_AUDIO_TIMEOUT=240 \
  bash "$ROOT/scripts/audio-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/audio-demo exited $rc"; }
for p in rain snow night backpack; do
  grep -q "^$p: .*: ok$" "$out/probes.txt" || { cat "$out/probes.txt"; fail "no passing probe for $p.png"; }
done
grep -q "FAILED" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a check failed"; }
grep -a -q "audio: rain 40: 0x65 type 1" "$out/server.log" || fail "the server did not log the rain"
grep -a -q "SoundManager::Init: audio device sdl:disk" "$out/client.log" || fail "the client did not open the disk driver"
[ -s "$out/server-messages.log" ] || fail "no server-messages.log: the server's message log was not copied"
# Each check fails on the wrong inputs made at its spot.
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/audio-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "audio-demo: ok"
