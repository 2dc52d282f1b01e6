#!/usr/bin/env bash
# scripts/speech-demo headless against the test server's speech world: the input script plays to
# its end, every picture it asks for is written and passes its checks (each of which fails on the
# wrong inputs made at its spot), and both logs tell the speech: the server decodes
# the typed lines (0x03, 0xAD) and both prompt replies (0x9A, 0xC2) and finds them matching; the
# client's trace shows each answer with its time; the journal holds the answers, the system lines,
# the label and the spam notice; only the good address reached the browser.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SHARD=$(dirname "$FORGE")/testshard
[ -x "$SHARD" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$SHARD MORAVEL_WALK_TIMEOUT=240 \
  bash "$ROOT/scripts/speech-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { cat "$work/demo.out"; tail -n 40 "$out/speech.log" 2>/dev/null; fail "scripts/speech-demo exited $rc"; }
for p in typing typing-emote typing-unicode barks prompt journal; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
  grep -q "^$p: .*: ok$" "$out/probes.txt" || { cat "$out/probes.txt"; fail "no passing probe for $p.png"; }
done
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a probe failed"; }
for f in client.log speech.log server.log input.txt journal.txt; do
  [ -s "$out/$f" ] || fail "no $f"
done

speech=$out/speech.log
server=$out/server.log
client_has() { grep -a -q -E -- "$1" "$speech" || { tail -n 30 "$speech"; fail "the client's log has no '$1'"; }; }
server_has() { grep -a -q -E -- "$1" "$server" || { tail -n 30 "$server"; fail "the server's log has no '$1'"; }; }

client_has "InputScript: the script is done"
grep -a -q "skipped" "$speech" && { grep -a "skipped" "$speech"; fail "a line of the script was skipped"; }

# The server decodes what was typed and both prompt replies, with the client's clock.
server_has 'speech 0x03 type 0 hue [0-9]+ font [0-9]+ "Hello there"'
server_has 'speech 0xAD type 0 .* "Gr\\u00fc\\u00df dich, Ysolde"'
server_has 'prompt reply 0x9A serial 0x00002002 id 1 type 1 "weaver": matches the prompt'
server_has 'prompt reply 0xC2 serial 0x00002002 id 2 type 1 "indigo": matches the prompt'
server_has '\[[0-9]+\] sent 0xAE serial 0x00002002 type 0 hue 1150 font 0 language jpn'
# The client's trace: each answer decoded with its time, the hostile ones read as they are.
client_has 'SpeechTrace: t=[0-9]+ 0x1C .* serial 0x00002002 type 0 hue 1150 font 6 .* text "Well met, traveller!'
client_has 'SpeechTrace: t=[0-9]+ 0xAE .* language "kor"'
client_has 'SpeechTrace: t=[0-9]+ 0xC1 .* number 1002003'
client_has 'SpeechTrace: t=[0-9]+ 0x9A .* prompt serial 0x00002002 id 1'
client_has 'SpeechTrace: t=[0-9]+ 0x1C \(43 bytes\) shorter than its fixed fields'

# The journal log (UTF-16LE): the speaker's name, the system line, the label, CJK, Hangul and the
# spam notice, and all 1000 lines of the burst (the window keeps 100, the log every one).
journal=$(iconv -f UTF-16LE -t UTF-8 "$out/journal.txt" | tr -d '\r')
for line in "Ysolde the Weaver: Well met, traveller! Mind the loom." "[System]: The loom of the test shard is listening." \
  "You see: Ysolde the Weaver" "Ysolde the Weaver: こんにちは" "Ysolde the Weaver: 안녕하세요" "[Spam detected, speech queued for" \
  "Ysolde the Weaver: Error (TID): String too Long : 500004" "Ysolde the Weaver: The second table's fourth line."; do
  grep -q -F -- "$line" <<<"$journal" || { tail -n 30 <<<"$journal"; fail "the journal has no '$line'"; }
done
[ "$(grep -c "of the burst" <<<"$journal")" -eq 1000 ] || fail "the journal log does not hold the 1000 burst lines"

# Only the plain http address reached the browser; the refused ones are logged.
[ "$(cat "$out/browser.log" 2>/dev/null)" = "http://127.0.0.1/moravel/guide.html" ] ||
  { cat "$out/browser.log"; fail "the browser was not given exactly the one good address"; }
[ "$(grep -a -c "refused the address" "$out/client.log")" -eq 4 ] || fail "the four bad addresses were not refused"
[ -s "$out/server-messages.log" ] || fail "no server-messages.log: the server's message log was not copied"
# Each check fails on the wrong inputs made at its spot.
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/speech-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "speech-demo: ok"
