# The intro's fall-back movie on a forged install: no intro.wve, but music/intro.avi and
# ShowIntroAnim=on, sound and music on. The client starts with --auto-login against the test server, its sound on
# SDL's disk driver; an input script that opens on the movie takes avi.png mid-play, right-clicks
# (the movie goes on) and takes avi-rclick.png, then a key ends the movie and the world is reached
# (avi-world.png). The pictures' frame counters are read at their spot (the eight cells along the top).
#
#   . scripts/lib/avi-demo.sh
#   avi_demo DEST CLIENT FORGE SHARD VIDEO_DRIVER TIMEOUT
#
# Writes into DEST: avi.png avi-rclick.png avi-world.png, avi-probes.txt, avi-client.log,
# avi-server.log, avi-mix.raw (the sound, S16 stereo at the device's rate). Returns non-zero when
# the run did not reach its end or a check failed. Needs scripts/lib/demo.sh (demo_serve).

avi_demo() {
  local dest=$1 client=$2 forge=$3 shard=$4 video=$5 timeout=$6
  local work install spid="" cpid="" rc=0 log=""
  work=$(mktemp -d "${TMPDIR:-/tmp}/moravel-avi.XXXXXX")
  chmod 700 "$work"
  install=$work/install
  "$forge" --out "$install" --intro-avi --audio >/dev/null || { rm -rf "$work"; return 1; }
  rm -f "$install/music/intro.wve"
  (umask 077 && printf 'forged-test-pass\n' >"$work/password")
  mkdir -p "$dest"
  if ! demo_serve "$install" "$shard"; then
    echo "avi-demo: the test server did not start" >&2
    rm -rf "$work"
    return 1
  fi
  spid=$shard_pid
  cat >"$dest/avi-input.txt" <<'INPUT'
wait avi-frame 8
shot avi
say a right click: the movie goes on
rclick screen 320 400
wait avi-frame 16
shot avi-rclick
say a key ends the movie
escape
wait screen world
wait frames 10
shot avi-world
say the avi demo is done
INPUT
  (cd "$install" && MORAVEL_REGISTRY="$install/registry.txt" MORAVEL_RUNTIME_DIR="$install" \
    SDL_VIDEODRIVER=$video SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dest/avi-mix.raw" \
    MORAVEL_BOXES=stderr exec "$client" --auto-login demo --password-file "$work/password" --shots "$dest" \
    --dismiss-after 30 --input-script "$dest/avi-input.txt" </dev/null >"$work/client.out" 2>&1) &
  cpid=$!
  wait_log_line "$install" "InputScript: the script is done" "$cpid" "$timeout" || rc=1
  log=$WAIT_LOG
  kill -TERM "$cpid" 2>/dev/null || true
  wait "$cpid" 2>/dev/null || true
  kill -TERM "$spid" 2>/dev/null || true
  wait "$spid" 2>/dev/null || true
  [ -n "$log" ] && cp "$log" "$dest/avi-client.log"
  cp "$install/testshard/shard.out" "$dest/avi-server.log" 2>/dev/null || true
  if [ "$rc" -ne 0 ]; then
    echo "avi-demo: the input script did not reach its end" >&2
    tail -n 15 "$work/client.out" >&2
  fi
  python3 - "$dest" "$(dirname "${BASH_SOURCE[0]}")" >"$dest/avi-probes.txt" <<'PROBE' || rc=1
import os, sys
dest = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from png_probe import load
def counter(img):
    # The movie's 160 x 120 pictures fill the client: cell b's middle is at x (20b + 10), y 8 of them.
    w, h, bpp, rows = img
    n = 0
    for b in range(8):
        x, y = (20 * b + 10) * w // 160, 8 * h // 120
        n = n << 1 | (1 if rows[y][x * bpp] > 128 else 0)
    return n
bad = 0
def check(name, what, ok, detail):
    global bad
    print('%s: %s: %s: %s' % (name, what, detail, 'ok' if ok else 'FAILED'))
    bad += 0 if ok else 1
imgs = {}
for n in ['avi', 'avi-rclick', 'avi-world']:
    p = os.path.join(dest, n + '.png')
    if os.path.exists(p): imgs[n] = load(p)
    else: check(n, 'the picture', False, 'missing')
if 'avi' in imgs:
    c = counter(imgs['avi']); check('avi', 'the frame counter mid-play', 7 <= c <= 9, 'picture %d' % c)
if 'avi-rclick' in imgs:
    c = counter(imgs['avi-rclick'])
    check('avi-rclick', 'still playing after the right click', 15 <= c <= 17, 'picture %d' % c)
if 'avi-world' in imgs and 'avi' in imgs:
    c = counter(imgs['avi-world']); check('avi-world', 'the movie is gone', c != counter(imgs['avi']), 'counter cells read %d' % c)
log = open(os.path.join(dest, 'avi-client.log'), 'rb').read().decode('latin-1') if os.path.exists(os.path.join(dest, 'avi-client.log')) else ''
check('log', 'the movie was ended by the key', 'PlayIntroAvi: ended by the player' in log, 'PlayIntroAvi line')
check('log', 'the world reached', 'in the world' in log, 'AutoLogin line')
inits = log.count('SoundManager::Init: audio device')
shut = log.find('SoundManager::Shutdown: begin')
check('log', 'the sound effects gave the device up and took it back', inits == 2 and 0 <= shut < log.rfind('SoundManager::Init: audio device'), '%d inits' % inits)
sys.exit(1 if bad else 0)
PROBE
  if [ -s "$dest/avi-mix.raw" ] && command -v sox >/dev/null; then
    local rate
    rate=$(grep -a -o "at [0-9]* Hz" "$dest/avi-client.log" 2>/dev/null | head -n 1 | awk '{print $2}')
    local level
    level=$(sox -t raw -r "${rate:-48000}" -e signed -b 16 -c 2 "$dest/avi-mix.raw" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
    if awk -v a="$level" 'BEGIN { exit !(a > 0.003) }'; then
      echo "avi-mix.raw: the movie's tone: RMS amplitude $level (floor 0.003): ok" >>"$dest/avi-probes.txt"
    else
      echo "avi-mix.raw: the movie's tone: RMS amplitude $level (floor 0.003): FAILED" >>"$dest/avi-probes.txt"
      rc=1
    fi
  fi
  rm -rf "$work"
  return "$rc"
}
