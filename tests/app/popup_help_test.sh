#!/usr/bin/env bash
# Popup help end to end, headless: the client logged in unattended on the test server's play world
# clicks the mobile beside the player; its name request (0x09) is answered with the mobile's help
# text (0xB7), and the client opens the popup window with that text under the mouse.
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
say the tip of the play world's entry closed: it stands over the mobile
wait window tips
rclick window tips 100 100
wait mobile-near 0x2002 3
wait frames 10
say a click on the mobile: its name request is answered with its popup help
click mobile 0x2002
wait popup-help Mobile 0x00002002. A resident of the course
wait frames 3
shot popup-help
say the popup help is shown
INPUT
(umask 077 && echo forged-test-pass >"$work/pw")
install=$work/install
# Popup help is on whatever the user's language (an English one would have it off by default).
MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$SHARD MORAVEL_INSTALL=$install \
  MORAVEL_RUNTIME_DIR=$work MORAVEL_LOGIN_PORT=any MORAVEL_CONFIG_LINES="PopupHelpEnabled=on" \
  bash "$ROOT/scripts/run" --auto-login demo --password-file "$work/pw" --shots "$work/shots" \
  --input-script "$work/input.txt" >"$work/run.out" 2>&1 &
run_pid=$!
log=$install/MVReport0.log
done_=0
wait_log_line "$install" "InputScript: the script is done" "$run_pid" 240 && done_=1
server=$install/testshard-world.log
show() { cat "$work/run.out"; grep -a -E "^(AutoLogin|InputScript|PopupHelp)" "$log" | tail -n 15; tail -n 15 "$server"; }
[ "$done_" -eq 1 ] || { show; fail "the input script did not reach its end"; }
kill -TERM "$run_pid"
wait "$run_pid"
run_pid=

grep -a -q -E "name request \(0x09\) of mobile 0x00002002: 0xB7 with [0-9]+ unit" "$server" ||
  { show; fail "the server did not answer the name request with the popup help"; }
grep -a -q -E "^PopupHelpGump: serial 0x00002002, [0-9]+ unit\(s\), at " "$log" ||
  { show; fail "the client opened no popup window for the mobile"; }
[ -s "$work/shots/popup-help.png" ] || fail "no popup-help.png"
echo "popup help: the mobile's text came back on its name request and shows in the window"
