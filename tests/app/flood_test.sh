#!/usr/bin/env bash
# A hostile server's floods, headless: the client logged in unattended on the test server's play
# world types "flood KIND N" (N messages of one kind at once, shard_flood.h), one run per kind.
# After the flood the client's memory has grown at most 50 MB and the browser started at most
# once; a SIGTERM in the middle of a second flood ends it with exit 0. Each kind's growth, stall
# and end go to the output as a table. The stall runs from the moment the server's connection has
# taken the flood's last byte (its "flood written" line: the server's own building and sending of
# megabytes, slow on a loaded machine, is not the client's) to the server's receipt of the typed
# line (for the text queries, which hold the keyboard, of the reply to the first Escape: the
# player's keys after it come one a game tick, the script's pace and not the client's). The client
# answers within 1 s of the flood and ends within 1 s of SIGTERM (0.2-0.4 s each kind, with the
# sanitizer build's tests running four at once on the same two cores). Both are the client's own
# time: what its main thread spent ready to run but waiting for a core (its run-queue wait, from
# /proc/PID/schedstat, read as the server's log says the flood was written, as the answer comes
# and through the end) is taken off the wall time, since on CI's two cores shared with the other
# stages' tests it once made 1.3-1.8 s of a stall (and 0.9 s of an end) that took 0.2 s alone.
# The wall times themselves, queue and all, stay within 10 s. The unbounded
# windows, each composed as it came, and the burst digested whole before the quit flag was seen
# went far beyond these (a minute and more for 10,000 messages; 4 s for 10,000 layout windows
# composed at once, 1 s for as many picture menus).
#
#   flood_test.sh CLIENT FORGE        MORAVEL_FLOOD_KINDS and MORAVEL_FLOOD_COUNT narrow a run;
#                                     MORAVEL_FLOOD_KEEP=DIR keeps the logs there
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/waiting.sh"
SHARD=$(dirname "$FORGE")/testshard
[ -x "$SHARD" ] || { echo "no test server beside the forge"; exit 1; }
KINDS=${MORAVEL_FLOOD_KINDS:-0x7C 0xAB 0xA6 0xB0 0x88 0xA5 0x90 0x9E 0x6F}
COUNT=${MORAVEL_FLOOD_COUNT:-10000}
MAX_GROWTH_KB=$((50 * 1024))
MAX_STALL_MS=1000
MAX_TERM_MS=1000
MAX_STALL_WALL_MS=10000
MAX_TERM_WALL_MS=10000
REACH_S=120
# Under the sanitizers (MORAVEL_FLOOD_SANITIZED=1, set by CTest there) memory and time are the
# sanitizer's: 1,000 messages a flood, and only the clean end is checked (the exit, with the leak
# scan of the whole heap, took 1.2-1.4 s on two loaded cores, and more beside a full test run).
SANITIZED=${MORAVEL_FLOOD_SANITIZED:-0}
if [ "$SANITIZED" = 1 ]; then
  COUNT=${MORAVEL_FLOOD_COUNT:-1000}
  MAX_GROWTH_KB=$((1 << 30)) MAX_STALL_MS=$((1 << 30)) MAX_TERM_MS=20000 REACH_S=240
  MAX_STALL_WALL_MS=$((1 << 30)) MAX_TERM_WALL_MS=30000
fi
work=$(mktemp -d)
run_pid=
cleanup() {
  [ -n "$run_pid" ] && kill -TERM "$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null
  [ -n "${MORAVEL_FLOOD_KEEP:-}" ] && mkdir -p "$MORAVEL_FLOOD_KEEP" && cp -r "$work"/. "$MORAVEL_FLOOD_KEEP"/
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL ($kind): $*"; failed=1; }
(umask 077 && echo forged-test-pass >"$work/pw")
cat >"$work/browser" <<BROWSER
#!/bin/sh
printf '%s\\n' "\$*" >>"$work/browser.log"
BROWSER
chmod 700 "$work/browser"

rss_kb() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status" 2>/dev/null; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The time (ms) of the first line of the server's log with TEXT: its "[now]" prefix.
server_time() { grep -a -F -m 1 -- "$2" "$1" | sed -n 's/^\[\([0-9]*\)\].*/\1/p'; }
# queued_ms PID: the run-queue wait of PID's main thread so far (ms), in QUEUED (empty once it has
# ended). A read of the shell's own: no process is started for it.
queued_ms() {
  local run wait slices
  QUEUED=
  read -r run wait slices 2>/dev/null <"/proc/$1/schedstat" && QUEUED=$((wait / 1000000))
}
# follow_flood SERVER_LOG PID ANSWER OUT: follows the server's log and writes PID's run-queue wait
# to OUT.written when the first flood has been written and to OUT.answered when the line ANSWER
# comes (a reader woken by the file system: the moments are the log's, within a few ms).
follow_flood() {
  local line
  while IFS= read -r line; do
    case $line in
      *"flood written: $COUNT of"*) queued_ms "$2"; echo "$QUEUED" >"$4.written" ;;
      *"$3"*) queued_ms "$2"; echo "$QUEUED" >"$4.answered"; break ;;
    esac
  done < <(exec tail -n +1 -F --pid="$2" "$1" 2>/dev/null)
}
printf '%-6s %12s %12s %10s %10s %10s %10s\n' kind "RSS before" "growth (kB)" "stall ms" "queued ms" \
  "TERM ms" "queued ms"
for kind in $KINDS; do
  install=$work/install-$kind
  rm -f "$work/browser.log"
  # The text queries hold the keyboard: the player cancels the ones left (Escape, one a game
  # tick; at most four are open) before typing.
  cancel=
  [ "$kind" = 0xAB ] && cancel=$'escape\nescape\nescape\nescape'
  cat >"$work/input.txt" <<INPUT
