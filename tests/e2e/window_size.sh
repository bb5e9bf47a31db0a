#!/usr/bin/env bash
# The size the window opens at, under a real window manager (openbox) on a virtual display: the
# largest multiple of 320 x 240 that fits the screen with the frame and the desktop's panels,
# never taller than the screen; --window and --fullscreen as asked.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
for tool in Xvfb xdotool xprop openbox c++; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make test installs it)"
done

source "$(dirname "$0")/display.bash"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export SDL_AUDIODRIVER=dummy
use_scratch_home

# A panel: a dock window that keeps a strip at the top of the screen for itself.
c++ -x c++ - -o "$work/panel" -lX11 <<'CPP' || fail "cannot build the panel"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdlib>
#include <unistd.h>
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const long height = std::atol(argv[1]);
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 1;
  const int width = DisplayWidth(d, DefaultScreen(d));
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, width, height, 0, 0, 0);
  Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
  long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
  XMapWindow(d, w);
  XSync(d, False);
  pause();
}
CPP

wm_pid=""
panel_pid=""
stop_desktop() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  game_pid=""
  [ -n "$panel_pid" ] && kill "$panel_pid" 2>/dev/null && wait "$panel_pid" 2>/dev/null
  panel_pid=""
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  wm_pid=""
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}
trap 'stop_desktop; cleanup' EXIT

# start_desktop WIDTHxHEIGHT [PANEL_HEIGHT]: a display with openbox and perhaps a panel.
start_desktop() {
  stop_desktop
  rm -f "$work/display"
  start_display "$1" || skip_without_display
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  local _
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
      xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= 0, 0,' && break
    sleep 0.1
  done
  sleep 0.5  # openbox names itself a moment before it takes windows
  [ -n "${2:-}" ] || return 0
  # A panel mapped while openbox is still starting can go unseen: it is put up again then.
  local attempt
  for attempt in 1 2 3 4 5; do
    "$work/panel" "$2" &
    panel_pid=$!
    for _ in $(seq 20); do
      xprop -root _NET_WORKAREA 2>/dev/null | grep -q "= 0, $2," && return 0
      sleep 0.1
    done
    kill "$panel_pid" 2>/dev/null && wait "$panel_pid" 2>/dev/null
    panel_pid=""
  done
  fail "openbox does not leave room for the panel: $(xprop -root _NET_WORKAREA)"
}

# run_game ARGS...: starts the game, waits for its window; sets $window.
run_game() {
  "$VORLIX_BIN" "$@" >"$work/game.log" 2>&1 &
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --pid "$game_pid" --name '^VORLIX$' | head -1)
  [ -n "$window" ] || { cat "$work/game.log"; fail "no window"; }
}

# expect_size WIDTH HEIGHT: the window reaches that size (its inside), and then stays there.
expect_size() {
  local deadline=$((SECONDS + 10)) size=""
  while [ $SECONDS -lt $deadline ]; do
    size=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')
    [ "$size" = "$1x$2" ] && break
    sleep 0.2
  done
  [ "$size" = "$1x$2" ] || fail "the window is $size, not $1x$2 ($3)"
  sleep 0.5
  size=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')
  [ "$size" = "$1x$2" ] || fail "the window went on to $size after $1x$2 ($3)"
}

# expect_on_screen SCREEN_HEIGHT: the window and its frame lie wholly on the screen.
expect_on_screen() {
  local top bottom y
  read -r _ _ top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | tr -d ',' | awk '{ print $3, $4, $5, $6 }')
  y=$(xdotool getwindowgeometry "$window" | awk -F'[ ,]+' '/Position/ { print $4 }')
  [ -n "$top" ] && [ -n "$y" ] || fail "cannot read where the window is"
  [ $((y - top)) -ge 0 ] && [ $((y + $2 + bottom)) -le "$1" ] ||
    fail "the window reaches past the screen: inside from $y, $2 high, frame $top above and $bottom below, on $1"
}

# 1920 x 1200: 1600 x 1200 would fill the screen, and the title bar would push row 25 off it.
start_desktop 1920x1200
run_game
expect_size 1280 960 "1920x1200 with a title bar"
expect_on_screen 1200 960

# 1280 x 1024 with a panel of 64: 1280 x 960 no longer fits below the panel.
start_desktop 1280x1024 64
run_game
expect_size 960 720 "1280x1024 with a panel"
expect_on_screen 1024 720
y=$(xdotool getwindowgeometry "$window" | awk -F'[ ,]+' '/Position/ { print $4 }')
[ "$y" -ge 64 ] || fail "the window lies under the panel (from $y)"

# The command line's size, and fullscreen.
kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=""
run_game --window 800x600
expect_size 800 600 "--window 800x600"
kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=""
run_game --fullscreen
expect_size 1280 1024 "--fullscreen"

# A window too large for the screen opens as large as fits, with a note; one too small is refused.
kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=""
run_game --window 3000x2000
expect_size 1280 853 "--window 3000x2000 on 1280x1024 with a panel of 64"
grep -qx 'vorlix: a window of 3000x2000 does not fit the screen: it opens at 1280x853' "$work/game.log" ||
  fail "no note of the fitted window: $(cat "$work/game.log")"
kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=""
"$VORLIX_BIN" --window 10x10 >"$work/small.log" 2>&1 && fail "--window 10x10 was taken"
[ "$(wc -l <"$work/small.log")" -eq 1 ] || fail "--window 10x10: $(cat "$work/small.log")"

# The size the player gives the window is remembered, and the next start opens at it; fullscreen
# leaves it as it was.
settings="$HOME/.config/vorlix/vorlix.conf"
run_game
expect_size 960 720 "the default again"
xdotool windowsize "$window" 640 480
expect_size 640 480 "resized by the player"
deadline=$((SECONDS + 10))
until grep -qx 'window = 640x480' "$settings" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "the new size is not in the settings: $(cat "$settings" 2>&1)"
  sleep 0.2
done
xdotool key --window "$window" F11
sleep 1.5
xdotool key --window "$window" F11
sleep 1.5
kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=""
grep -qx 'window = 640x480' "$settings" || fail "fullscreen changed the size remembered: $(cat "$settings")"
run_game
expect_size 640 480 "the size remembered"
echo "PASS"
