#!/usr/bin/env bash
# A personal high the game has announced is kept even when the program ends during its fanfare.
# Under Xvfb, ABC's stored best is 0 at level 9 (read back as -1), so a game of no points is a
# personal high that stores 0 at level 1. The man runs into the seeker three times; as soon as
# "PERSONAL HIGH!" shows on the picture the window is closed (then, in a second run, the game
# gets SIGTERM). The table must hold the new row, the run's replay must be kept as a personal
# high, and vorlix-headless must play the replay to the same table. The replay, played with a
# snapshot at its end, shows that the end came while the fanfare still sounded.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
[ -x "${VORLIX_HEADLESS:-}" ] || fail "VORLIX_HEADLESS not set"
for tool in Xvfb xdotool import convert compare c++ python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make deps installs it)"
done

source "$(dirname "$0")/display.bash"
start_display 1024x768 || skip_without_display
use_scratch_home
build_window_closer || fail "cannot build the window closer"

mkdir -p "$work/ref"
printf '300 png prompt.png\n500 end\n' >"$work/ref/script"
(cd "$work/ref" && "$VORLIX_HEADLESS" script) || fail "the scripted runner failed"

export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy
old_table() { printf '"ABC",0,9\r\n\x1a'; }

# announced: the game's picture shows "PERSONAL HIGH!" on its last row (the P's upright at the
# left edge is white, where the status line leaves a blank) while the board is still there.
announced() {
  [ "$(picture_pixel "$window" 1 194)" = FFFFFF ] && [ "$(picture_pixel "$window" 10 10)" != 000000 ]
}

# end_in_fanfare HOW: a game ABC plays to its end, and the program ended by HOW (close or TERM)
# as soon as its personal high is announced.
end_in_fanfare() {
  local how=$1 data="$work/$1" deadline
  mkdir -p "$data"
  old_table >"$data/VORLIX.HS"
  start_game_window --dir "$data"
  await_window_picture "$window" "$work/ref/prompt.png" 15
  xdotool type --delay 60 'abc'
  xdotool key Return
  sleep 1
  xdotool key p
  # Each board starts with a key; Right then takes the man along the top into the seeker.
  deadline=$((SECONDS + 90))
  until announced; do
    [ $SECONDS -lt $deadline ] || fail "$how: no personal high announced within 90 s"
    kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log"; fail "$how: the game ended early"; }
    xdotool key Right
  done
  if [ "$how" = close ]; then
    "$work/close-window" "$window" || fail "cannot ask the window to close"
  else
    kill -TERM "$game_pid"
  fi
  await_clean_exit "$how during the fanfare"

  grep -q '^"ABC",0,1'$'\r''$' "$data/VORLIX.HS" ||
    fail "$how during the fanfare: the personal high was not saved: $(od -c "$data/VORLIX.HS" | head -3)"
  local replay
  replay=$(ls "$data/replays/"*.replay 2>/dev/null | head -1)
  [ -n "$replay" ] || fail "$how: the run left no replay"
  case "$replay" in *-high.replay) ;; *) fail "$how: the replay $replay is not kept as a personal high" ;; esac

  # The replay ends inside the fanfare: a snapshot at its end still shows the game's picture with
  # the announcement (after the fanfare the menu has cleared the screen).
  local end
  end=$(tail -1 "$replay")
  [[ "$end" =~ ^([0-9]+)\ end$ ]] || fail "$how: the replay does not end with an end line but \"$end\""
  mkdir -p "$work/$how-headless"
  { sed '$d' "$replay"; echo "${BASH_REMATCH[1]} json $how.json"; echo "$end"; } >"$work/$how-at-end.replay"
  (cd "$work" && "$VORLIX_HEADLESS" --dir "$how-headless" "$how-at-end.replay") ||
    fail "$how: the runner failed on the replay"
  python3 - "$work/$how.json" <<'PY' || fail "$how: the program did not end during the fanfare"
import json, sys
s = json.load(open(sys.argv[1]))
sys.exit(0 if s["screenMode"] == 1 and s["textRows"][24].startswith("PERSONAL HIGH!") else 1)
PY
  cmp "$data/VORLIX.HS" "$work/$how-headless/VORLIX.HS" ||
    fail "$how: the replay left another table than the window"
}

end_in_fanfare close
end_in_fanfare TERM
echo "PASS"
