#!/usr/bin/env bash
# A game played in the real window is an exact replay. Under Xvfb, with a full high-score table
# to start from: sign in, start, steer round the first box, cut a gap, pause for a second in play
# (the title says so, the picture dims) and go on, lose every man, quit. Then the replay the
# window wrote runs through vorlix-headless in an empty folder and must leave the same VORLIX.HS,
# byte for byte, and each game's score, level and ticks as the replay's comments give them.
# (Watching a replay in the window is window_watch.)
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
[ -x "${VORLIX_HEADLESS:-}" ] || fail "VORLIX_HEADLESS not set"
for tool in Xvfb xdotool import convert compare python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make deps installs it)"
done

source "$(dirname "$0")/display.bash"
start_display 1024x768 || skip_without_display
use_scratch_home

# The initials prompt as the scripted runner shows it, to know when the window is ready.
mkdir -p "$work/ref" "$work/data" "$work/again"
printf '300 png prompt.png\n500 end\n' >"$work/ref/script"
(cd "$work/ref" && "$VORLIX_HEADLESS" script) || fail "the scripted runner failed"

# A full table: the new player takes its lowest row.
for i in 0 1 2 3 4 5 6 7 8 9; do
  printf '"P%dX",%d,%d\r\n' "$i" $((450 - 45 * i)) $((1 + i % 3))
done >"$work/data/VORLIX.HS"
printf '\x1a' >>"$work/data/VORLIX.HS"
cp "$work/data/VORLIX.HS" "$work/table-at-start"

# The system's own libraries keep memory until the process ends; leaks are the unit tests' job.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy
"$VORLIX_BIN" --dir "$work/data" >"$work/game.log" 2>&1 &
game_pid=$!
window=$(timeout 20 xdotool search --sync --name '^VORLIX$' | head -1)
[ -n "$window" ] || { cat "$work/game.log"; fail "no window titled VORLIX"; }
xdotool windowfocus "$window" 2>/dev/null || true
# The mean brightness of the window's picture, 0 to 1.
brightness() { import -window "$window" "$work/b.png" 2>/dev/null && convert "$work/b.png" -colorspace Gray -format '%[fx:mean]' info:; }

await_window_picture "$window" "$work/ref/prompt.png" 15

xdotool type --delay 60 'abc'
xdotool key Return
sleep 1
xdotool key p
sleep 3
# Round the first box, then a gap.
go_round_first_box
xdotool key space
sleep 0.5

# A pause in play: the title says so and the picture dims; the key that goes on is the window's.
lit=$(brightness)
xdotool key Pause
await_title "$window" "VORLIX - paused" 5
sleep 1
dim=$(brightness)
python3 -c "import sys; sys.exit(0 if $dim < 0.7 * $lit else 1)" ||
  fail "the paused picture is not dimmed ($dim against $lit)"
xdotool key Pause
await_title "$window" "VORLIX" 5

# Every man runs along the top line into the seeker (the key also starts each board); the replay
# says when the game has ended.
replay() { ls "$work/data/replays/"*.replay 2>/dev/null | head -1; }
deadline=$((SECONDS + 120))
until [ -n "$(replay)" ] && grep -q '^# game 1 ended' "$(replay)"; do
  [ $SECONDS -lt $deadline ] || fail "the game did not end"
  kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log"; fail "the game ended early"; }
  xdotool key Right
  sleep 0.5
done
sleep 1
xdotool key q
await_game_exit 100
[ -n "$status" ] || fail "the game did not quit"
game_pid=""
[ "$status" -eq 0 ] || { cat "$work/game.log"; fail "the game exited with $status"; }
file=$(replay)
case "$file" in *-high.replay) ;; *) fail "the run set a personal high but $file is not kept for it: $(grep "^#" "$file"; cat "$work/data/VORLIX.HS")" ;; esac
head -1 "$file" | grep -qE '^# options: --clock [0-9]{2}:[0-9]{2}:[0-9]{2} --tick-ms 55 --model-byte 255$' ||
  fail "the replay's options line: $(head -1 "$file")"
cmp -s "$work/data/VORLIX.HS" "$work/table-at-start" && fail "the game saved nothing"

# The replay headless, with a snapshot at each game's end.
python3 - "$file" "$work/again" <<'PY' || fail "the replay is not the same game headless"
import json, re, subprocess, sys, os
replay, out = sys.argv[1], sys.argv[2]
lines, games = [], []
for line in open(replay):
    lines.append(line)
    m = re.match(r"# game (\d+) ended at (\d+): (\S+) score (-?\d+) level (\d+) ticks (\d+)", line)
    if m:
        games.append(m.groups())
        lines.append("%s json game%s.json\n" % (m.group(2), m.group(1)))
open(out + "/replay.txt", "w").writelines(lines)
os.mkdir(out + "/game")
subprocess.run([os.environ["VORLIX_HEADLESS"], "--dir", "game", "replay.txt"], check=True, cwd=out)
assert games, "no game in the replay"
for n, at, initials, score, level, ticks in games:
    state = json.load(open("%s/game%s.json" % (out, n)))
    seen = (state["playerInitials"], int(state["score"]), state["level"], state["ticks"])
    expected = (initials, int(score), int(level), int(ticks))
    assert seen == expected, "game %s: headless %s, window %s" % (n, seen, expected)
PY
cmp "$work/again/game/VORLIX.HS" "$work/data/VORLIX.HS" || fail "the headless replay left another table"

echo "PASS"
