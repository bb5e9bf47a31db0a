#!/usr/bin/env bash
# A run the player cuts short replays as itself. Under Xvfb, from no table at all: sign in (which
# makes the table, empty), go round the first box for 50 points, lose two men, and close the
# window in the middle of the third man's board. The replay ends with `end` at that moment, and
# vorlix-headless plays it to the window's VORLIX.HS byte for byte (without the end it would play
# on to a game over and a table with 50 in it). A run closed before the sign-in ends leaves no
# table in either. Watching the closed run in the window stops where it stopped too.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
[ -x "${VORLIX_HEADLESS:-}" ] || fail "VORLIX_HEADLESS not set"
for tool in Xvfb xdotool import convert compare c++; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make deps installs it)"
done

source "$(dirname "$0")/display.bash"
start_closing_check
# start_game DIR: the game on the folder DIR, up to its sign-in prompt; sets $window.
start_game() {
  mkdir -p "$1"
  start_game_window --dir "$1"
  await_window_picture "$window" "$work/ref/prompt.png" 15
}
# close_game: closes the window; the game must end at once, and well.
close_game() {
  "$work/close-window" "$window" || fail "cannot ask the window to close"
  await_clean_exit "closing its window"
}
# await_fresh_board SECONDS: a board waits for its first key: its top line is still all cyan.
await_fresh_board() {
  local deadline=$((SECONDS + $1))
  until [ "$(picture_pixel "$window" 10 10)" = 55FFFF ] && [ "$(picture_pixel "$window" 60 10)" = 55FFFF ]; do
    [ $SECONDS -lt $deadline ] || fail "no fresh board within $1 s"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    sleep 0.1
  done
}
# same_tables A B: the folders hold the same VORLIX.HS, or neither holds one.
same_tables() {
  if [ -e "$1/VORLIX.HS" ] || [ -e "$2/VORLIX.HS" ]; then
    cmp "$1/VORLIX.HS" "$2/VORLIX.HS"
  fi
}

# ---------------------------------------------------------------- closed on the third board
start_game "$work/data"
xdotool type --delay 60 'abc'
xdotool key Return
sleep 1
xdotool key p
await_fresh_board 20
# Round the first box, then along the top into the seeker.
go_round_first_box
xdotool key Right
for man in 2 3; do
  await_fresh_board 40
  xdotool key Right
done
sleep 1
close_game
[ -f "$work/data/VORLIX.HS" ] || fail "the sign-in made no table"
replay=$(ls "$work/data/replays/"*.replay 2>/dev/null | head -1)
[ -n "$replay" ] || fail "the run left no replay"
last=$(tail -1 "$replay")
[[ "$last" =~ ^[0-9]+\ end$ ]] || fail "the replay does not end with an end line but \"$last\""

mkdir -p "$work/headless" "$work/on"
"$VORLIX_HEADLESS" --dir "$work/headless" "$replay" || fail "the runner failed on the replay"
same_tables "$work/data" "$work/headless" || fail "the replay left another table than the window"
# Played on past the close, the same keys end the game with a personal high of 50.
grep -v ' end$' "$replay" >"$work/on.replay"
"$VORLIX_HEADLESS" --dir "$work/on" "$work/on.replay" || fail "the runner failed without the end"
grep -q '^"ABC",50,1' "$work/on/VORLIX.HS" || fail "without its end the run did not score 50: the check shows nothing"

# Watched in the window, the closed run stops at its end with its last picture: the same table.
"$VORLIX_BIN" --dir "$work/data" --replay "$replay" >"$work/watch.log" 2>&1 &
game_pid=$!
window=$(timeout 20 xdotool search --sync --pid "$game_pid" --name '^VORLIX' | head -1)
[ -n "$window" ] || { cat "$work/watch.log"; fail "no window for the replay"; }
await_title "$window" "VORLIX - end of replay - any key closes" 60
same_tables "$work/data/replays/watching" "$work/headless" ||
  fail "watching the replay left another table than the runner"
xdotool windowfocus "$window" 2>/dev/null || true
xdotool key --window "$window" x
await_game_exit 100
[ -n "$status" ] || fail "a key did not close the replay's last picture"
game_pid=""

# ---------------------------------------------------------------- closed before the sign-in ends
start_game "$work/early"
xdotool type --delay 60 'ab'
sleep 0.5
close_game
[ ! -e "$work/early/VORLIX.HS" ] || fail "a run closed before the sign-in ended made a table"
replay=$(ls "$work/early/replays/"*.replay 2>/dev/null | head -1)
[ -n "$replay" ] || fail "the run with keys left no replay"
mkdir -p "$work/early-headless"
"$VORLIX_HEADLESS" --dir "$work/early-headless" "$replay" || fail "the runner failed on the early replay"
same_tables "$work/early" "$work/early-headless" || fail "the early run replays to a table"
echo "PASS"
