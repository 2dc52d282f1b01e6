#!/usr/bin/env bash
# The messenger link end to end, headless: the client logged in unattended on the test server's
# messenger world gets the player's greeting card, starts the stand-in messenger (password and
# token on its standard input), takes its token, asks for the book and the list, answers the
# NEW_ADDRESS mail, launches nothing for the second card, and hands over a card ("/q ") when the
# standing mobile's card comes back for the typed "card".
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/waiting.sh"
SHARD=$(dirname "$FORGE")/testshard
MESSENGER=$(dirname "$FORGE")/testmessenger
[ -x "$SHARD" ] || { echo "no test server beside the forge"; exit 1; }
[ -x "$MESSENGER" ] || { echo "no stand-in messenger beside the forge"; exit 1; }
work=$(mktemp -d)
run_pid=
cleanup() {
  [ -n "$run_pid" ] && kill -TERM "$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

cat >"$work/input.txt" <<'INPUT'
wait frames 20
say the second card comes 3 s after entering; then the typed card
wait frames 90
type card
enter
wait frames 40
say the messenger link is done
INPUT
(umask 077 && echo forged-test-pass >"$work/pw")
install=$work/install
log=$install/MVReport0.log
# The messenger's port is drawn at random, as tests beside this one listen too: a port another
# process holds (the stand-in says it cannot listen) is drawn again, on a fresh install.
for _ in 1 2 3; do
  mport=$((30000 + RANDOM % 20000))
  lines=$(printf 'EnableMessenger=on\nMessengerProgram=%s\nMessengerPort=%s\nMessengerHost=messenger.moravel.test' \
    "$MESSENGER" "$mport")
  rm -rf "$install"
  MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$SHARD MORAVEL_INSTALL=$install MORAVEL_WORLD=messenger \
    MORAVEL_RUNTIME_DIR=$work MORAVEL_LOGIN_PORT=any MORAVEL_CONFIG_LINES="$lines" \
    bash "$ROOT/scripts/run" --auto-login demo --password-file "$work/pw" \
    --input-script "$work/input.txt" >"$work/run.out" 2>&1 &
  run_pid=$!
  done_=0
  wait_log_line "$install" "InputScript: the script is done" "$run_pid" 90 && done_=1
  grep -a -q -F "testmessenger: cannot listen on port $mport" "$work/run.out" || break
  kill -TERM "$run_pid" 2>/dev/null
  wait "$run_pid" 2>/dev/null
  run_pid=
done
mlog=$install/messenger/messenger.log
show() { cat "$work/run.out"; grep -a -E "^(AutoLogin|InputScript|CGMSSock|LaunchMessenger)" "$log" | tail -n 15;
  cat "$mlog" 2>/dev/null | cut -c1-200 | tail -n 20; }
[ "$done_" -eq 1 ] || { show; fail "the input script did not reach its end"; }
kill -TERM "$run_pid"
wait "$run_pid"
run_pid=

[ "$(grep -a -c "LaunchMessenger: started the messenger program" "$log")" -eq 1 ] ||
  { show; fail "the messenger was not started exactly once"; }
grep -a -q "CGMSSock: the messenger gave its token." "$log" || { show; fail "no token from the messenger"; }
grep -a -q "for 4242@messenger.moravel.test (language 8818; password of 16 characters)" "$mlog" ||
  { show; fail "the stand-in did not get the user and the password"; }
for line in '< /b demo' '< /s demo' '< /o 8' '< /q "Unknown"<7@messenger.moravel.test> "Brannoc of '; do
  grep -a -q -F "$line" "$mlog" || { show; fail "the stand-in never read: $line"; }
done
if grep -a -q -F "forged-test-pass" "$log" "$mlog" "$work/run.out"; then fail "the password shows in a log"; fi
echo "messenger link: launched once with the password on its input, token taken, book, list and a card"
