# Sourced by the demo scripts: what every demo does around its own steps and checks. The programs
# (built, or named by MORAVEL_CLIENT, MORAVEL_FORGE and MORAVEL_SHARD), the private X server under
# --window, the output folder, the test server on a free port and its wait, the client's run until
# its input script ends, the log copies and the probes' verdict.
#
#   . "$ROOT/scripts/lib/demo.sh"
#   demo_checks() { demo_probe <<'PROBE' ... PROBE; }   # the checks over DEST, in python over
#                               # scripts/lib/probes.py (the script's --probes FOLDER runs them alone)
#   demo_begin NAME STEM "$@"   # NAME: the script's name; STEM: its MORAVEL_<STEM>_TIMEOUT and
#                               # MORAVEL_<STEM>_INSIDE_X
#   "$FORGE" --out "$INSTALL" ...; demo_start_server SCRIPT
#   ... the input script in "$DEST/input.txt" ...
#   demo_run_client; demo_stop_server; demo_collect
#   demo_checks; demo_end
#
# After demo_begin: ROOT WINDOW OUT MODE DEST TIMEOUT CLIENT FORGE SHARD WORK INSTALL PASSWORD_FILE
# VIDEO. DEMO_BUILD_TARGETS names more programs to build; DEMO_CLIENT_ENV holds more NAME=VALUE
# words for the client's environment, DEMO_CLIENT_ARGS more arguments.
. "$ROOT/scripts/lib/waiting.sh"

say() { echo "$DEMO: $*" >&2; }

