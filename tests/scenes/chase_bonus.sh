#!/usr/bin/env bash
# A level-1 game in which the extra point box lights in the top left corner (the seed of
# 12:00:01 picks column 0, row 0) at the first tick of play, and the man goes round it while it
# is lit: 100 points, the two completion tones, and the box stays white with its "100". The
# game state and every sound are checked against the snapshots in chase_bonus/ (set
# VORLIX_UPDATE_EXPECTED=1 to write them afresh).
set -euo pipefail

source "$VORLIX_SOURCE_DIR/tests/scenes/scene_lib.bash" chase_bonus

# The wait of 30 seconds starts when the game does and runs on while the board waits for its
# first key, so the box lights in the first tick. Right along the top line, down at the first
# crossing, left along the next line and up the left edge; each turn is pressed while the man
# is on the stretch before it.
# Snapshots during play fall on the end of a tick (55 ms each, from the key that starts the
# screen).
cat > script.txt <<'SCRIPT'
1000 text abc
1000 key Enter
2000 key p
31000 json waiting.json
32000 key Right
32100 key Down
32110 json lit.json
33700 key Left
34800 key Up
36620 json taken.json
36620 png taken.png
37500 json after.json
37500 end
SCRIPT
"$VORLIX_HEADLESS" --clock 12:00:01 --dir game script.txt

compare_pictures taken

python3 - "$expected" waiting lit taken after <<'PY'
import sys

from snapshots import CHASE_FIELDS, Snapshots

expected, names = sys.argv[1], sys.argv[2:]
snap = Snapshots(expected, names, CHASE_FIELDS)
check = snap.check

check("dark while waiting", snap["waiting"]["bonusRow"] == -1 and snap["waiting"]["sounds"] == [])
lit = snap["lit"]
check("box (0, 0) lit for 10 seconds",
      (lit["bonusColumn"], lit["bonusRow"], lit["bonusLitLeft"]) == (0, 0, 10))
check("the first click in the lighting tick", lit["sounds"][0]["startMs"] == 32000)
taken = snap["taken"]
check("100 points, not 150", taken["score"] == 100 and taken["boxesLeft"] == 8)
check("box (0, 0) complete", taken["ledger"][0][0] == 0)
check("no box lit after it", taken["bonusRow"] == -1 and taken["bonusWaitLeft"] == 30)
last = [t["frequency"] for t in taken["sounds"]]
check("1000 Hz then 3000 Hz after the clicks",
      last[-2:] == [1000, 3000] and set(last[:-2]) == {500})
check("no click once it is taken", snap["after"]["sounds"] == taken["sounds"])
sys.exit(snap.exit_code())
PY
echo "bonus scene: ok"
