#!/usr/bin/env bash
# A whole first visit from a fresh directory: sign in, play a game in which the man goes round
# the top left box once and is then caught three times, see "PERSONAL HIGH!  ALL TIME HIGH!"
# and find VORLIX.HS with the exact bytes; a second run of the program reads the table back.
set -euo pipefail

source "$VORLIX_SOURCE_DIR/tests/scenes/scene_lib.bash" frontend_game

# Signed in, round the top left box for 50 points, then caught three times.
{
  printf '1000 text abc\n1000 key Enter\n'
  cat "$VORLIX_SOURCE_DIR/tests/scenes/round_the_first_box.txt"
} > game.txt
{
  cat game.txt
  echo "200000 json menu.json"
  echo "200000 key q"
} > first.txt
"$VORLIX_HEADLESS" --dir game first.txt
cmp game/VORLIX.HS "$expected/VORLIX.HS"

# The run is deterministic: a second, identical run looks at the screen while the fanfare
# plays, when the messages stand on the game's last screen.
fanfare_ms="$(python3 -c '
import json, sys
tones = json.load(open("menu.json"))["sounds"]
starts = [t["startMs"] for t in tones if t["frequency"] == 150]
print(int(starts[0]) + 300 if len(starts) == 4 else -1)
')"
test "$fanfare_ms" -gt 0
mkdir again
{
  cat game.txt
  echo "$fanfare_ms json fanfare.json"
  echo "200000 key q"
} | sort -s -n -k1,1 > fanfare.txt
"$VORLIX_HEADLESS" --dir again fanfare.txt
cmp again/VORLIX.HS "$expected/VORLIX.HS"

# The next run of the program finds the table; a sign-in changes nothing in the file.
cat > next.txt <<'SCRIPT'
1000 text abc
1000 key Enter
1500 json next.json
2000 key n
3000 text xyz
3000 key Enter
3500 json other.json
4000 key q
SCRIPT
"$VORLIX_HEADLESS" --dir game next.txt
cmp game/VORLIX.HS "$expected/VORLIX.HS"

python3 - "$expected" <<'PY'
import json, sys

expected = sys.argv[1]
failed = False

def check(what, got, want):
    global failed
    if got != want:
        print(f"{what}: {got!r}, expected {want!r}")
        failed = True

def rows_of(name):
    with open(f"{expected}/{name}") as f:
        return f.read().split("\n")[:25]

fanfare = json.load(open("fanfare.json"))
check("screen during the fanfare", fanfare["screenMode"], 1)
check("message row", fanfare["textRows"][24][:30], "PERSONAL HIGH!  ALL TIME HIGH!")

menu = json.load(open("menu.json"))
check("menu after the game", menu["textRows"], rows_of("menu.txt"))
tones = [(t["frequency"], round(t["durationMs"])) for t in menu["sounds"]]
check("fanfare", tones[-8:], [(150, 55), (500, 165)] * 4)
check("sound mode after the fanfare", menu["soundMode"], "foreground")
check("table after the game", menu["highScores"][0], {"initials": "ABC", "score": 50, "level": 1})

following = json.load(open("next.json"))
check("table read back", following["highScores"], menu["highScores"])
check("menu of the next run", following["textRows"][2:14], menu["textRows"][2:14])
other = json.load(open("other.json"))
check("another player's table", other["textRows"], rows_of("other.txt"))
sys.exit(1 if failed else 0)
PY
echo "game scene: ok"
