#!/usr/bin/env bash
# A fuzz target run as a developer runs it by hand: from a folder of its own, with the corpus
# and the folder of new inputs named relative to it. Every seed must be read and run, and the run
# must end as asked (a target that changes the working folder loses the relative paths and ends
# at once, having read none). Usage: relative_corpus_test.sh TARGET SEEDS
set -euo pipefail
target=$1 seeds=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/mv-relative-corpus-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/found"
cp "$seeds"/* "$work/seeds/"
count=$(ls "$work/seeds" | wc -l)
runs=$((count + 20))
status=0
(cd "$work" && MORAVEL_RUNTIME_DIR="$work" "$target" -runs="$runs" -print_final_stats=1 found seeds > output.txt 2>&1) || status=$?
if [ "$status" -ne 0 ] || ! grep -q "^Done $runs runs" "$work/output.txt" \
   || ! grep -q "stat::number_of_executed_units: $runs\$" "$work/output.txt"; then
  echo "the run from relative paths did not run its $runs inputs (exit code $status):"
  tail -n 20 "$work/output.txt"
  exit 1
fi
echo "ran $runs inputs from relative paths ($count seeds)"
