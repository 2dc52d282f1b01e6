#!/usr/bin/env bash
# scripts/items-demo headless against the test server's items world: the input script plays to its
# end, the seven pictures are written and pass their checks (the demo exits non-zero otherwise),
# the server's log shows use, lift, drop and equip decoded with its replies, the client logs no
# error while the script plays, and each check fails on the wrong inputs made at its spot.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SHARD=$(dirname "$FORGE")/testshard
[ -x "$SHARD" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$SHARD MORAVEL_ITEMS_TIMEOUT=200 \
  bash "$ROOT/scripts/items-demo" "$work/out" >"$work/items.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { cat "$work/items.out"; tail -n 40 "$out/items.log" 2>/dev/null; fail "scripts/items-demo exited $rc"; }
for p in backpack chest stack drag split equipped refused; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
  grep -q "^$p: .*: ok$" "$out/probes.txt" || { cat "$out/probes.txt"; fail "no passing probe for $p.png"; }
done
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a probe failed"; }
for f in client.log items.log server.log input.txt; do
  [ -s "$out/$f" ] || fail "no $f"
done

items=$out/items.log
server=$out/server.log
client_has() { grep -a -q -E -- "$1" "$items" || { tail -n 30 "$items"; fail "the client's log has no '$1'"; }; }
server_has() { grep -a -q -E -- "$1" "$server" || { tail -n 30 "$server"; fail "the server's log has no '$1'"; }; }

# Every line of the script played, none skipped.
client_has "InputScript: line [0-9]+ 'shot refused': refused.png"
client_has "InputScript: the script is done"
grep -a -q "skipped" "$items" && { grep -a "skipped" "$items"; fail "a line of the script was skipped"; }

# The server's side: each request decoded, each decision with its reply.
server_has "items: use 0x40000200: opened: 0x24 gump 60, 0x3C"
server_has "items: use 0x40000220: opened: 0x24 gump 66, 0x3C"
server_has "items: use 0x(00001234|80001234): the player's paperdoll: 0x24"
server_has "items: lift 0x40000210 amount 7 of 25 accepted: the rest 18 stays as 0x40001000 \(0x25\)"
server_has "items: drop 0x40000210 at [0-9]+,[0-9]+,0 into 0x40000220"
server_has "items: 0x40000210 put into 0x40000220 at [0-9]+,[0-9]+: 0x25"
server_has "items: equip 0x40000215 on layer 1 of 0x00001234"
server_has "items: 0x40000215 worn on layer 1 of 0x00001234: 0x2E"
server_has "items: 0x29: the drop is accepted"
server_has "items: lift 0x40000221 amount [0-9]+ refused: 0x27 reason 3"

# No error reported by the client while the script played.
errors=$(awk '/InputScript: the script starts/ {on = 1} on' "$out/client.log" | grep -a -i -E "error|not valid" |
  grep -a -v "^InputScript" || true)
[ -z "$errors" ] || { echo "$errors" | head -n 20; fail "the client logged errors"; }
[ -s "$out/server-messages.log" ] || fail "no server-messages.log: the server's message log was not copied"
# Each check fails on the wrong inputs made at its spot.
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/items-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "items-demo: ok"