wait walk-idle
wait frames 10
say flood-before
wait frames 20
type flood $kind $COUNT
enter
wait journal flood done
$cancel
type flood-answered
enter
wait frames 5
say flood-after
wait frames 20
type flood $kind $COUNT
enter
wait journal never comes
INPUT
  # Music off: the first song's soundfont, read once on entering the world, would otherwise race
  # the flood for the main thread.
  MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$SHARD MORAVEL_INSTALL=$install \
    MORAVEL_RUNTIME_DIR=$work MORAVEL_LOGIN_PORT=any MORAVEL_BROWSER=$work/browser MORAVEL_CONFIG_LINES=Music=off \
    bash "$ROOT/scripts/run" --auto-login demo --password-file "$work/pw" --input-script "$work/input.txt" \
    >"$work/run.out" 2>&1 &
  run_pid=$!
  server=$install/testshard-world.log
  show() { tail -n 5 "$work/run.out"; grep -a -E "^(AutoLogin|InputScript)" "$install"/MVReport0.log | tail -n 8; tail -n 5 "$server"; }
  if ! wait_log_line "$install" "flood-before" "$run_pid" "$REACH_S"; then
    show; fail "the client did not reach the world"; kill -TERM "$run_pid" 2>/dev/null; wait "$run_pid"; run_pid=; continue
  fi
  client=$(sed -n 's/.*client started (pid \([0-9]*\)).*/\1/p' "$work/run.out" | head -n 1)
  before=$(rss_kb "$client")
  answer='speech "flood-answered"'
  [ "$kind" = 0xAB ] && answer='text entry reply (0xAC)'
  rm -f "$work/queued.written" "$work/queued.answered"
  follow_flood "$server" "$client" "$answer" "$work/queued" &
  follower=$!
  if ! wait_log_line "$install" "flood-after" "$run_pid" 240; then
    show; fail "the client did not answer after the flood"; kill -KILL "$client" 2>/dev/null; wait "$run_pid"; run_pid=; continue
  fi
  wait "$follower" 2>/dev/null
  after=$(rss_kb "$client")
  growth=$((after - before))
  sent=$(server_time "$server" "flood written: $COUNT of")
  answered=$(server_time "$server" 'speech "flood-answered"')
  if [ "$kind" = 0xAB ]; then
    first=$(server_time "$server" 'text entry reply (0xAC)')
    [ -n "$first" ] && answered=$first
  fi
  if [ -z "$sent" ] || [ -z "$answered" ]; then
    show; fail "the server's log has no end of the flood or no answer"; sent=0 answered=$((1 << 30))
  fi
  stall=$((answered - sent))
  read -r q_written 2>/dev/null <"$work/queued.written" || q_written=
  read -r q_answered 2>/dev/null <"$work/queued.answered" || q_answered=
  if [ -n "$q_written" ] && [ -n "$q_answered" ]; then
    stall_queued=$((q_answered - q_written))
  else
    show; fail "no run-queue wait was read at the flood's end and at the answer"; stall_queued=0
  fi
  # The second flood: SIGTERM as soon as the server has sent it.
  limit=$(($(now_ms) + 30000))
  while [ "$(grep -a -c -F "flood: $COUNT of" "$server")" -lt 2 ] && [ "$(now_ms)" -lt "$limit" ]; do nap 0.01; done
  queued_ms "$client"
  q_term=$QUEUED q_last=$QUEUED
  t0=$(now_ms)
  kill -TERM "$client" 2>/dev/null
  # Until the end, or the hard bound of the wall time (the queued time read as the end nears).
  limit=$((t0 + MAX_TERM_WALL_MS + 1000))
  while [ "$(now_ms)" -lt "$limit" ]; do
    queued_ms "$client"
    [ -n "$QUEUED" ] && kill -0 "$client" 2>/dev/null || break
    q_last=$QUEUED
    nap 0.01
  done
  term=$(($(now_ms) - t0))
  term_queued=0
  [ -n "$q_term" ] && term_queued=$((q_last - q_term))
  kill -0 "$client" 2>/dev/null && kill -KILL "$client"
  wait "$run_pid"
  rc=$?
  run_pid=
  printf '%-6s %12s %12s %10s %10s %10s %10s\n' "$kind" "$before" "$growth" "$stall" "$stall_queued" \
    "$term" "$term_queued"
  [ "$growth" -le "$MAX_GROWTH_KB" ] || fail "the client grew by $growth kB (at most $MAX_GROWTH_KB)"
  [ $((stall - stall_queued)) -le "$MAX_STALL_MS" ] \
    || fail "the client answered $((stall - stall_queued)) ms of its own after the flood (at most $MAX_STALL_MS)"
  [ "$stall" -le "$MAX_STALL_WALL_MS" ] || fail "the client answered $stall ms after the flood (at most $MAX_STALL_WALL_MS)"
  [ $((term - term_queued)) -le "$MAX_TERM_MS" ] \
    || fail "SIGTERM during the flood took $((term - term_queued)) ms of its own (at most $MAX_TERM_MS)"
  [ "$term" -le "$MAX_TERM_WALL_MS" ] || fail "SIGTERM during the flood took $term ms (at most $MAX_TERM_WALL_MS)"
  [ "$rc" -eq 0 ] || fail "the client exited with $rc after SIGTERM"
  if [ "$kind" = 0xA5 ]; then
    starts=$(wc -l <"$work/browser.log" 2>/dev/null || echo 0)
    [ "$starts" -le 2 ] || fail "the browser started $starts times"
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "floods: every kind within its memory, its answer and the hard bound of its end"
