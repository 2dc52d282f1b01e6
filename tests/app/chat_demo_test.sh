#!/usr/bin/env bash
# scripts/chat-demo headless against the test server's chat world, the client starting the
# translation stand-in itself: the input script plays to its end, every picture it names is written
# and passes its probe (the demo exits non-zero otherwise), and both logs tell the chat: the server
# decodes the chat name and the command letters, the client logs each chat message it read.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(dirname "$FORGE")
[ -x "$BIN/testshard" ] || { echo "no test server beside the forge"; exit 1; }
[ -x "$BIN/testtranslator" ] || { echo "no translation stand-in beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard MORAVEL_TRANSLATOR=$BIN/testtranslator \
  MORAVEL_CHAT_TIMEOUT=240 bash "$ROOT/scripts/chat-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/chat-demo exited $rc"; }
for p in name-dialog chat conference-menu join-dialog command-menu command-dialog translated minimised-mark pane-resized; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
  grep -q "^$p: .*: ok$" "$out/probes.txt" || { cat "$out/probes.txt"; fail "no passing probe for $p.png"; }
done
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a probe failed"; }
grep -a -q "chat: command 'a' \"translate\"" "$out/server.log" || fail "the server did not decode the typed line"
grep -a -q 'Chat: message 38 (deu)' "$out/chat.log" || fail "the client did not log the German line"
grep -a -q "connected to the translation server" "$out/client.log" || fail "the client did not reach the stand-in"
[ -s "$out/server-messages.log" ] || fail "no server-messages.log: the server's message log was not copied"
# Each check fails on the wrong inputs made at its spot.
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/chat-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "chat-demo: ok"
