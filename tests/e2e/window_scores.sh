#!/usr/bin/env bash
# The real window tells the player when the high-score table could not be saved: a line on
# standard error, and the window's title until a save works. A player whose stored best is 0
# (read back as -1) has a personal high with any game, so two games in a row are saved twice; the
# fault shim makes the first save's rename fail (after the one that puts the starting table in
# place), so the first save fails and the second works. The games are a replay watched in the
# window, short ones at a high start level, so their saves come within seconds.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
[ -x "${VORLIX_HEADLESS:-}" ] || fail "VORLIX_HEADLESS not set"
[ -f "${VORLIX_FAULT_SHIM:-}" ] || fail "VORLIX_FAULT_SHIM not set"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make deps installs it)"
done

source "$(dirname "$0")/display.bash"
start_display 1024x768 || skip_without_display
use_scratch_home

# Sign in as ME, play a game at level 16 (the man runs at the seeker on every board), sign in
# again (the table is read again), play another, quit.
table=$(printf '"ME ",0,1\r\n\x1a' | od -An -tx1 | tr -d ' \n')
{
  echo "# options: --clock 10:00:00 --start-level 16"
  echo "0 scores $table"
  echo "100 text ME "
  echo "100 key Enter"
  echo "600 key p"
  for t in $(seq 3000 500 20000); do echo "$t key Right"; done
  echo "26000 key n"
  echo "27000 text ME "
  echo "27000 key Enter"
  echo "27500 key p"
  for t in $(seq 30000 500 47000); do echo "$t key Right"; done
  echo "53000 key q"
} >"$work/games.replay"
mkdir -p "$work/headless" "$work/data"
"$VORLIX_HEADLESS" --dir "$work/headless" "$work/games.replay" || fail "the runner failed on the replay"
head -c 15 "$work/headless/VORLIX.HS" | grep -q '^"ME ",0,16' ||
  fail "the games were not saved headless: $(head -c 40 "$work/headless/VORLIX.HS")"

# The system's own libraries keep memory until the process ends; leaks are the unit tests' job.
LD_PRELOAD="$VORLIX_FAULT_SHIM" VORLIX_FAULTS="rename:VORLIX.HS:EIO:1:1" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:verify_asan_link_order=0" SDL_AUDIODRIVER=dummy \
  "$VORLIX_BIN" --dir "$work/data" --replay "$work/games.replay" >"$work/game.log" 2>&1 &
game_pid=$!
window=$(timeout 20 xdotool search --sync --name '^VORLIX' | head -1)
[ -n "$window" ] || { cat "$work/game.log"; fail "no window titled VORLIX"; }
watched="$work/data/replays/watching/VORLIX.HS"

# The first game's save fails: the title (which names the replay being watched) says so until
# the second game's save works.
await_title "$window" "VORLIX - REPLAY - scores not saved: Path/File access error" 40
grep -qx 'vorlix: the high-score table was not saved: Path/File access error' "$work/game.log" ||
  { cat "$work/game.log"; fail "no line on standard error for the failed save"; }
cmp -s "$watched" <(printf '"ME ",0,1\r\n\x1a') || fail "the failed save changed the file"
await_title "$window" "VORLIX - REPLAY" 40
[ "$(grep -c 'not saved' "$work/game.log")" -eq 1 ] || fail "the good save was told as a failure"
cmp "$watched" "$work/headless/VORLIX.HS" || fail "the second save did not write the table"

await_game_exit 200
[ -n "$status" ] || fail "the replay did not end"
game_pid=""
[ "$status" -eq 0 ] || { cat "$work/game.log"; fail "the window exited with $status"; }
echo "PASS"
