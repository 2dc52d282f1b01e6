#!/usr/bin/env bash
# The client on a forged install: managers start in their order, the loop runs, a second copy
# is refused with exit code 1 (so is a client while "MvClientApp" or "MvPatchApp" is held),
# and SIGTERM shuts down in reverse order with exit code 0.
set -u
MORAVEL=$1
FORGE=$2
work=$(mktemp -d)
pid=
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
"$FORGE" --out "$work/install" >/dev/null || { echo "forge failed"; exit 1; }
export MORAVEL_REGISTRY="$work/install/registry.txt" MORAVEL_RUNTIME_DIR="$work"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd "$work/install"
sed -i 's/^ClientFirstLaunch=.*/ClientFirstLaunch=yes/' mv.cfg   # the first start plays the intro once
sed -i 's/^MouseThread=.*/MouseThread=on/' mv.cfg   # the cursor timer thread runs, and stops at shutdown

# A running client ("MvClientApp") or patcher ("MvPatchApp") holds its lock file: a new client
# says so and ends at once with 1, without running the exit list.
refused_by_lock() {  # lock name, expected text
  local lockfile="$MORAVEL_RUNTIME_DIR/$1.lock" rc
  exec 9>"$lockfile"
  flock -n 9 || { echo "cannot take $lockfile"; exit 1; }
  "$MORAVEL" 9>&- >"$work/lock.out" 2>"$work/lock.err"
  rc=$?
  exec 9>&-
  [ "$rc" -eq 1 ] || { echo "with $1 held the client exited $rc, expected 1"; cat "$work/lock.err"; exit 1; }
  grep -q -F "[ERROR] $2" "$work/lock.err" || { echo "with $1 held: no box on stderr"; cat "$work/lock.err"; exit 1; }
  grep -q -F "[box] ERROR $2" MVReport0.log || { echo "with $1 held: no box in the log"; exit 1; }
  if grep -q -F "MVReport: stopping..." MVReport0.log; then echo "with $1 held the exit list ran"; exit 1; fi
  rm -f MVReport0.log
}
refused_by_lock MvClientApp "Another instance of MV is already running."
refused_by_lock MvPatchApp "An instance of MV Patch is already running."
"$MORAVEL" >"$work/out1.txt" 2>&1 &
pid=$!
log="$work/install/MVReport0.log"
for _ in $(seq 1 200); do
  grep -q "WinMain: just before main program loop." "$log" 2>/dev/null && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.05
done
grep -q "WinMain: just before main program loop." "$log" || { echo "client did not reach its loop"; cat "$log" "$work/out1.txt"; exit 1; }

"$MORAVEL" >"$work/out2.txt" 2>&1
rc2=$?
[ "$rc2" -eq 1 ] || { echo "second copy exited $rc2, expected 1"; cat "$work/out2.txt"; exit 1; }
grep -q "Another copy of MV is already running!" "$work/install/MVReport1.log" || { echo "second copy gave no reason"; exit 1; }

# The first client has run its loop all the while the second one started and was refused.
kill -0 $pid 2>/dev/null || { echo "the first client ended before its SIGTERM"; cat "$log"; exit 1; }
kill -TERM $pid
wait $pid
rc=$?
[ "$rc" -eq 0 ] || { echo "client exited $rc after SIGTERM, expected 0"; cat "$log"; exit 1; }

expect_order() {  # the lines must appear in this order
  local last=0 n
  for line in "$@"; do
    n=$(grep -n -F -m1 "$line" "$log" | cut -d: -f1)
    [ -n "$n" ] || { echo "missing log line: $line"; exit 1; }
    [ "$n" -gt "$last" ] || { echo "out of order: $line"; exit 1; }
    last=$n
  done
}
expect_order "reached winmain!" "MemoryManager::start" "FileManager::startup" "MouseManager::startup: begin." \
  "GraphicManager::startup: begin." "DrawManager::startup: begin." "TextManager::startup: begin." \
  "MapManager::startup: begin." "SkipDrawHandler::startup: begin." "CVersionManager::startup: begin." \
  "HueManager::startup: begin." "FontManager::startup: started." "CObjectManager::startup: begin." \
  "CGumpManager::startup(): begin." "PacketManager::startup: begin." "CWinApp::startup(): begin." \
  "MusicManager::CMusicManager(): begin." "SoundManager::CSoundManager(): begin." "PathManager::startup: begin." \
  "MdariVunager::startup: begin." "RegionManager::startup: begin." "WeatherManager::startup: begin." \
  "thelightthingie::startup: begin." "WinMain: just before main program loop." \
  "thelightthingie::shutdown: begin." "WeatherManager::shutdown: begin." "PathManager::shutdown: begin." \
  "SoundManager::Shutdown: begin." "MusicManager::Shutdown: begin." "CApp::shutdown: begin." \
  "CGumpManager::shutdown(): begin." "CObjectManager::shutdown: begin." "FontManager::shutdown: stopping..." \
  "MouseManager::shutdown: begin." "MemoryManager::shutdown: stopping..." "MVReport: stopping..."
grep -q "PlayIntroMovie" "$log" || { echo "first launch did not ask for the intro"; exit 1; }
grep -q "^ClientFirstLaunch=no" mv.cfg || { echo "ClientFirstLaunch not written back"; exit 1; }
echo "startup order, second copy and shutdown ok"
