#!/usr/bin/env bash
# A personal high the game has announced is kept even when the program ends during its fanfare.
# Under Xvfb, ABC's stored best is 0 at level 9 (read back as -1), so a game of no points is a
# personal high that stores 0 at level 1. The man runs into the seeker three times; as soon as
# "PERSONAL HIGH!" shows on the picture the window is closed (then, in a second run, the game
# gets SIGTERM). The table must hold the new row, the run's replay must be kept as a personal
# high, and vorlix-headless must play the replay to the same table. The replay, played with a
# snapshot at its end, shows that the end came while the fanfare still sounded; a trial whose
# end came only after it (a slow picture under load) proves nothing and is played again.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
[ -x "${VORLIX_HEADLESS:-}" ] || fail "VORLIX_HEADLESS not set"
for tool in Xvfb xdotool import convert compare c++ python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make deps installs it)"
done

source "$(dirname "$0")/display.bash"
start_closing_check
old_table() { printf '"ABC",0,9\r\n\x1a'; }

# announced: the game's picture shows "PERSONAL HIGH!" on its last row (the P's upright at the
# left edge is white, where the status line leaves a blank) while the board is still there.
announced() {
  [ "$(picture_pixel "$window" 1 194)" = FFFFFF ] && [ "$(picture_pixel "$window" 10 10)" != 000000 ]
}

# end_in_fanfare HOW TRIAL: a game ABC plays to its end, and the program ended by HOW (close or
# TERM) as soon as its personal high is announced. Returns 1 when the end came after the fanfare.
end_in_fanfare() {
  local how=$1 data="$work/$1-$2" deadline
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

  local replay
  replay=$(ls "$data/replays/"*.replay 2>/dev/null | head -1)
  [ -n "$replay" ] || fail "$how: the run left no replay"
  case "$replay" in *-high.replay) ;; *) fail "$how: the replay $replay is not kept as a personal high" ;; esac

  # The replay ends inside the fanfare: a snapshot at its end still shows the game's picture with
  # the announcement (after the fanfare the menu has cleared the screen).
  local end
  end=$(tail -1 "$replay")
  [[ "$end" =~ ^([0-9]+)\ end$ ]] || fail "$how: the replay does not end with an end line but \"$end\""
  local played="$how-$2-headless"
  mkdir -p "$work/$played"
  { sed '$d' "$replay"; echo "${BASH_REMATCH[1]} json $played.json"; echo "$end"; } >"$work/$played.replay"
  (cd "$work" && "$VORLIX_HEADLESS" --dir "$played" "$played.replay") ||
    fail "$how: the runner failed on the replay"
  python3 - "$work/$played.json" <<'PY' || { echo "$how, trial $2: the program ended after the fanfare"; return 1; }
import json, sys
s = json.load(open(sys.argv[1]))
sys.exit(0 if s["screenMode"] == 1 and s["textRows"][24].startswith("PERSONAL HIGH!") else 1)
PY

  grep -q '^"ABC",0,1'$'\r''$' "$data/VORLIX.HS" ||
    fail "$how during the fanfare: the personal high was not saved: $(od -c "$data/VORLIX.HS" | head -3)"
  cmp "$data/VORLIX.HS" "$work/$played/VORLIX.HS" ||
    fail "$how: the replay left another table than the window"
}

for how in close TERM; do
  trial=1
  until end_in_fanfare "$how" "$trial"; do
    [ "$trial" -lt 3 ] || fail "$how: in 3 trials the program never ended during the fanfare"
    trial=$((trial + 1))
  done
done
echo "PASS"
