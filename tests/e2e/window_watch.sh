#!/usr/bin/env bash
# Watching a replay in the real window plays the same run as vorlix-headless: a replay of a short
# game (at a high start level, where the seeker is quick) with its starting table, watched with
# `vorlix --replay` under Xvfb, leaves the same VORLIX.HS in its scratch folder, byte for byte, as
# the runner leaves; the player's own table is never touched, and watching writes no replay.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
[ -x "${VORLIX_HEADLESS:-}" ] || fail "VORLIX_HEADLESS not set"
command -v Xvfb >/dev/null || fail "Xvfb is missing (make test installs it)"

source "$(dirname "$0")/display.bash"
start_display 1024x768 || skip_without_display
use_scratch_home

# Any game ABC plays is a personal high, so the game's end saves the table.
table=$(table_with_abc_at_zero)

# Sign in as ABC, play one game at level 16 (the man runs at the seeker on every board), quit.
{
  echo "# options: --clock 10:00:00 --start-level 16"
  echo "0 scores $table"
  echo "100 text abc"
  echo "100 key Enter"
  echo "600 key p"
  for t in $(seq 3000 500 20000); do echo "$t key Right"; done
  echo "26000 key q"
} >"$work/run.replay"

mkdir -p "$work/headless" "$work/data"
"$VORLIX_HEADLESS" --dir "$work/headless" "$work/run.replay" || fail "the runner failed on the replay"
head -c 14 "$work/headless/VORLIX.HS" | grep -q '^"P0X",450,1' || fail "the runner's table: $(cat "$work/headless/VORLIX.HS")"
grep -q '"ABC",0,16' "$work/headless/VORLIX.HS" || fail "the game was not saved headless"
printf 'mine' >"$work/data/VORLIX.HS"

export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy
"$VORLIX_BIN" --dir "$work/data" --replay "$work/run.replay" >"$work/watch.log" 2>&1 &
game_pid=$!
await_game_exit 600
[ -n "$status" ] || fail "the watched replay did not end"
game_pid=""
[ "$status" -eq 0 ] || { cat "$work/watch.log"; fail "watching the replay exited with $status"; }
cmp "$work/data/replays/watching/VORLIX.HS" "$work/headless/VORLIX.HS" ||
  fail "the watched replay left another table than the runner"
[ "$(cat "$work/data/VORLIX.HS")" = mine ] || fail "watching a replay touched the player's table"
[ -z "$(ls "$work/data/replays/"*.replay 2>/dev/null)" ] || fail "watching a replay wrote a replay"
echo "PASS"
