#!/usr/bin/env bash
# An unattended run whose road cannot go on ends by itself: no login server answers, the box that
# says so stands, and after --give-up-after seconds the client logs the screen it waited on and
# exits with code 3 through its normal shutdown.
set -u
MORAVEL=$1
FORGE=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
"$FORGE" --out "$work/install" >/dev/null || fail "forge failed"
cd "$work/install"
# A port nobody listens on: the connection is refused at once.
echo "LoginServer=127.0.0.1,1" >login.cfg
(umask 077 && echo forged-test-pass >"$work/pw")
MORAVEL_REGISTRY=$PWD/registry.txt MORAVEL_RUNTIME_DIR=$work MORAVEL_BOXES=stderr \
  timeout 60 "$MORAVEL" --auto-login demo --password-file "$work/pw" --give-up-after 2 >"$work/out.txt" 2>&1
rc=$?
log=$work/install/MVReport0.log
[ "$rc" -eq 3 ] || { cat "$work/out.txt"; tail -n 20 "$log"; fail "the client exited $rc, expected 3"; }
grep -a -q "AutoLogin: gave up after 2 s waiting on a message box \"Couldn't connect" "$log" ||
  { grep -a AutoLogin "$log"; fail "no line naming the box it waited on"; }
grep -a -q -F "MVReport: stopping..." "$log" || fail "the shutdown did not run"
echo "give up: exit 3 after the box stood 2 s"
