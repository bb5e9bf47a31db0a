#!/usr/bin/env bash
# The real game in a real window: the blinking cursor at the sign-in, the menu, a volume shortcut
# (in the title, kept in the settings, never reaching the game), a board, the man steered by an
# extra key from the settings painting the top line, the seeker catching him (the low tone must
# be in what the sound card played), then closing the window; the table is in the player's data
# folder, not in the folder the game ran in. The window runs on a virtual X display; what it
# shows is compared with the scripted runner's pictures of the same moments.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
[ -x "${VORLIX_HEADLESS:-}" ] || fail "VORLIX_HEADLESS not set"
for tool in Xvfb xdotool import convert compare c++ od awk; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make deps installs it)"
done

source "$(dirname "$0")/display.bash"
# Where the last picture of a failed wait is kept: the folder the check was started in.
kept=$PWD

# ---------------------------------------------------------------- the display
start_display 1280x1024 || skip_without_display

build_window_closer || fail "cannot build the window closer"

# ---------------------------------------------------------------- the pictures to expect
mkdir -p "$work/ref" "$work/game"
cat >"$work/ref/script" <<'SCRIPT'
300 png prompt.png
500 text abc
500 key Enter
1500 png menu.png
2000 key p
12000 png board.png
12500 end
13000 key Right
SCRIPT
(cd "$work/ref" && "$VORLIX_HEADLESS" script) || fail "the scripted runner failed"

# ---------------------------------------------------------------- the game
# The player's own folders, with an extra key for steering right.
use_scratch_home
mkdir -p "$HOME/.config/vorlix"
printf '# steering with the letters too\nkey.right = d\n' >"$HOME/.config/vorlix/vorlix.conf"
cd "$work/game"
# The system's own libraries (D-Bus, the X and sound drivers) keep memory until the process
# ends; leak checking belongs to the unit tests.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=disk \
  SDL_DISKAUDIOFILE="$work/audio.raw" "$VORLIX_BIN" >"$work/game.log" 2>&1 &
game_pid=$!

window=$(timeout 20 xdotool search --sync --name '^VORLIX$' | head -1)
[ -n "$window" ] || { cat "$work/game.log"; fail "no window titled VORLIX"; }
xdotool windowfocus "$window" 2>/dev/null || true

# The window's picture brought down to the screen's own pixels (one sample at the middle of
# each), and as text for looking up single pixels.
shot() {
  import -window "$window" "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -sample "$1x200!" "$work/small.png" || return 1
  convert "$work/small.png" txt:- >"$work/small.txt"
}
pixel() { awk -v at="$1,$2:" '$1 == at { print $3; exit }' "$work/small.txt"; }
# Pixels that differ from the runner's picture by more than a little smoothing can explain.
differing() { compare -metric AE -fuzz 12% "$work/small.png" "$work/ref/$1" null: 2>&1 | cut -d' ' -f1; }
# Waits (at most $2 seconds) until the window shows the runner's picture $1.
await_picture() {
  local deadline=$((SECONDS + $2)) d=""
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log"; fail "the game ended early"; }
    if shot 320; then
      d=$(differing "$1")
      [ "${d%%.*}" -lt 64 ] 2>/dev/null && return 0
    fi
    sleep 0.2
  done
  cp "$work/small.png" "$kept/window_play-last-$1" 2>/dev/null
  fail "the window never showed $1 ($d pixels differ; last picture in $kept/window_play-last-$1)"
}

await_picture prompt.png 15
# The cursor blinks on row 25 after "Enter your initials: ", at column 22, in the prompt's colour.
lit=0
dark=0
for _ in $(seq 40); do
  shot 320 || continue
  case "$(pixel 171 198)" in
    "#FF55FF") lit=$((lit + 1)) ;;
    "#000000") dark=$((dark + 1)) ;;
  esac
  [ "$lit" -gt 0 ] && [ "$dark" -gt 0 ] && break
done
[ "$lit" -gt 0 ] || fail "no cursor at the sign-in"
[ "$dark" -gt 0 ] || fail "the cursor at the sign-in does not blink"
[ "$(pixel 171 190)" = "#000000" ] || fail "the cursor is not at the bottom of its cell"
xdotool type --delay 40 abc
xdotool key Return
await_picture menu.png 10
# The title bar: brown at its ends, cyan behind the name.
[ "$(pixel 90 3)" = "#AA5500" ] || fail "title bar end is $(pixel 90 3), not brown"
[ "$(pixel 112 0)" = "#00AAAA" ] || fail "title bar middle is $(pixel 112 0), not cyan"
[ "$(pixel 200 3)" = "#AA5500" ] || fail "title bar end is $(pixel 200 3), not brown"

