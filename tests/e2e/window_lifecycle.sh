#!/usr/bin/env bash
# How the windowed game starts and stops: without a display it says why and exits 1; SIGTERM
# and SIGINT end it at once with exit 0.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 0; }
command -v Xvfb >/dev/null || fail "Xvfb is missing (make deps installs it)"
command -v xdotool >/dev/null || fail "xdotool is missing (make deps installs it)"

source "$(dirname "$0")/display.bash"
# The system's own libraries keep memory until the process ends; leaks are the unit tests' job.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export SDL_AUDIODRIVER=dummy

# ---------------------------------------------------------------- no display
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$VORLIX_BIN" \
  >"$work/out" 2>"$work/err")
status=$?
[ "$status" -eq 1 ] || fail "without a display the game exited $status, not 1: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "not one line on stderr: $(cat "$work/err")"
grep -Eq '^vorlix: cannot open a window: .+' "$work/err" || fail "wrong message: $(cat "$work/err")"
[ ! -e "$work/VORLIX.HS" ] || fail "a game without a window touched the high-score file"

# ---------------------------------------------------------------- signals
start_display 1024x768 || skip_without_display

for signal in TERM INT; do
  mkdir "$work/$signal"
  (cd "$work/$signal" && exec "$VORLIX_BIN" >"$work/$signal.log" 2>&1) &
  game_pid=$!
  timeout 20 xdotool search --sync --pid "$game_pid" >/dev/null || fail "no window before SIG$signal"
  sleep 0.5  # at the sign-in prompt, waiting for a key
  kill -"$signal" "$game_pid"
  await_game_exit 50
  [ -n "$status" ] || fail "SIG$signal did not end the game within 5 s"
  game_pid=""
  [ "$status" -eq 0 ] || fail "after SIG$signal the game exited $status: $(cat "$work/$signal.log")"
done
echo "PASS"
