#!/usr/bin/env bash
# scripts/run as a user runs it without a display: the client under the script's private Xvfb.
# Ctrl+C (SIGINT to the whole process group), SIGTERM or SIGHUP to the script each end in the
# client's normal shutdown with exit 0, and no Xvfb is left; a message box (here: another
# instance's lock held) goes to stderr and the log instead of blocking, and the run ends with 1.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/waiting.sh"
command -v Xvfb >/dev/null || { echo "Xvfb missing (scripts/setup installs it)"; exit 1; }
work=$(mktemp -d)
group=
cleanup() {  # a failed check: let the script stop its client and Xvfb (2 s at most), then make sure
  if [ -n "$group" ]; then
    if kill -TERM "$group" 2>/dev/null; then
      for _ in $(seq 1 20); do
        kill -0 -- "-$group" 2>/dev/null || break
        nap 0.1
      done
    fi
    kill -KILL -- "-$group" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_INSTALL=$work/install MORAVEL_RUNTIME_DIR=$work

# Job control, as in a terminal: each run is a process group of its own, and SIGINT is not
# ignored in it (a shell without job control starts background jobs with SIGINT ignored).
set -m
start_run() {
  bash "$ROOT/scripts/run" >"$work/run.out" 2>&1 &
  group=$!
}
wait_run() {  # the run's exit code, or 124 after 30 s
  local i
  for i in $(seq 1 300); do
    kill -0 "$group" 2>/dev/null || { wait "$group"; return $?; }
    nap 0.1
  done
  return 124
}
xvfb_gone() {
  local num
  num=$(sed -n 's/.*private Xvfb on :\([0-9]*\) .*/\1/p' "$work/run.out")
  [ -n "$num" ] || { echo "the run did not say which display it made"; cat "$work/run.out"; exit 1; }
  [ ! -e "/tmp/.X$num-lock" ] || { echo "Xvfb :$num is still there"; exit 1; }
}

for how in "INT group" "TERM script" "HUP script"; do
  set -- $how
  log=$work/install/MVReport0.log
  rm -f "$log"
  start_run
  for _ in $(seq 1 300); do
    grep -q "WinMain: just before main program loop." "$log" 2>/dev/null && break
    kill -0 "$group" 2>/dev/null || break
    nap 0.1
  done
  grep -q "WinMain: just before main program loop." "$log" 2>/dev/null || { echo "$how: no main loop"; cat "$work/run.out"; exit 1; }
  if [ "$2" = group ]; then kill "-$1" -- "-$group"; else kill "-$1" "$group"; fi
  wait_run
  rc=$?
  [ "$rc" -eq 0 ] || { echo "$how: the run exited $rc, expected 0"; cat "$work/run.out"; tail -n 5 "$log"; exit 1; }
  grep -q "the client exited with 0" "$work/run.out" || { echo "$how: the client did not exit with 0"; exit 1; }
  for line in "CApp::shutdown: begin." "MemoryManager::shutdown: stopping..." "MVReport: stopping..."; do
    grep -q -F "$line" "$log" || { echo "$how: no shutdown line '$line'"; exit 1; }
  done
  xvfb_gone
  group=
done

# A box on the private display would wait for ever: it goes to stderr and the log instead.
exec 9>"$work/MvClientApp.lock"
flock -n 9 || { echo "cannot take the lock"; exit 1; }
rm -f "$work/install/MVReport0.log"
start_run
wait_run
rc=$?
exec 9>&-
[ "$rc" -eq 1 ] || { echo "box under Xvfb: the run exited $rc, expected 1"; cat "$work/run.out"; exit 1; }
grep -q -F "[ERROR] Another instance of MV is already running." "$work/run.out" || { echo "box not on stderr"; exit 1; }
grep -q -F "[box] ERROR Another instance of MV is already running." "$work/install/MVReport0.log" || { echo "box not in the log"; exit 1; }
xvfb_gone
group=
echo "scripts/run under Xvfb: SIGINT, SIGTERM, SIGHUP and a box ok"
