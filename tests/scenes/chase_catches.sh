#!/usr/bin/env bash
# A level-1 game in which the man never moves from his corner: the seeker runs him down three
# times and the game is over. Between the first and the second catch the extra point box lights
# and clicks; each catch sounds the 37 Hz tone in the foreground through the pause. The game
# state and every sound are checked against the snapshots in chase_catches/ (set
# VORLIX_UPDATE_EXPECTED=1 to write them afresh).
set -euo pipefail

source "$VORLIX_SOURCE_DIR/tests/scenes/scene_lib.bash" chase_catches

# Every screen is started by a key that steers nowhere. The second life starts late enough for
# the box, whose wait began again at the first catch, to light before the second catch.
# Snapshots during play fall on the end of a tick (55 ms each, from the key that starts the
# screen).
cat > script.txt <<'SCRIPT'
1000 text abc
1000 key Enter
2000 key p
3000 key x
18000 json caught.json
35000 key x
35110 json second.json
46990 json lit.json
55000 key x
80000 json over.json
80000 key q
SCRIPT
"$VORLIX_HEADLESS" --dir game script.txt

python3 - "$expected" caught second lit over <<'PY'
import sys

from snapshots import CHASE_FIELDS, Snapshots

expected, names = sys.argv[1], sys.argv[2:]
snap = Snapshots(expected, names, CHASE_FIELDS)
check = snap.check

catches = [t for t in snap["over"]["sounds"] if t["frequency"] == 37]
check("three catch tones of 35 clock ticks", [round(t["durationMs"]) for t in catches] == [1923] * 3)
caught = snap["caught"]
check("foreground during the pause", caught["soundMode"] == "foreground")
check("the figures stay where the catch happened",
      abs(caught["seekerX"] - caught["playerX"]) <= 4 and abs(caught["seekerY"] - caught["playerY"]) <= 4)
check("the first catch tone is the last sound", caught["sounds"][-1] == catches[0])
second = snap["second"]
check("background again on the new screen", second["soundMode"] == "background")
check("a fresh board", second["livesLeft"] == 1 and second["boxesLeft"] == 9)
lit = snap["lit"]
clicks = [t for t in lit["sounds"] if t["frequency"] == 500]
check("the lit box clicks every tick", lit["bonusLitLeft"] > 0 and len(clicks) > 1 and
      all(b["startMs"] - a["startMs"] == 55 for a, b in zip(clicks, clicks[1:])))
over = snap["over"]
check("game over, back at the menu", over["livesLeft"] == -1 and over["screenMode"] == 0)
check("the catch reset the lit box", over["bonusRow"] == -1 and over["bonusLitLeft"] == 0)
sys.exit(snap.exit_code())
PY
echo "catches scene: ok"
