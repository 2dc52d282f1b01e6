#!/usr/bin/env bash
# scripts/dialogs-demo headless against the test server's dialogs world: the input script plays to
# its end, every picture it names is written and the probed ones pass (the demo exits non-zero
# otherwise), the server decodes every answer of the windows and the client logs no error.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(dirname "$FORGE")
[ -x "$BIN/testshard" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard \
  MORAVEL_DIALOGS_TIMEOUT=240 bash "$ROOT/scripts/dialogs-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/dialogs-demo exited $rc"; }
for p in gump-page1 gump-filled gump-page2 menu menu-next textmenu-refused query tip tip-next dead death-menu; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
done
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a probe failed"; }
[ -s "$out/client-errors.log" ] && fail "the client logged errors"
[ -s "$out/server-messages.log" ] || fail "no server-messages.log: the server's message log was not copied"
# Each check (the replies' fields among them) fails on the wrong inputs made at its spot.
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/dialogs-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "dialogs-demo: ok"
