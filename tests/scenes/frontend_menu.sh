#!/usr/bin/env bash
# The menu as a player meets it in a fresh directory: the sign-in, the table after it, both
# pages of instructions, the menu drawn again, and Quit. Screens are checked row by row and
# picture by picture against the files in frontend_menu/.
set -euo pipefail

source "$VORLIX_SOURCE_DIR/tests/scenes/scene_lib.bash" frontend_menu

cat > script.txt <<'SCRIPT'
# the first menu asks for initials at once
500 json first.json
1000 text abc
1000 key Enter
1500 json signed.json
1500 png signed.png
2000 key i
2500 json page1.json
3000 key Space
3500 json page2.json
4000 key Up
4500 json again.json
4500 png again.png
5000 key q
SCRIPT

"$VORLIX_HEADLESS" --dir game script.txt

python3 - "$expected" <<'PY'
import json, sys, zlib

expected = sys.argv[1]
failed = False

def rows_of(snapshot):
    with open(snapshot) as f:
        return json.load(f)["textRows"]

def check_rows(snapshot, name):
    global failed
    with open(f"{expected}/{name}") as f:
        want = f.read().split("\n")[:25]
    got = rows_of(snapshot)
    for i, (w, g) in enumerate(zip(want, got), start=1):
        if w != g:
            print(f"{snapshot}: row {i}: {g!r}, expected {w!r}")
            failed = True

def pixels(path):
    # The raw image data of a PNG, whatever its compression.
    data = open(path, "rb").read()
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    return header, zlib.decompress(idat)

def check_png(path, name):
    global failed
    if pixels(path) != pixels(f"{expected}/{name}"):
        print(f"{path}: the picture differs from {name}")
        failed = True

check_rows("first.json", "first.txt")
check_rows("signed.json", "signed.txt")
check_png("signed.png", "signed.png")
check_rows("page1.json", "page1.txt")
check_rows("page2.json", "page2.txt")
check_rows("again.json", "again.txt")
check_png("again.png", "again.png")

state = json.load(open("signed.json"))
if state["playerInitials"] != "ABC" or state["highScores"][0] != {"initials": "ABC", "score": 0, "level": 0}:
    print("signed.json: the player is not in the table:", state["playerInitials"], state["highScores"][0])
    failed = True
sys.exit(1 if failed else 0)
PY

# The sign-in leaves an empty high-score file; nobody played, so nothing was written into it.
test -f game/VORLIX.HS
test ! -s game/VORLIX.HS
echo "menu scene: ok"
