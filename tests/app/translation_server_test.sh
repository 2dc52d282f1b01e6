#!/usr/bin/env bash
# The client starts the translation server named by TranslationServerProgram with its port and
# the install folder, connects to it, and ends it at shutdown. The stand-in server sits beside the
# forge in the build folder.
set -u
MORAVEL=$1
FORGE=$2
TRANSLATOR=$(dirname "$FORGE")/testtranslator
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$TRANSLATOR" ] || fail "no stand-in server at $TRANSLATOR"
"$FORGE" --out "$work/install" >/dev/null || fail "forge failed"
cd "$work/install"
cp mv.cfg mv.cfg.forged
# A port nobody listens on for the login: the client gives up after 2 s and shuts down.
echo "LoginServer=127.0.0.1,1" >login.cfg
(umask 077 && echo forged-test-pass >"$work/pw")
log=$work/install/MVReport0.log
# The server's port is drawn at random, as tests beside this one listen too: a port another
# process holds (the client leaves the server unstarted, or the server cannot listen) is drawn again.
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 20000))
  {
    cat mv.cfg.forged
    echo "TranslationServer=on"
    echo "TranslationServerIPAddress=127.0.0.1,$port"
    echo "TranslationServerProgram=$TRANSLATOR"
  } >mv.cfg
  rm -f MVReport*.log
  MORAVEL_REGISTRY=$PWD/registry.txt MORAVEL_RUNTIME_DIR=$work MORAVEL_BOXES=stderr \
    timeout 60 "$MORAVEL" --auto-login demo --password-file "$work/pw" --give-up-after 2 >"$work/out.txt" 2>&1
  rc=$?
  grep -a -q -E "another program listens on port $port;|testtranslator: cannot listen on port $port" \
    "$work/out.txt" "$log" || break
done
[ "$rc" -eq 3 ] || { cat "$work/out.txt"; tail -n 20 "$log"; fail "the client exited $rc, expected 3"; }
grep -a -q "LanguageTranslationServer::connect: connected to the translation server on port $port" "$log" ||
  { grep -a LanguageTranslationServer "$log"; cat "$work/out.txt"; fail "the client did not connect"; }
grep -a -q -F "testtranslator: listening on port $port" "$work/out.txt" || fail "the server was not started on the port"
# The server held its lock while it ran; it is free once the client has ended it.
lock="$work/Moravel Local Translation Server.lock"
[ -e "$lock" ] || fail "the server never took its lock"
flock -n "$lock" true || fail "the server still runs after the client's shutdown"
echo "translation server: started on port $port, connected, ended at shutdown"
