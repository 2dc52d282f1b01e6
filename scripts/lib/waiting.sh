# Sourced by the session scripts and the tests that drive the client: waiting without starting a
# process per look (a fork here costs more than most of what is waited for).

# nap SECONDS: a sleep inside the shell: a read that times out on a pipe nobody writes to (the
# shell holds both ends, so the read never sees its end).
exec {NAP_FD}<> <(:)
nap() { read -r -t "$1" -u "$NAP_FD" _ || true; }

# wait_log_line DIR TEXT PID SECONDS: waits until the client's log
# (the first DIR/MVReport*.log) has a line containing TEXT, the process PID has ended, or SECONDS
# have passed. Returns 0 when the line came; WAIT_LOG names the log (empty when none appeared).
# The log is followed as it grows (one reader, woken by the file system) instead of read again
# from its start a few times a second: those rereads of a log of megabytes once took more time
# than the client itself.
wait_log_line() {
  local dir=$1 text=$2 pid=$3 seconds=$4 tenths=0 logs
  WAIT_LOG=""
  while [ -z "$WAIT_LOG" ]; do
    logs=("$dir"/MVReport*.log)
    [ -e "${logs[0]}" ] && { WAIT_LOG=${logs[0]}; break; }
    kill -0 "$pid" 2>/dev/null || return 1
    [ "$tenths" -ge $((seconds * 10)) ] && return 1
    nap 0.1
    tenths=$((tenths + 1))
  done
  local left=$((seconds - tenths / 10))
  [ "$left" -gt 0 ] || left=1
  # tail ends with the client (--pid) or when grep has gone and it writes again.
  timeout "$left" grep -a -q -m 1 -F -- "$text" < <(exec tail -n +1 -F --pid="$pid" "$WAIT_LOG" 2>/dev/null)
}

# free_port LOW HIGH: prints a port from LOW to HIGH that nothing listens on now (for a stand-in
# the client starts later, so that no second try can be made when the port is taken); prints
# nothing when none of 64 draws was free. Draw from above the ports the system hands out to
# connections (32768 to 60999) and those the test servers use (20000 to 39999).
free_port() {
  python3 -c '
import random, socket, sys
for _ in range(64):
    p = random.randint(int(sys.argv[1]), int(sys.argv[2]))
    with socket.socket() as s:
        try:
            s.bind(("0.0.0.0", p))
        except OSError:
            continue
    print(p)
    break
' "$1" "$2"
}
