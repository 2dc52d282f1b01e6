#!/usr/bin/env bash
# scripts/walkabout headless against the test server's walkabout world: the input script plays to
# its end, every picture it asks for is written and passes its checks (each of which fails on the
# wrong inputs made at its spot), and both logs tell the walk: the client's
# requests, acks and positions, the server's decisions (the rejected doorway, the lost ack answered
# by one resync and a position update, the teleport).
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
  bash "$ROOT/scripts/walkabout" "$work/out" >"$work/walk.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { cat "$work/walk.out"; tail -n 40 "$out/walk.log" 2>/dev/null; fail "scripts/walkabout exited $rc"; }
for p in start mid-stride target-cursor target-question wall-turn pathfinding arrived ramp-halfway patroller-mid-step doorway \
  doorway-back teleport; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
  grep -q "^$p: .*: ok$" "$out/probes.txt" || { cat "$out/probes.txt"; fail "no passing probe for $p.png"; }
done
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a probe failed"; }
for f in client.log walk.log server.log input.txt; do
  [ -s "$out/$f" ] || fail "no $f"
done

walk=$out/walk.log
server=$out/server.log
client_has() { grep -a -q -E -- "$1" "$walk" || { tail -n 30 "$walk"; fail "the client's log has no '$1'"; }; }
server_has() { grep -a -q -E -- "$1" "$server" || { tail -n 30 "$server"; fail "the server's log has no '$1'"; }; }
count() { grep -a -c -E -- "$1" "$2" || true; }

# Every line of the script played, none skipped, the end reached back at the start.
client_has "InputScript: line [0-9]+ 'wait bark Pathfinding!' is met"
client_has "InputScript: line [0-9]+ 'shot teleport': teleport.png"
client_has "InputScript: the script is done \(player at 1036,983"
grep -a -q "skipped" "$walk" && { grep -a "skipped" "$walk"; fail "a line of the script was skipped"; }

# The press into the wall sends one turn and nothing more: between standing at (1033, 981) and
# the double click beyond the wall, one request, a turn.
presses=$(awk "/'wait at 1033 981' is met/ {on = 1} /'rdouble cell 1032 978'/ {on = 0} on && /WalkTrace: request/" "$walk")
[ "$(grep -c . <<<"$presses")" -eq 1 ] && grep -q "(a turn" <<<"$presses" ||
  { echo "$presses"; fail "the press into the wall did not send exactly one turn"; }

# Both sides of each exchange: requests and acks, the doorway's reject, the lost ack answered by
# one resync and a position, the teleport, the target reply.
client_has "WalkTrace: request sequence"
client_has "WalkTrace: 0x22 the step of sequence"
client_has "WalkTrace: 0x21 the step of sequence [0-9]+ is rejected: back to 1035,979,0"
client_has "WalkTrace: 0x20 the player 0x[0-9A-F]+ placed at 1036,983,0"
server_has "walk sequence [0-9]+ direction [0-7]: moved to"
server_has "rejected: the doorway is closed"
server_has "ack of sequence [0-9]+ dropped"
server_has "teleport to 1036,983,0 \(the teleporter\)"
server_has "target reply: object 0x00002002"
[ "$(count "resync sent" "$walk")" -eq 1 ] || { grep -a resync "$walk"; fail "the client did not send one resync"; }
[ "$(count "resync requested: 0x20" "$server")" -eq 1 ] ||
  { grep -a resync "$server"; fail "the server did not answer one resync with 0x20"; }
[ -s "$out/server-messages.log" ] || fail "no server-messages.log: the server's message log was not copied"
# Each check fails on the wrong inputs made at its spot.
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/walkabout" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "walkabout: ok"
