#!/usr/bin/env bash
# A lock folder that is missing or not a folder is reported as what it is, never as another
# running instance, and the client ends with exit code 1.
set -u
MORAVEL=$1
FORGE=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$FORGE" --out "$work/install" >/dev/null || { echo "forge failed"; exit 1; }
export MORAVEL_REGISTRY="$work/install/registry.txt" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd "$work/install"
: >"$work/plain-file"
for folder in "$work/missing" "$work/plain-file"; do
  rm -f MVReport*.log
  MORAVEL_RUNTIME_DIR="$folder" timeout 60 "$MORAVEL" >"$work/out.txt" 2>&1
  rc=$?
  [ "$rc" -eq 1 ] || { echo "lock folder $folder: exit $rc, expected 1"; cat "$work/out.txt"; exit 1; }
  if grep -q "Another instance of MV is already running." MVReport*.log "$work/out.txt"; then
    echo "lock folder $folder: reported as another instance"; cat "$work/out.txt"; exit 1
  fi
  grep -q "Cannot create the lock file '$folder/MvClientApp.lock'.*'$folder' exists and is writable" \
    MVReport*.log "$work/out.txt" || { echo "lock folder $folder: no clear error"; cat "$work/out.txt"; exit 1; }
done
echo "unusable lock folders reported as such"
