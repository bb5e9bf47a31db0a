# vorlix-server over HTTP on SQLite: a real run recorded with the score vorlix-headless gives
# it, bad bodies each answered 4xx with the server still serving, the page served beside it.
set -euo pipefail
source "${VORLIX_SOURCE_DIR:?}/tests/server/server_lib.bash"
mkdir "$work/data" "$work/web" "$work/headless"
echo '<!doctype html><title>page</title>' > "$work/web/vorlix.html"
start_server "$work/server.log" --data "$work/data" --web "$work/web"

# A run as the window wrote it: its best game is what vorlix-headless makes of the same keys.
[ "$(submit "$url" "$replay" "$work/answer.json")" = 201 ]
"$VORLIX_HEADLESS" --dir "$work/headless" "$replay"
best=$(sed -n 's/^"BEN",\([-0-9]*\),.*/\1/p' "$work/headless/VORLIX.HS")
python3 - "$work/answer.json" "$best" <<'PY'
import json, sys
answer = json.load(open(sys.argv[1]))
games = answer["games"]
assert [g["game"] for g in games] == [1, 2, 3], games
assert max(g["score"] for g in games) == int(sys.argv[2]), (games, sys.argv[2])
assert all(g["initials"] == "BEN" and g["level"] == 1 for g in games), games
assert len(answer["run"]) == 20
PY
run=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["run"])' "$work/answer.json")
cmp <(curl -sf "$url/api/runs/$run") "$replay"
[ "$(submit "$url" "$replay" "$work/again.json")" = 200 ]
curl -sf "$url/api/table?limit=2" | python3 -c '
import json, sys
table = json.load(sys.stdin)["table"]
assert [r["rank"] for r in table] == [1, 2] and table[0]["score"] == '"$best"', table'

# A replay over 8 KiB as curl posts a file by default (a form's type, not text/plain) is read
# as the replay it is; a multipart form is no replay's type.
long="$VORLIX_SOURCE_DIR/bench/replays/ten-minutes.replay"
[ "$(wc -c <"$long")" -gt 8192 ]
status=$(curl -s -o "$work/long.json" -w '%{http_code}' --max-time 60 --data-binary "@$long" "$url/api/runs")
[ "$status" = 201 ] || { echo "a long replay as a form: $status $(cat "$work/long.json")" >&2; exit 1; }
grep -q '"games":\[{"game":1,' "$work/long.json"
status=$(curl -s -o "$work/form.json" -w '%{http_code}' --max-time 60 -F "replay=@$long" "$url/api/runs")
[ "$status" = 415 ] || { echo "a multipart form: $status $(cat "$work/form.json")" >&2; exit 1; }
grep -q '"error":' "$work/form.json"
# Nor is a form read on past 1 MiB when it comes in chunks, with no length to refuse it by.
head -c $((3 << 20)) /dev/zero > "$work/big"
status=$(curl -s -o "$work/big.json" -w '%{http_code}' --max-time 60 -H 'Transfer-Encoding: chunked' \
  -F "replay=@$work/big" "$url/api/runs")
[ "$status" = 413 ] || { echo "a long form in chunks: $status $(cat "$work/big.json")" >&2; exit 1; }

# A replay whose comments claim 9999 points is recorded with its true score.
replay_at 3600 | sed 's/BEN score -15/BEN score 9999/' > "$work/boast.replay"
[ "$(submit "$url" "$work/boast.replay" "$work/boast.json")" = 201 ]
if grep -q 9999 "$work/boast.json"; then exit 1; fi
grep -q 'says BEN score 9999' "$work/server.log"

# Bad bodies: each a 4xx with its reason, and the table still served after each.
head -c 4096 "$VORLIX_HEADLESS" > "$work/binary"
cut_at=$(grep -b -o 'key Right' "$replay" | head -1 | cut -d: -f1)
head -c $((cut_at + 6)) "$replay" > "$work/truncated"  # ends in "key Ri"
{ head -3 "$replay"; echo "10 key p"; } > "$work/backwards"
sed '2s/.*/0 scores 4Z/' "$replay" > "$work/badhex"
head -c $((2 * 1024 * 1024)) /dev/zero | tr '\0' '#' > "$work/huge"
for bad in binary:400 truncated:400 backwards:400 badhex:400 huge:413; do
  file=${bad%:*}
  status=$(submit "$url" "$work/$file" "$work/$file.json")
  [ "$status" = "${bad#*:}" ] || { echo "$file: $status $(cat "$work/$file.json")" >&2; exit 1; }
  [ "$file" = huge ] || grep -q '"error":"line [0-9]*: ' "$work/$file.json"
  curl -sf "$url/api/table" >/dev/null
done
# Too many header fields; a path outside the page's folder.
headers=(); for i in $(seq 80); do headers+=(-H "X-Filler-$i: $i"); done
[ "$(curl -s -o /dev/null -w '%{http_code}' "${headers[@]}" "$url/api/table")" = 431 ]
[ "$(curl -s -o /dev/null -w '%{http_code}' --path-as-is "$url/../../etc/passwd")" = 404 ] || \
  [ "$(curl -s -o /dev/null -w '%{http_code}' --path-as-is "$url/../../etc/passwd")" = 400 ]
# No token file: nothing is removed.
[ "$(curl -s -o /dev/null -w '%{http_code}' -X DELETE "$url/api/runs/$run")" = 403 ]

# The page: the table with a link to watch each run; the game's page beside it.
curl -sf "$url/" | grep -q "vorlix.html?watch=$run"
curl -sf "$url/vorlix.html" | grep -q '<title>page</title>'
curl -sf "$url/api/table" >/dev/null
# The log names no address.
if grep -v 'serving the table' "$work/server.log" | grep -q '127\.0\.0\.1'; then exit 1; fi
# README names every option --help names.
for option in $("$VORLIX_SERVER" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$option" "$VORLIX_SOURCE_DIR/README.md" || { echo "README lacks $option" >&2; exit 1; }
done
echo "server over HTTP: ok"