# A window of another shape shows the same picture at 4:3 in its middle, black at its sides.
xdotool windowsize "$window" 960 480
deadline=$((SECONDS + 10))
until import -window "$window" "$work/wide.png" 2>/dev/null &&
  [ "$(identify -format '%wx%h' "$work/wide.png")" = "960x480" ] &&
  convert "$work/wide.png" -crop 640x480+160+0 +repage -sample '320x200!' "$work/small.png" &&
  [ "$(differing menu.png)" -lt 64 ] 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "the resized window does not show the menu at 4:3 in its middle"
  sleep 0.2
done
for x in 5 150 810 955; do
  [ "$(convert "$work/wide.png" -format "%[hex:p{$x,240}]" info:)" = "000000" ] ||
    fail "the border of the resized window is not black at x $x"
done
xdotool windowsize "$window" 1280 960
await_picture menu.png 10

# The volume shortcut: shown in the title for a moment, kept in the settings.
xdotool key ctrl+minus
await_title "$window" "VORLIX - volume 90%" 5
# The settings are written just after the title changes.
deadline=$((SECONDS + 5))
until grep -qx 'volume = 90' "$HOME/.config/vorlix/vorlix.conf"; do
  [ $SECONDS -lt $deadline ] ||
    fail "the volume is not in the settings: $(cat "$HOME/.config/vorlix/vorlix.conf")"
  sleep 0.1
done
grep -qx 'key.right = d' "$HOME/.config/vorlix/vorlix.conf" || fail "the settings lost a line"
await_title "$window" VORLIX 5
await_picture menu.png 5  # still the menu, waiting for its key

xdotool key p
await_picture board.png 20
# Level 1: three boxes of 104 x 60 each way, lines at x 4, 108, 212, 316 and y 10, 70, 130, 190.
for x in 4 108 212 316; do
  for y in 40 100 160; do
    [ "$(pixel $x $y)" = "#55FFFF" ] || fail "no cyan line at ($x, $y): $(pixel $x $y)"
  done
done
for y in 10 70 130 190; do
  for x in 56 160 264; do
    [ "$(pixel $x $y)" = "#55FFFF" ] || fail "no cyan line at ($x, $y): $(pixel $x $y)"
  done
done

# Red paint along the top line, further every moment.
red_run() {
  shot 320 || return
  local n=0 x
  for x in $(seq 9 2 311); do
    [ "$(pixel "$x" 10)" = "#FF5555" ] && n=$((n + 1))
  done
  echo $n
}
xdotool key d  # right, by the settings
sleep 0.8
first=$(red_run)
sleep 0.8
second=$(red_run)
[ "${first:-0}" -gt 0 ] || fail "no red paint on the top line after pressing d (right)"
[ "${second:-0}" -gt "$first" ] || fail "the red paint did not spread ($first, then $second)"

# The seeker catches the man: the low 37 Hz tone. The sound card wrote 16-bit mono samples at
# 48000 a second; a 37 Hz square has half-cycles of some 649 samples. A run of 120 of those
# half-cycles (1.6 seconds) is the tone.
low_tone_played() {
  od -An -v -td2 -w2 "$work/audio.raw" | awk '
    { s = ($1 > 300) ? 1 : (($1 < -300) ? -1 : 0)
      if (s == 0) next
      if (s != sign) { if (sign != 0) { if (run >= 600 && run <= 700) { if (++streak > best) best = streak } else streak = 0 }
                       sign = s; run = 0 }
      run++ }
    END { exit !(best >= 120) }'
}
deadline=$((SECONDS + 40))
until low_tone_played; do
  [ $SECONDS -lt $deadline ] || fail "no 37 Hz tone in the sound played"
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
  sleep 2
done

# Closing the window ends the game at once, and well.
"$work/close-window" "$window" || fail "cannot ask the window to close"
await_game_exit 100
game_pid_left=$game_pid
[ -n "$status" ] || fail "the game did not end within 10 s of closing its window"
game_pid=""
[ "$status" -eq 0 ] || { cat "$work/game.log"; fail "the game exited $status (pid $game_pid_left)"; }
[ -f "$HOME/.local/share/vorlix/VORLIX.HS" ] || fail "no VORLIX.HS in the player's data folder"
[ -z "$(ls -A "$work/game")" ] || fail "the game left files in the folder it ran in: $(ls -A "$work/game")"
echo "PASS"
