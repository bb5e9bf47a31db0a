#!/usr/bin/env bash
# The window sends its runs to the shared table its settings name. A game played in the real
# window while the table is not there: the window says it was not reached and keeps the run;
# at the next start, with the table there, the kept run is sent first and its game is on the
# table, with the player told their rank over the picture and in the title. `vorlix --submit`
# sends the saved replay again: the same run, known already, each game with its place.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -x "${VORLIX_BIN:-}" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
[ -x "${VORLIX_SERVER:-}" ] || fail "VORLIX_SERVER not set"
[ -x "${VORLIX_HEADLESS:-}" ] || fail "VORLIX_HEADLESS not set"
for tool in Xvfb xdotool curl python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make test installs it)"
done

source "$VORLIX_SOURCE_DIR/tests/e2e/display.bash"
start_display 1024x768 || skip_without_display
use_scratch_home
server_pid=""
trap '[ -n "$server_pid" ] && kill -9 "$server_pid" 2>/dev/null; cleanup' EXIT

# A port nobody listens on yet: the table is started on it for the second run.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$HOME/.config/vorlix" "$work/data" "$work/table"
printf 'server = http://127.0.0.1:%s\n' "$port" >"$HOME/.config/vorlix/vorlix.conf"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy
title() { xdotool getwindowname "$1" 2>/dev/null; }
start_game() {
  "$VORLIX_BIN" --dir "$work/data" >>"$work/game.log" 2>&1 &
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --name '^VORLIX' | head -1)
  [ -n "$window" ] || { cat "$work/game.log"; fail "no window titled VORLIX"; }
  xdotool windowfocus "$window" 2>/dev/null || true
}
quit_game() {
  xdotool key q
  await_game_exit 100
  [ "$status" = 0 ] || { cat "$work/game.log"; fail "the game did not quit cleanly ($status)"; }
  game_pid=""
}

# ---------------------------------------------------------------- a game, the table away
# The initials prompt as the scripted runner shows it, to know when the window is ready.
mkdir -p "$work/ref"
printf '300 png prompt.png\n500 end\n' >"$work/ref/script"
(cd "$work/ref" && "$VORLIX_HEADLESS" script) || fail "the scripted runner failed"
start_game
await_window_picture "$window" "$work/ref/prompt.png" 15
xdotool type --delay 60 'abc'
xdotool key Return
sleep 1
xdotool key p
sleep 3
replay() { ls "$work/data/replays/"*.replay 2>/dev/null | head -1; }
deadline=$((SECONDS + 150))
until [ -n "$(replay)" ] && grep -q '^# game 1 ended' "$(replay)"; do
  [ $SECONDS -lt $deadline ] || fail "the game did not end"
  kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log"; fail "the game ended early"; }
  xdotool key Right
  sleep 0.5
done
deadline=$((SECONDS + 30))
until [[ "$(title "$window")" == *"shared table: not reached"*"sent later"* ]]; do
  [ $SECONDS -lt $deadline ] || fail "the window did not tell the table was not reached: $(title "$window")"
  sleep 0.2
done
[ "$(cat "$work/data/shared-table-unsent")" = "$(replay)" ] ||
  fail "the run was not kept for later: $(cat "$work/data/shared-table-unsent" 2>/dev/null)"
sleep 1
quit_game

# ---------------------------------------------------------------- the next start, the table there
"$VORLIX_SERVER" --listen "127.0.0.1:$port" --data "$work/table" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  curl -sf "http://127.0.0.1:$port/api/table" >/dev/null && break
  sleep 0.1
done
start_game
deadline=$((SECONDS + 30))
until [ "$(title "$window")" = "VORLIX - shared table: rank 1" ]; do
  [ $SECONDS -lt $deadline ] || { cat "$work/server.log"; fail "no rank told: $(title "$window")"; }
  sleep 0.2
done
[ ! -e "$work/data/shared-table-unsent" ] || fail "the run is still kept after the table took it"
# At the sign-in: a window manager's close, or a signal, ends the game at once.
kill -TERM "$game_pid"
await_game_exit 100
[ "$status" = 0 ] || { cat "$work/game.log"; fail "the game did not end cleanly ($status)"; }
game_pid=""

# The table holds the game as the replay says it ended.
table=$(curl -sf "http://127.0.0.1:$port/api/table")
python3 - "$table" "$(replay)" <<'PY' || fail "the table does not hold the window's game: $table"
import json, re, sys
table = json.loads(sys.argv[1])["table"]
ended = [re.match(r"# game \d+ ended at \d+: (\S+) score (\d+) level (\d+)", line)
         for line in open(sys.argv[2])]
ended = [m for m in ended if m]
assert len(table) == len(ended) == 1, (table, ended)
row, game = table[0], ended[0]
assert (row["initials"], row["score"], row["level"], row["rank"]) == \
    (game.group(1), int(game.group(2)), int(game.group(3)), 1), (row, game.groups())
PY

# ---------------------------------------------------------------- vorlix --submit
out=$(env -u DISPLAY "$VORLIX_BIN" --dir "$work/data" --submit "$(replay)") ||
  fail "--submit failed: $out"
[[ "$out" =~ ^game\ 1:\ ABC\ score\ [0-9]+\ level\ 1:\ rank\ 1$ ]] || fail "--submit said: $out"
[ "$(curl -sf "http://127.0.0.1:$port/api/table" | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["table"]))')" = 1 ] ||
  fail "the run sent again was recorded twice"
printf 'not a replay\n' >"$work/bad.replay"
env -u DISPLAY "$VORLIX_BIN" --dir "$work/data" --submit "$work/bad.replay" 2>"$work/submit.err" &&
  fail "--submit of something that is no replay succeeded"
grep -q "refused" "$work/submit.err" || fail "--submit did not say the table refused it: $(cat "$work/submit.err")"
echo "PASS"
