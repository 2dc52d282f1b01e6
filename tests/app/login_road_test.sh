#!/usr/bin/env bash
# scripts/login-road headless against the test server: the road's four pictures, each refusal's
# box and the login screen after it, a log line per step of the driver, no password anywhere,
# each check failing on the wrong inputs made at its spot, and a password file open to others
# refused before anything starts.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SHARD=$(dirname "$FORGE")/testshard
[ -x "$SHARD" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$SHARD MORAVEL_ROAD_TIMEOUT=40 \
  bash "$ROOT/scripts/login-road" "$work/out" >"$work/road.out" 2>&1
rc=$?
[ "$rc" -eq 0 ] || { cat "$work/road.out"; fail "scripts/login-road exited $rc"; }
out=$work/out/headless
for p in login servers characters world; do
  [ -s "$out/road/$p.png" ] || fail "no $p.png"
done
steps=$out/road/steps.log
for line in "typed the account 'demo' and the password from the file" "the panel's OK" \
  "chose the server list's row 1, 'Aldmere'" "double-clicked the character row 1, 'Brannoc'" \
  "in the world as 'Brannoc'"; do
  grep -q -F "$line" "$steps" || { cat "$steps"; fail "no step '$line'"; }
done
for r in bad-password inuse blocked invalid troubled; do
  ls "$out/refuse-$r"/box-*.png >/dev/null 2>&1 || fail "refuse-$r: no picture of its box"
  [ -s "$out/refuse-$r/login-2.png" ] || fail "refuse-$r: no login screen after the box"
  grep -q "pressed the button of the box" "$out/refuse-$r/steps.log" || fail "refuse-$r: the box was not pressed"
done
grep -r -q -F "forged-test-pass" "$out" && fail "the password is in $(grep -r -l -F forged-test-pass "$out")"
grep -q -v ": ok$" "$out/probes.txt" && { cat "$out/probes.txt"; fail "a check failed"; }
python3 "$ROOT/scripts/lib/probe_mutants.py" "$ROOT/scripts/login-road" "$out" >"$work/mutants.txt" 2>&1 ||
  { cat "$work/mutants.txt"; fail "a check passed a wrong input (or failed on the run's own output)"; }
tail -n 1 "$work/mutants.txt"

# A password file that others may read is refused with exit code 2, before the main loop.
install=$work/install
"$FORGE" --out "$install" >/dev/null
printf 'forged-test-pass\n' >"$work/open-pw"
chmod 644 "$work/open-pw"
(cd "$install" && MORAVEL_REGISTRY="$install/registry.txt" MORAVEL_RUNTIME_DIR="$install" MORAVEL_BOXES=stderr \
  timeout 60 "$MORAVEL" --auto-login demo --password-file "$work/open-pw" >"$work/open.out" 2>&1)
rc=$?
[ "$rc" -eq 2 ] || { cat "$work/open.out"; fail "an open password file: exit $rc, expected 2"; }
grep -q "mode 0644" "$work/open.out" || { cat "$work/open.out"; fail "no reason given for the open file"; }
grep -q "just before main program loop" "$install"/MVReport*.log && fail "the client ran on with an open password file"
grep -r -q -F "forged-test-pass" "$install"/MVReport*.log "$work/open.out" && fail "the refused password was logged"
echo "login road: ok"
