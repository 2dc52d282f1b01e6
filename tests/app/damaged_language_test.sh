#!/usr/bin/env bash
# A damaged language file of a side window read at the start (the chat's, the intro's subtitles,
# the options') is refused with one line naming it, and the client goes on: it plays the intro,
# runs its loop and ends by SIGTERM with 0. Such a file once ended the start with 1.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/waiting.sh"
work=$(mktemp -d)
pid=
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
"$FORGE" --out "$work/base" >/dev/null || fail "forge failed"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy MORAVEL_RUNTIME_DIR=$work
for name in chat intro options; do
  rm -rf "$work/install"
  cp -a "$work/base" "$work/install"
  file=$work/install/language/$name.enu
  [ -s "$file" ] || fail "the forge wrote no language/$name.enu"
  printf 'JUNK' | dd of="$file" bs=1 conv=notrunc status=none  # the FORM's tag is gone
  sed -i 's/^ClientFirstLaunch=.*/ClientFirstLaunch=yes/' "$work/install/mv.cfg"  # the intro plays
  (cd "$work/install" && MORAVEL_REGISTRY=$work/install/registry.txt exec "$MORAVEL") >"$work/out.txt" 2>&1 &
  pid=$!
  wait_log_line "$work/install" "WinMain: just before main program loop." "$pid" 60 ||
    { cat "$work/out.txt"; tail -n 20 "$work/install/MVReport0.log"; fail "$name.enu damaged: the client did not reach its loop"; }
  kill -TERM "$pid"
  wait "$pid"
  rc=$?
  pid=
  log=$work/install/MVReport0.log
  [ "$rc" -eq 0 ] || { tail -n 20 "$log"; fail "$name.enu damaged: the client exited $rc, expected 0"; }
  [ "$(grep -a -c "is damaged and not used" "$log")" -eq 1 ] ||
    { grep -a "damaged" "$log"; fail "$name.enu damaged: not one line"; }
  grep -a "is damaged and not used" "$log" | grep -q -F "$name.enu" || fail "the line does not name $name.enu"
  grep -a -q "PlayIntroMovie: " "$log" || fail "$name.enu damaged: the intro was not started"
done
echo "damaged language files: each refused with one line, the client went on"
