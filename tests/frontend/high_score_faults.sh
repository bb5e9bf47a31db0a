#!/usr/bin/env bash
# The high-score file when the system fails the game: chosen system calls fail through the fault
# shim (VORLIX_FAULT_SHIM, loaded with LD_PRELOAD) while vorlix-headless signs in and plays.
set -euo pipefail

[ -x "${VORLIX_HEADLESS:-}" ] || { echo "VORLIX_HEADLESS not set"; exit 1; }
[ -f "${VORLIX_FAULT_SHIM:-}" ] || { echo "VORLIX_FAULT_SHIM not set"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

# run FAULTS SCRIPT: the runner in ./game with the faults, its stderr in errors.txt. A hang is
# cut short by the timeout and fails the check.
run() {
  local rc=0
  LD_PRELOAD="$VORLIX_FAULT_SHIM" VORLIX_FAULTS="$1" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
    timeout 60 "$VORLIX_HEADLESS" --dir game "$2" 2>errors.txt || rc=$?
  [ "$rc" -eq 0 ] || { cat errors.txt; fail "the runner exited $rc with faults $1"; }
}
# json_field FILE EXPRESSION: a value of the state, by a Python expression on `s`.
json_field() { python3 -c "import json, sys; s = json.load(open(sys.argv[1])); print($2)" "$1"; }

cat >sign-in.txt <<'SCRIPT'
1000 text ME 
1000 key Enter
1500 json sign-in.json
2000 key q
SCRIPT

# ---------------------------------------------------------------- a file that turns into a pipe
# Swapped for a named pipe between the look at it and the open, the file is not read and the
# sign-in goes on at once.
mkdir game
printf '"ME ",70,2\r\n\x1a' >game/VORLIX.HS
run "open:VORLIX.HS:fifo:1" sign-in.txt
[ -p game/VORLIX.HS ] || fail "the shim did not put a pipe in the file's place"
[ "$(json_field sign-in.json 's["textRows"][24].strip()')" = "Please enter selection:" ] ||
  fail "the menu does not wait for a selection after the sign-in"
rm -rf game

echo "high-score faults: ok"