demo_begin() {
  DEMO=$1
  local stem=$2
  shift 2
  # --probes FOLDER: only the checks (the script's demo_checks) over a folder a run wrote.
  if [ "${1:-}" = "--probes" ]; then
    DEST=$(cd "${2:?--probes needs a folder}" && pwd)
    DEMO_FAILED=0
    rm -f "$DEST/probes.txt"
    demo_checks
    exit "$DEMO_FAILED"
  fi
  WINDOW=0
  if [ "${1:-}" = "--window" ]; then
    WINDOW=1
    shift
  fi
  OUT=${1:-$ROOT/build/$DEMO}
  case "$OUT" in /*) ;; *) OUT=$PWD/$OUT ;; esac
  local timeout_var=MORAVEL_${stem}_TIMEOUT inside_var=MORAVEL_${stem}_INSIDE_X
  TIMEOUT=${!timeout_var:-90}
  if [ -z "${MORAVEL_CLIENT:-}" ]; then
    bash scripts/setup >/dev/null
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    say "building the client, the forge and the test server"
    # shellcheck disable=SC2086
    cmake --build build --target moravel forge testshard ${DEMO_BUILD_TARGETS:-} -j 4 >/dev/null
    export MORAVEL_CLIENT=$ROOT/build/moravel MORAVEL_FORGE=$ROOT/build/forge
    export MORAVEL_SHARD=${MORAVEL_SHARD:-$ROOT/build/testshard}
  fi
  CLIENT=$MORAVEL_CLIENT
  FORGE=${MORAVEL_FORGE:?MORAVEL_FORGE must name the forge when MORAVEL_CLIENT is set}
  SHARD=${MORAVEL_SHARD:-$(dirname "$FORGE")/testshard}
  [ -x "$SHARD" ] || { say "no test server at $SHARD"; exit 1; }
  # Under --window the whole script runs again inside a private X server.
  if [ "$WINDOW" -eq 1 ] && [ -z "${!inside_var:-}" ]; then
    command -v xvfb-run >/dev/null || { say "xvfb-run is missing: run scripts/setup"; exit 1; }
    export "$inside_var=1" MORAVEL_SHARD="$SHARD"
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --window "$OUT"
  fi
  MODE=headless
  [ "$WINDOW" -eq 1 ] && MODE=window
  DEST=$OUT/$MODE
  rm -rf "$DEST"
  mkdir -p "$DEST"
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/moravel-$DEMO.XXXXXX")
  chmod 700 "$WORK"
  INSTALL=$WORK/install
  shard_pid=""
  client_pid=""
  DEMO_DONE=0
  DEMO_FAILED=0
  trap demo_cleanup EXIT
  PASSWORD_FILE=$WORK/password
  (umask 077 && printf '%s\n' forged-test-pass >"$PASSWORD_FILE")
  VIDEO=dummy
  [ "$WINDOW" -eq 1 ] && VIDEO=x11
  DEMO_CLIENT_ENV=()
  DEMO_CLIENT_ARGS=()
}

# demo_browser: a recording browser for the client: what it would open is written to
# WORK/browser.log, never opened.
demo_browser() {
  cat >"$WORK/browser" <<BROWSER
#!/bin/sh
printf '%s\\n' "\$*" >>"$WORK/browser.log"
BROWSER
  chmod 700 "$WORK/browser"
  DEMO_CLIENT_ENV+=(MORAVEL_BROWSER="$WORK/browser")
}

demo_cleanup() {  # keeps the script's exit code
  local rc=$?
  if [ -n "$client_pid" ]; then kill -TERM "$client_pid" 2>/dev/null && wait "$client_pid" 2>/dev/null || true; fi
  if [ -n "$shard_pid" ]; then kill -TERM "$shard_pid" 2>/dev/null && wait "$shard_pid" 2>/dev/null || true; fi
  rm -rf "$WORK"
  exit "$rc"
}

# demo_world SCRIPT: SCRIPT when the test server has that world, else "" (the plain login road),
# saying so.
demo_world() {
  local usage
  usage=$("$SHARD" --list-scripts 2>&1 || true)  # an unknown argument: the usage with the names
  if grep -q -w -- "$1" <<<"$usage"; then
    echo "$1"
  else
    say "this test server has no \"$1\" world: it serves the login road only"
  fi
}

# demo_serve INSTALL SHARD [ARGS...]: the test server SHARD for INSTALL (with more ARGS) on a port
# of its own, written into INSTALL/login.cfg; sets port and shard_pid. Returns 1 when no port took.
demo_serve() {
  local install=$1 shard=$2
  shift 2
  mkdir -p "$install/testshard"
  for _ in 1 2 3 4 5 6 7 8; do
    port=$((20000 + (RANDOM % 20000)))
    printf 'LoginServer=127.0.0.1,%s\n' "$port" >"$install/login.cfg"
    (cd "$install/testshard" && MORAVEL_RUNTIME_DIR="$install/testshard" exec "$shard" --install "$install" "$@" \
      </dev/null >"$install/testshard/shard.out" 2>&1) &
    shard_pid=$!
    for _ in $(seq 1 20); do
      grep -q "cannot listen" "$install/testshard/shard.out" 2>/dev/null && break
      kill -0 "$shard_pid" 2>/dev/null || break
      nap 0.05
    done
    if kill -0 "$shard_pid" 2>/dev/null && ! grep -q "cannot listen" "$install/testshard/shard.out"; then
      return 0
    fi
    kill -TERM "$shard_pid" 2>/dev/null || true
    wait "$shard_pid" 2>/dev/null || true
    shard_pid=""
  done
  return 1
}

# demo_start_server SCRIPT [INSTALL]: the test server's world SCRIPT ("" for the login road) for
# INSTALL (default $INSTALL) on a port of its own. Sets port.
demo_start_server() {
  local script=$1 install=${2:-$INSTALL} args=()
  [ -n "$script" ] && args+=(--script "$script")
  demo_serve "$install" "$SHARD" "${args[@]}" ||
    { say "the test server did not start:"; cat "$install/testshard/shard.out" >&2; exit 1; }
  say "the test server listens on 127.0.0.1,$port${script:+ with the world \"$script\"}"
}

demo_stop_server() {
  [ -n "$shard_pid" ] || return 0
  kill -TERM "$shard_pid" 2>/dev/null || true
  wait "$shard_pid" 2>/dev/null || true
  shard_pid=""
}

# demo_run_client [NAME [INSTALL [INPUT]]]: one client run (audio to SDL's dummy driver unless
# DEMO_CLIENT_ENV says otherwise) until its input script (default DEST/input.txt) ends, the client
# leaves or TIMEOUT passes; its log as DEST/NAME.log (default client), its output as
# DEST/NAME.out. Returns 1, and leaves DEMO_DONE 0, when the script did not reach its end. With
# DEMO_MARK set, DEMO_MARK_SECONDS is the time from the log's first line holding it to the end.
# DEMO_ACCOUNT names the account (default demo), DEMO_SHOTS the pictures' folder (default DEST);
# DEMO_DISMISS the seconds after which a box is dismissed (default 30; set empty, boxes stand).
demo_run_client() {
  local name=${1:-client} install=${2:-$INSTALL} input=${3:-$DEST/input.txt} log done_=0 dismiss=()
  [ -n "${DEMO_DISMISS-30}" ] && dismiss=(--dismiss-after "${DEMO_DISMISS-30}")
  (cd "$install" && exec env MORAVEL_REGISTRY="$install/registry.txt" MORAVEL_RUNTIME_DIR="$install" \
    SDL_VIDEODRIVER=$VIDEO SDL_AUDIODRIVER=dummy MORAVEL_BOXES=stderr "${DEMO_CLIENT_ENV[@]}" \
    "$CLIENT" --auto-login "${DEMO_ACCOUNT:-demo}" --password-file "$PASSWORD_FILE" --shots "${DEMO_SHOTS:-$DEST}" \
    "${dismiss[@]}" --input-script "$input" "${DEMO_CLIENT_ARGS[@]}" </dev/null >"$WORK/$name.out" 2>&1) &
  client_pid=$!
  local mark_at=""
  if [ -n "${DEMO_MARK:-}" ] && wait_log_line "$install" "$DEMO_MARK" "$client_pid" "$TIMEOUT"; then
    mark_at=$(date +%s.%N)
  fi
  wait_log_line "$install" "InputScript: the script is done" "$client_pid" "$TIMEOUT" && done_=1
  DEMO_MARK_SECONDS=""
  [ -n "$mark_at" ] && DEMO_MARK_SECONDS=$(echo "$(date +%s.%N) - $mark_at" | bc)
  log=$WAIT_LOG
  kill -TERM "$client_pid" 2>/dev/null || true
  wait "$client_pid" 2>/dev/null || true
  client_pid=""
  [ -n "$log" ] && cp "$log" "$DEST/$name.log"
  cp "$WORK/$name.out" "$DEST/$name.out"
  if [ "$name" = client ]; then DEMO_DONE=$done_; fi
  if [ "$done_" -ne 1 ]; then
    say "$name: the input script did not reach its end; its last lines:"
    grep -a "InputScript:" "$DEST/$name.log" 2>/dev/null | tail -n 5 >&2 || true
    tail -n 15 "$DEST/$name.out" >&2 || true
    return 1
  fi
}

# demo_collect [INSTALL]: the server's output as DEST/server.log, its message log (written beside
# the install's login.cfg) as DEST/server-messages.log, the recording browser's as browser.log.
demo_collect() {
  local install=${1:-$INSTALL}
  cp "$install/testshard/shard.out" "$DEST/server.log" 2>/dev/null || true
  cp "$install/testshard-messages.log" "$DEST/server-messages.log" 2>/dev/null ||
    say "the test server wrote no message log"
  if [ -f "$WORK/browser.log" ]; then cp "$WORK/browser.log" "$DEST/browser.log"; fi
}

# demo_probe: runs the python checks on standard input over DEST (sys.argv[1]; scripts/lib is on
# the path, for probes.py) into DEST/probes.txt, and shows them. A failed check sets DEMO_FAILED.
demo_probe() {
  command -v python3 >/dev/null || { say "python3 is missing: run scripts/setup"; DEMO_FAILED=1; return; }
  PYTHONPATH="$ROOT/scripts/lib" python3 - "$DEST" >>"$DEST/probes.txt" || DEMO_FAILED=1
  cat "$DEST/probes.txt" >&2
}

# demo_end: the pictures written (in DEST and its folders), and the exit: 1 when the script did not
# end or a check failed.
demo_end() {
  local pictures="" p
  for p in "$DEST"/*.png "$DEST"/*/*.png; do  # a demo of several runs has a folder for each
    [ -e "$p" ] && pictures+=" ${p#"$DEST"/}"
  done
  say "pictures:${pictures:- none}"
  say "pictures and logs are in $DEST"
  [ "$DEMO_DONE" -eq 1 ] || exit 1
  [ "$DEMO_FAILED" -eq 0 ] || { say "a check failed (probes.txt)"; exit 1; }
  exit 0
}
