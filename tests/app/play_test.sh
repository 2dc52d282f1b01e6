#!/usr/bin/env bash
# scripts/run as a new user starts it: the test server's play world by default. Logged in
# unattended with the README's account, an input script takes a step, opens the backpack by
# its macro and says hello to the mobile beside the player; the server's log shows each step
# acknowledged, the backpack opened and the mobile's answer, and the client's journal holds it.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/waiting.sh"
SHARD=$(dirname "$FORGE")/testshard
[ -x "$SHARD" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
run_pid=
cleanup() {
  [ -n "$run_pid" ] && kill -TERM "$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

cat >"$work/input.txt" <<'INPUT'
wait at 1036 983
wait walk-idle
wait frames 10
say a step east (the player faces east)
key pagedown
wait at 1037 983
wait walk-idle
shot walked
say the backpack by its macro
alt-key B
wait container 0x40000200
wait frames 3
shot backpack
say hello to the mobile
type hello
enter
wait journal Well met, traveller
wait frames 3
shot answered
say the play is done
INPUT
(umask 077 && echo forged-test-pass >"$work/pw")
install=$work/install
MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$SHARD MORAVEL_INSTALL=$install \
  MORAVEL_RUNTIME_DIR=$work MORAVEL_LOGIN_PORT=any \
  bash "$ROOT/scripts/run" --auto-login demo --password-file "$work/pw" --shots "$work/shots" \
  --input-script "$work/input.txt" >"$work/run.out" 2>&1 &
run_pid=$!
log=$install/MVReport0.log
done_=0
wait_log_line "$install" "InputScript: the script is done" "$run_pid" 90 && done_=1
server=$install/testshard-world.log
show() { cat "$work/run.out"; grep -a -E "^(AutoLogin|InputScript)" "$log" | tail -n 15; tail -n 15 "$server"; }
[ "$done_" -eq 1 ] || { show; fail "the input script did not reach its end"; }
kill -TERM "$run_pid"
wait "$run_pid"
rc=$?
run_pid=
[ "$rc" -eq 0 ] || { show; fail "scripts/run exited $rc"; }
grep -q 'with the world "play"' "$work/run.out" || { show; fail "scripts/run did not serve the play world"; }

server_has() { grep -a -q -E -- "$1" "$server" || { tail -n 30 "$server"; fail "the server's log has no '$1'"; }; }
grep -a -q 'the world "play" begins' "$install/testshard/shard.out" || fail "the server did not begin the play world"
server_has "walk sequence [0-9]+ direction 2: moved to 1037,983"
server_has "ack of sequence [0-9]+ sent"
grep -a -q "rejected\|dropped" "$server" && { grep -a "rejected\|dropped" "$server"; fail "a step was not acknowledged"; }
server_has "items: use 0x40000200: opened"
server_has "speech: the speaker answers"
for p in world walked backpack answered; do
  [ -s "$work/shots/$p.png" ] || fail "no $p.png"
done
cmp -s "$work/shots/walked.png" "$work/shots/backpack.png" && fail "the backpack's picture shows no change"
echo "play world: a step acknowledged, the backpack opened, the mobile answered"
