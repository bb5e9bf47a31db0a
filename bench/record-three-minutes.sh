#!/usr/bin/env bash
# Records the replay the replay benchmark plays: three minutes of the real windowed game on a
# virtual display, a player pressing the steering keys, SPACE and P at random moments. Run it
# only to make the recording afresh:
#
#   VORLIX_BIN=build/release/vorlix bash bench/record-three-minutes.sh bench/replays/three-minutes.replay
set -eu
bin=${VORLIX_BIN:-build/release/vorlix}
out=${1:?usage: record-three-minutes.sh OUT.replay}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/display.bash"
start_display 1024x768
use_scratch_home
mkdir -p "$work/data"
SDL_AUDIODRIVER=dummy "$bin" --dir "$work/data" >"$work/game.log" 2>&1 &
game_pid=$!
window=$(timeout 20 xdotool search --sync --name '^VORLIX$' | head -1)
sleep 1
xdotool type --delay 80 'ben'
xdotool key Return
sleep 1
xdotool key p
keys=(Up Down Left Right Right Down space p)
end=$((SECONDS + 180))
RANDOM=7
while [ $SECONDS -lt $end ]; do
  xdotool key --window "$window" "${keys[RANDOM % ${#keys[@]}]}"
  sleep "0.$((RANDOM % 9 + 1))"
done
kill -TERM "$game_pid"
wait "$game_pid" || true
game_pid=""
cp "$(ls "$work/data/replays/"*.replay | head -1)" "$out"
grep -c ' key ' "$out"
