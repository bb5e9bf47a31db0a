#!/usr/bin/env bash
# The boards of levels 5, 6 and 7, as they stand before the first key: the corner blocks of
# the three patterns (bottom corners, four corners, top corners) are left undrawn, so their
# outer sides stay black, and the man and the seeker start on the first open corners. Each
# picture is checked against board_corner_blocks/ (set VORLIX_UPDATE_EXPECTED=1 to write them
# afresh), and the ledger and start places against the worked layouts.
set -euo pipefail

source "$VORLIX_SOURCE_DIR/tests/scenes/scene_lib.bash" board_corner_blocks

cat > script.txt <<'SCRIPT'
1000 text abc
1000 key Enter
2000 key p
9000 json board.json
9000 png board.png
10000 key Right
10000 end
SCRIPT

for level in 5 6 7; do
  "$VORLIX_HEADLESS" --start-level "$level" --dir game script.txt
  if [ -n "${VORLIX_UPDATE_EXPECTED:-}" ]; then cp board.png "$expected/level$level.png"; fi
  cmp board.png "$expected/level$level.png"

  python3 - "$level" <<'PY'
import json, sys

level = int(sys.argv[1])
# X blocked, o open, top row first; then where the man and the seeker start.
LAYOUTS = {
    5: ("oooooooo oooooooo oooooooo oooooooo XXooooXX XXooooXX XXooooXX", (16, 16), (232, 184)),
    6: ("XXooooXX XXooooXX oooooooo oooooooo oooooooo XXooooXX XXooooXX", (88, 16), (232, 184)),
    7: ("XXooooXX XXooooXX XXooooXX oooooooo oooooooo oooooooo oooooooo", (88, 16), (304, 184)),
}
with open("board.json") as f:
    got = json.load(f)
picture, man, seeker = LAYOUTS[level]
layout = " ".join("".join("X" if e == -1 else "o" for e in row) for row in got["ledger"])
failed = False
for what, ok in [
    ("the corner blocks", layout == picture),
    ("every open box at 104", all(e in (-1, 104) for row in got["ledger"] for e in row)),
    ("boxesLeft counts the open boxes", got["boxesLeft"] == picture.count("o")),
    ("the man's start", (got["playerX"], got["playerY"]) == man),
    ("the seeker's start", (got["seekerX"], got["seekerY"]) == seeker),
]:
    if not ok:
        print(f"level {level}, not so: {what}")
        failed = True
sys.exit(1 if failed else 0)
PY
done
echo "corner-blocks scene: ok"
