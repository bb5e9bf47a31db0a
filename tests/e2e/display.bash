# Shared by the window checks and the desktop cost: a scratch directory ($work) and a virtual X
# display, both gone when the script ends, with the game (its pid in $game_pid) if still running.
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# start_display WIDTHxHEIGHT [Xvfb options...]: starts Xvfb and exports DISPLAY; fails (its log
# in $work/xvfb.log) when the display cannot start.
start_display() {
  local size=$1 _
  shift
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "$@" 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -1 "$work/display")"
}

# use_scratch_home: the player's folders (HOME and the XDG folders) in the scratch directory, so
# the game neither reads nor writes the real player's table and settings.
use_scratch_home() {
  export HOME="$work/home"
  unset XDG_DATA_HOME XDG_CONFIG_HOME
  mkdir -p "$HOME"
}

# await_window_picture WINDOW PICTURE SECONDS: waits until the window, brought down to the
# screen's own pixels, shows the runner's PICTURE (at most SECONDS); fails the check otherwise.
await_window_picture() {
  local deadline=$((SECONDS + $3))
  until import -window "$1" "$work/shot.png" 2>/dev/null &&
    convert "$work/shot.png" -sample '320x200!' "$work/small.png" &&
    [ "$(compare -metric AE -fuzz 12% "$work/small.png" "$2" null: 2>&1 | cut -d' ' -f1)" -lt 64 ] \
      2>/dev/null; do
    [ $SECONDS -lt $deadline ] || { echo "FAIL: the window never showed $2"; exit 1; }
    if [ -n "$game_pid" ] && ! kill -0 "$game_pid" 2>/dev/null; then
      cat "$work/game.log" 2>/dev/null
      echo "FAIL: the game ended before the window showed $2"
      exit 1
    fi
    sleep 0.2
  done
}

# await_title WINDOW TITLE SECONDS: waits until the window's title is TITLE.
await_title() {
  local deadline=$((SECONDS + $3))
  until [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]; do
    [ $SECONDS -lt $deadline ] ||
      { echo "FAIL: the title is '$(xdotool getwindowname "$1")', not '$2'"; exit 1; }
    sleep 0.1
  done
}

# skip_without_display: for the checks, which skip only when Xvfb cannot start here: they say
# why and exit 77, which CTest shows as skipped (and `make test` counts as a failure).
skip_without_display() {
  echo "SKIP: Xvfb cannot start here:"
  cat "$work/xvfb.log"
  exit 77
}

# await_game_exit TENTHS: waits up to TENTHS tenths of a second for the game ($game_pid) to end;
# sets $status to its exit status, or to "" when it is still running.
await_game_exit() {
  local _
  status=""
  for _ in $(seq "$1"); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      wait "$game_pid"
      status=$?
      return 0
    fi
    sleep 0.1
  done
}

# build_window_closer: $work/close-window WINDOW asks the window to close the way a window manager
# does (WM_DELETE_WINDOW).
# start_closing_check: how a check that ends its game's window starts: the display (skipped
# without one), the player's folders in the scratch directory, the window closer, the runner's
# picture of the sign-in prompt ($work/ref/prompt.png), silent sound and no leak report.
start_closing_check() {
  start_display 1024x768 || skip_without_display
  use_scratch_home
  build_window_closer || fail "cannot build the window closer"
  mkdir -p "$work/ref"
  printf '300 png prompt.png\n500 end\n' >"$work/ref/script"
  (cd "$work/ref" && "$VORLIX_HEADLESS" script) || fail "the scripted runner failed"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy
}

build_window_closer() {
  c++ -x c++ - -o "$work/close-window" -lX11 <<'CPP'
#include <X11/Xlib.h>
#include <cstdlib>
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 1;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = std::strtoul(argv[1], nullptr, 0);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
CPP
}

# picture_pixel WINDOW X Y: the colour (RRGGBB) of pixel (X, Y) of the game's 320 x 200 picture
# as the window shows it.
picture_pixel() {
  import -window "$1" "$work/pixel.png" 2>/dev/null &&
    convert "$work/pixel.png" -sample '320x200!' -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6
}

# go_round_first_box: steers the man round the first box of a level-1 board, 104 by 60 pixels at
# 4 a tick (a turn pressed between crossings waits for the next one); the key also starts the
# board.
go_round_first_box() {
  xdotool key Right
  sleep 0.3
  xdotool key Down
  sleep 1.55
  xdotool key Left
  sleep 0.9
  xdotool key Up
  sleep 2.2
}

# table_with_abc_at_zero: the bytes, in hexadecimal, of a table whose last row is ABC with a
# stored 0 (read back as -1), so that any game ABC plays is a personal high the game saves.
table_with_abc_at_zero() {
  local i table=""
  for i in 0 1 2 3 4 5 6 7 8; do
    table+=$(printf '"P%dX",%d,%d\r\n' "$i" $((450 - 45 * i)) $((1 + i % 3)) | od -An -tx1 | tr -d ' \n')
  done
  table+=$(printf '"ABC",0,1\r\n\x1a' | od -An -tx1 | tr -d ' \n')
  echo "$table"
}

# start_game_window ARGS...: the game with ARGS (its output in $work/game.log), up to its window;
# sets $game_pid and $window.
start_game_window() {
  "$VORLIX_BIN" "$@" >"$work/game.log" 2>&1 &
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --pid "$game_pid" --name '^VORLIX' | head -1)
  [ -n "$window" ] || { cat "$work/game.log"; echo "FAIL: no window"; exit 1; }
  xdotool windowfocus "$window" 2>/dev/null || true
}

# await_clean_exit WHAT: the game ends within 10 s with exit status 0.
await_clean_exit() {
  await_game_exit 100
  [ -n "$status" ] || { echo "FAIL: the game did not end within 10 s of $1"; exit 1; }
  game_pid=""
  [ "$status" -eq 0 ] || { cat "$work/game.log"; echo "FAIL: after $1 the game exited $status"; exit 1; }
}
