#!/usr/bin/env bash
# A player signs in and clears the whole first board by the arrow keys alone, without being
# caught: every box is filled and marked (the extra point box that lights on the way is taken
# for 100), and the game goes on to the 4 x 4 board of level 2 with both spare men. The board
# before the first key, the first completed box and the fresh level-2 board are checked
# against the pictures and states in board_level_one/ (set VORLIX_UPDATE_EXPECTED=1 to write
# them afresh).
set -euo pipefail

source "$VORLIX_SOURCE_DIR/tests/scenes/scene_lib.bash" board_level_one

# The man's way round the 3 x 3 board, one stretch between crossings at a time: down the left
# edge to the bottom, along the bottom row of boxes and up, back along the top, then the inner
# lines, on a way that keeps clear of the seeker. Play starts with the Down at 10000 ms and a
# tick lasts 55 ms, so a stretch across is 26 ticks and one down 15. Each turn is pressed one
# step before the crossing where it is taken; a reverse is pressed on the crossing itself.
cat > script.txt <<'SCRIPT'
1000 text abc
1000 key Enter
2000 key p
9000 json start.json
9000 png start.png
10000 key Down
12366 key Right
13796 key Up
14621 key Left
16051 key Up
16100 json first.json
16100 png first.png
16876 key Right
21166 key Up
21991 key Left
26370 key Right
27711 key Down
29361 key Right
32221 key Up
33135 key Down
34696 key Left
37645 key Right
38986 key Up
43000 json level2.json
43000 png level2.png
44000 key Right
44000 end
SCRIPT
"$VORLIX_HEADLESS" --dir game script.txt

compare_pictures start first level2

python3 - "$expected" start first level2 <<'PY'
import sys

from snapshots import Snapshots

expected, names = sys.argv[1], sys.argv[2:]
FIELDS = ["timeMs", "ticks", "screenMode", "level", "livesLeft", "score", "lastLifeMark",
          "boxesLeft", "playerX", "playerY", "playerDirection", "lastKey", "seekerX", "seekerY",
          "playerStep", "boxWidth", "boxHeight", "boxesAcross", "boxesDown", "boardLeft",
          "boardTop", "boardRight", "boardBottom", "ledger", "textRows", "sounds"]
snap = Snapshots(expected, names, FIELDS, listed=("sounds", "textRows"))
check = snap.check

start, first, level2 = snap["start"], snap["first"], snap["level2"]
check("a full 3 x 3 board before the first key",
      start["ledger"] == [[312] * 3] * 3 and start["boxesLeft"] == 9 and start["sounds"] == [])
check("the figures in their corners",
      (start["playerX"], start["playerY"], start["seekerX"], start["seekerY"]) == (4, 10, 316, 190))
check("the status row", start["textRows"][24] == " Score[     0]    Lives[2]    Level[ 1] ")
check("the bottom-left box first, for 50",
      first["ledger"][2][0] == 0 and first["score"] == 50 and first["boxesLeft"] == 8
      and [t["frequency"] for t in first["sounds"]] == [3000])
check("on to level 2 with no man lost", level2["level"] == 2 and level2["livesLeft"] == 2)
check("a fresh 4 x 4 board", level2["ledger"] == [[224] * 4] * 4 and level2["boxesLeft"] == 16)
check("eight boxes at 50 and the lit one at 100", level2["score"] == 500)
tones = [t["frequency"] for t in level2["sounds"] if t["frequency"] != 500]
check("a tone for every box, two for the lit one", sorted(tones) == [1000] + [3000] * 9)
check("the status row of level 2", level2["textRows"][24] == " Score[   500]    Lives[2]    Level[ 2] ")
sys.exit(snap.exit_code())
PY
echo "level-one scene: ok"
