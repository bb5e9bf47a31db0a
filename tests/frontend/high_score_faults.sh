#!/usr/bin/env bash
# The high-score file when the system fails the game: chosen system calls fail through the fault
# shim (VORLIX_FAULT_SHIM, loaded with LD_PRELOAD) while vorlix-headless signs in and plays.
set -euo pipefail

[ -x "${VORLIX_HEADLESS:-}" ] || { echo "VORLIX_HEADLESS not set"; exit 1; }
[ -f "${VORLIX_FAULT_SHIM:-}" ] || { echo "VORLIX_FAULT_SHIM not set"; exit 1; }
[ -d "${VORLIX_SOURCE_DIR:-}" ] || { echo "VORLIX_SOURCE_DIR not set"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

# run FAULTS SCRIPT [FOLDER]: the runner in FOLDER (./game) with the faults, its stderr in
# errors.txt. A hang is cut short by the timeout and fails the check.
run() {
  local rc=0
  LD_PRELOAD="$VORLIX_FAULT_SHIM" VORLIX_FAULTS="$1" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
    timeout 60 "$VORLIX_HEADLESS" --dir "${3:-game}" "$2" 2>errors.txt || rc=$?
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

# ---------------------------------------------------------------- saves that fail
# ME's stored best of 0 reads back as -1, so a game of no points is a personal high and saved.
{
  echo "1000 text ME "
  echo "1000 key Enter"
  echo "2000 key p"
  for t in $(seq 3000 500 40000); do echo "$t key Right"; done
  echo "60000 json game.json"
  echo "60000 key q"
} >game.txt
old_table=$(printf '"ME ",0,1\r\n\x1a' | od -An -tx1)
table_is_old() { [ "$(od -An -tx1 game/VORLIX.HS)" = "$old_table" ]; }

# check_save FAULTS REASON: a game under the faults; its save fails for REASON, told in one line
# on standard error, and the old table stays whole with nothing left beside it.
check_save() {
  mkdir game
  printf '"ME ",0,1\r\n\x1a' >game/VORLIX.HS
  chmod "${3:-644}" game/VORLIX.HS
  run "$1" game.txt
  [ "$(cat errors.txt)" = "vorlix: the high-score table was not saved: $2" ] ||
    fail "faults $1: standard error says '$(cat errors.txt)'"
  [ "$(json_field game.json 's["textRows"][24].strip()')" = "Please enter selection:" ] ||
    fail "faults $1: the game did not go back to the menu"
  table_is_old || fail "faults $1: the table changed"
  [ "$(ls game)" = "VORLIX.HS" ] || fail "faults $1: left $(ls game) behind"
  rm -rf game
}
check_save "write:VORLIX.HS.tmp:ENOSPC" "Disk full"
check_save "fsync:VORLIX.HS.tmp:EIO" "Device I/O error"
check_save "rename:VORLIX.HS:EIO" "Path/File access error"
# A folder the game may not write in, and a file it may not write either.
check_save "open:VORLIX.HS.tmp:EACCES,open:VORLIX.HS.lock:EACCES" "Permission denied" 444

# A folder the game may not write in, with a file it may: the table is written in place.
mkdir game
printf '"ME ",0,1\r\n\x1a' >game/VORLIX.HS
inode=$(stat -c %i game/VORLIX.HS)
run "open:VORLIX.HS.tmp:EACCES,open:VORLIX.HS.lock:EACCES" game.txt
[ ! -s errors.txt ] || fail "a save in place was told as a failure: $(cat errors.txt)"
[ "$(stat -c %i game/VORLIX.HS)" = "$inode" ] || fail "the file was replaced, not written in place"
expected=$(printf '"ME ",0,1\r\n'; for _ in $(seq 9); do printf '"",-1,0\r\n'; done; printf '\x1a')
[ "$(od -An -tx1 game/VORLIX.HS)" = "$(printf '%s' "$expected" | od -An -tx1)" ] ||
  fail "the table written in place is wrong: $(od -c game/VORLIX.HS)"
[ "$(ls game)" = "VORLIX.HS" ] || fail "a save in place left $(ls game) behind"
rm -rf game

# ---------------------------------------------------------------- a table that cannot be made
# With no table and none to be made, the sign-in starts from an empty one: the game's 50 points
# are a personal high, kept in the table for the session, and the save that fails says why.
{
  printf '1000 text ABC\n1000 key Enter\n'
  cat "$VORLIX_SOURCE_DIR/tests/scenes/round_the_first_box.txt"
  printf '200000 json fifty.json\n200000 key q\n'
} >fifty.txt
# check_uncreated FOLDER FAULTS REASON WHAT: the game in FOLDER, which holds no table.
check_uncreated() {
  run "$2" fifty.txt "$1"
  [ "$(cat errors.txt)" = "vorlix: the high-score table was not saved: $3" ] ||
    fail "$4: standard error says '$(cat errors.txt)'"
  [ "$(json_field fifty.json '(s["highScores"][0]["initials"], int(s["highScores"][0]["score"]))')" = "('ABC', 50)" ] ||
    fail "$4: the game's 50 points are not in the table: $(json_field fifty.json 's["highScores"][0]')"
}
# A folder the game may not write in (as for a user without the right to it).
mkdir game
check_uncreated game "open:VORLIX.HS:EACCES,open:VORLIX.HS.tmp:EACCES,open:VORLIX.HS.lock:EACCES" \
  "Permission denied" "a read-only folder"
[ -z "$(ls game)" ] || fail "a read-only folder: $(ls game) was made"
rm -rf game
# A link in the table's place that leads nowhere stays as it was.
mkdir game
ln -s nowhere/VORLIX.HS game/VORLIX.HS
check_uncreated game "" "Path/File access error" "a dangling link"
[ "$(readlink game/VORLIX.HS)" = nowhere/VORLIX.HS ] && [ "$(ls game)" = VORLIX.HS ] ||
  fail "a dangling link: the folder now holds $(ls -l game)"
rm -rf game
# A folder whose path is too long for the table's name behind it.
for length in 4086 4095; do
  folder=long
  while [ $((${#folder} + 201)) -le "$length" ]; do folder+=/$(printf 'd%.0s' $(seq 200)); done
  folder+=/$(printf 'e%.0s' $(seq $((length - ${#folder} - 1))))
  mkdir -p "$folder"
  [ ${#folder} -eq "$length" ] || fail "the long folder is ${#folder} characters, not $length"
  check_uncreated "$folder" "" "Path/File access error" "a folder path of $length characters"
  rm -rf long
done

# ---------------------------------------------------------------- a table that cannot be looked at
# A look at the table that fails for another reason than its absence (a disk's read error) is
# no empty table: another player's row must not be written over.
mkdir game
printf '"AB ",500,3\r\n"ME ",0,1\r\n\x1a' >game/VORLIX.HS
table=$(od -An -tx1 game/VORLIX.HS)
run "stat:VORLIX.HS:EIO" fifty.txt
[ "$(od -An -tx1 game/VORLIX.HS)" = "$table" ] ||
  fail "a failed look at the table wrote over it: $(od -c game/VORLIX.HS)"
rm -rf game

echo "high-score faults: ok"
