#!/usr/bin/env bash
# scripts/books-demo headless against the test server's books world: the input script plays to
# its end, every picture it names is written and passes its probe at its spot (the demo exits
# non-zero otherwise), and the server's log decodes what the client sent: the page requests, the
# written pages, the summaries, the message request and the post.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(dirname "$FORGE")
[ -x "$BIN/testshard" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$BIN/testshard MORAVEL_BOOKS_TIMEOUT=240 \
  bash "$ROOT/scripts/books-demo" "$work/out" >"$work/demo.out" 2>&1
rc=$?
out=$work/out/headless
[ "$rc" -eq 0 ] || { tail -n 40 "$work/demo.out"; fail "scripts/books-demo exited $rc"; }
for p in book writing board message compose; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
  grep -q "^$p: .*: ok$" "$out/probes.txt" || { cat "$out/probes.txt"; fail "no passing probe for $p.png"; }
done
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a probe failed"; }
grep -a -q -i 'error' "$out/client.log" && { grep -a -i 'error' "$out/client.log" | head -n 5; fail "the client logged an error"; }
[ -s "$out/server-messages.log" ] || fail "no server-messages.log: the server's message log was not copied"
# Each check fails on the wrong inputs made at its spot.
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/books-demo" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"
echo "books-demo: ok"
