#!/usr/bin/env bash
# A window waiting for its player sleeps: at the menu's prompt until a key or a change of the
# window (or a second's look for a gamepad plugged in), at the sign-in until the cursor's next
# blink as well. Under Xvfb, the game's threads together wake (voluntary context switches) only
# a few times in five seconds at each prompt.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
[ -x "${VORLIX_HEADLESS:-}" ] || fail "VORLIX_HEADLESS not set"
for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make test installs it)"
done

source "$(dirname "$0")/display.bash"
start_display 1024x768 || skip_without_display
use_scratch_home
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy

mkdir -p "$work/ref" "$work/data"
printf '300 png prompt.png\n500 text abc\n500 key Enter\n1500 png menu.png\n2000 end\n' >"$work/ref/script"
(cd "$work/ref" && "$VORLIX_HEADLESS" script) || fail "the scripted runner failed"

# The voluntary context switches of all the game's threads so far.
wakes() { cat /proc/"$game_pid"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
# wakes_over SECONDS: how many in that many seconds.
wakes_over() {
  local before
  before=$(wakes)
  sleep "$1"
  echo $(($(wakes) - before))
}

start_game_window --dir "$work/data"
await_window_picture "$window" "$work/ref/prompt.png" 15
sleep 1
# At the sign-in the cursor changes five times in five seconds, each a wake and a picture.
signin=$(wakes_over 5)
[ "$signin" -le 16 ] || fail "at the sign-in the game woke $signin times in 5 s"
xdotool type --delay 60 abc
xdotool key Return
await_window_picture "$window" "$work/ref/menu.png" 10
sleep 1
menu=$(wakes_over 5)
[ "$menu" -le 12 ] || fail "at the menu the game woke $menu times in 5 s"
kill -TERM "$game_pid"
await_clean_exit "SIGTERM"
echo "PASS (woke $signin times at the sign-in, $menu at the menu, in 5 s each)"
