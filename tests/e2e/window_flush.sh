#!/usr/bin/env bash
# Keys pressed while the program saves never act on the prompt after the save. Under Xvfb, with a
# table whose row for ABC holds a stored 0 (read back as -1, so any game of ABC's is a personal
# high that is saved): sign in, lose three men, and while the game's save waits for the table's
# lock, which another program holds for two seconds, press P. The menu must stay (P would start
# a game), Q then quits, and the run's replay, played headless, throws P away at the same point:
# the same table, and at Q's moment the menu with the game's ticks and no more.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
[ -x "${VORLIX_HEADLESS:-}" ] || fail "VORLIX_HEADLESS not set"
for tool in Xvfb xdotool import convert compare python3 od; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make deps installs it)"
done

source "$(dirname "$0")/display.bash"
start_display 1024x768 || skip_without_display
use_scratch_home

table=$(table_with_abc_at_zero)
mkdir -p "$work/ref" "$work/data"
# The prompt, and the menu after such a game, as the scripted runner shows them.
cat >"$work/ref/script" <<SCRIPT
0 scores $table
300 png prompt.png
500 text abc
500 key Enter
1500 key p
5000 key Right
15000 key Right
25000 key Right
45000 png menu.png
45500 end
SCRIPT
(cd "$work/ref" && "$VORLIX_HEADLESS" --dir "$work/ref" script) || fail "the scripted runner failed"
python3 -c "import sys; open(sys.argv[1], 'wb').write(bytes.fromhex(sys.argv[2]))" \
  "$work/data/VORLIX.HS" "$table"

export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy
start_game_window --dir "$work/data"
await_window_picture "$window" "$work/ref/prompt.png" 15
xdotool type --delay 60 'abc'
xdotool key Return
sleep 1
xdotool key p
# Each man runs along the top line into the seeker; the key also starts the board.
for man in 1 2 3; do
  deadline=$((SECONDS + 40))
  until [ "$(picture_pixel "$window" 10 10)" = 55FFFF ] && [ "$(picture_pixel "$window" 60 10)" = 55FFFF ]; do
    [ $SECONDS -lt $deadline ] || fail "no board for man $man"
    sleep 0.1
  done
  xdotool key Right
  sleep 1
done

# Another program holds the lock, and lets it go two seconds after the game began to wait for it
# (the game has the lock file open only while it saves).
python3 - "$work/data/VORLIX.HS.lock" "$game_pid" "$work/waiting" <<'PYTHON' &
import fcntl, os, sys, time
lock, game, marker = sys.argv[1], sys.argv[2], sys.argv[3]
with open(lock, "a") as held:
    fcntl.flock(held, fcntl.LOCK_EX)
    deadline = time.monotonic() + 40
    while time.monotonic() < deadline:
        fds = "/proc/%s/fd" % game
        try:
            names = [os.readlink(os.path.join(fds, fd)) for fd in os.listdir(fds)]
        except OSError:
            names = []
        if os.path.realpath(lock) in names:
            open(marker, "w").close()
            time.sleep(2)
            break
        time.sleep(0.02)
PYTHON
locker=$!
deadline=$((SECONDS + 40))
until [ -e "$work/waiting" ]; do
  [ $SECONDS -lt $deadline ] || fail "the game never waited for the lock"
  sleep 0.05
done
sleep 0.5
xdotool key p
wait "$locker"
await_window_picture "$window" "$work/ref/menu.png" 5
sleep 1.5
await_window_picture "$window" "$work/ref/menu.png" 1
xdotool key q
await_clean_exit Q
grep -q 'not saved' "$work/game.log" && fail "the save failed: $(cat "$work/game.log")"

replay=$(ls "$work/data/replays/"*.replay 2>/dev/null | head -1)
[ -n "$replay" ] || fail "the run left no replay"
mkdir -p "$work/headless" "$work/look"
"$VORLIX_HEADLESS" --dir "$work/headless" "$replay" || fail "the runner failed on the replay"
cmp "$work/data/VORLIX.HS" "$work/headless/VORLIX.HS" || fail "the replay left another table"
# At Q's moment, headless: the menu's prompt, and no tick played after the game.
ticks=$(sed -n 's/^# game 1 ended at [0-9]*: .* ticks \([0-9]*\)$/\1/p' "$replay")
[ -n "$ticks" ] || fail "the replay holds no game: $(cat "$replay")"
q_at=$(awk '$2 == "key" && $3 == "q" { t = $1 } END { print t }' "$replay")
sed "s/^$q_at key q\$/$q_at json state.json/" "$replay" >"$work/look/replay"
(cd "$work/look" && "$VORLIX_HEADLESS" --dir "$work/look" replay) || fail "the runner failed on the look"
python3 - "$work/look/state.json" "$ticks" <<'PYTHON' || fail "headless, P acted on the menu"
import json, sys
state = json.load(open(sys.argv[1]))
menu = state["textRows"][24].startswith("Please enter selection:")
sys.exit(0 if state["ticks"] == int(sys.argv[2]) and menu else 1)
PYTHON
echo "PASS"
