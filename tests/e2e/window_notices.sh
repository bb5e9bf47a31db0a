#!/usr/bin/env bash
# In fullscreen, where no title bar shows, the window's notices are drawn over the picture: under
# a real window manager (openbox) on a virtual display, Ctrl+minus shows the volume on the
# picture for two seconds, F12 "sound off", and Pause its notice until a key plays on; each time
# the picture is the same as before once the notice has gone. The title says the same.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
for tool in Xvfb xdotool import convert compare openbox; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make deps installs it)"
done

source "$(dirname "$0")/display.bash"
start_display 1280x800 || skip_without_display
use_scratch_home
openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
trap 'kill $openbox_pid 2>/dev/null; cleanup' EXIT
sleep 0.7

export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy
mkdir -p "$work/data"
"$VORLIX_BIN" --dir "$work/data" --fullscreen >"$work/game.log" 2>&1 &
game_pid=$!
window=$(timeout 20 xdotool search --sync --pid "$game_pid" --name '^VORLIX' | head -1)
[ -n "$window" ] || { cat "$work/game.log"; fail "no window"; }
# At the menu, where nothing on the screen blinks.
sleep 1.5
xdotool type --delay 60 'abc'
xdotool key Return
sleep 1.5

shot() { import -window root "$work/$1.png" 2>/dev/null || fail "no screenshot"; }
differing() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }
shot plain
[ "$(identify -format '%wx%h' "$work/plain.png")" = 1280x800 ] || fail "no screenshot of the screen"

# shows NAME KEY TITLE: the key puts a notice on the picture, and the title says TITLE.
shows() {
  xdotool key "$2"
  await_title "$window" "$3" 5
  sleep 0.3
  shot "$1"
  local changed
  changed=$(differing plain "$1")
  [ "$changed" -gt 2000 ] 2>/dev/null || fail "$2 changed $changed pixels of the fullscreen picture"
}
shows volume ctrl+minus "VORLIX - volume 90%"
sleep 2.5
shot after
[ "$(differing plain after)" -eq 0 ] 2>/dev/null || fail "the volume's notice stayed on the picture"
shows mute F12 "VORLIX - sound off"
[ "$(differing volume mute)" -gt 0 ] 2>/dev/null || fail "sound off and the volume look the same"
sleep 2.5
# Paused: the picture dims, with its notice; any key plays on and the picture is as before.
xdotool key Pause
await_title "$window" "VORLIX - paused" 5
sleep 0.3
shot paused
convert "$work/paused.png" -crop 1280x160+0+640 +repage "$work/notice.png"
[ "$(convert "$work/notice.png" -format '%[fx:maxima.r > 0.9 && maxima.g > 0.9 ? 1 : 0]' info:)" = 1 ] ||
  fail "no bright notice over the dimmed picture"
xdotool key x
await_title "$window" "VORLIX" 5
sleep 0.3
shot resumed
[ "$(differing plain resumed)" -eq 0 ] 2>/dev/null || fail "the picture is not as before after the pause"
echo "PASS"
