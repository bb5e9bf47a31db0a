# The store on a real PostgreSQL, and two servers on it giving one table.
set -euo pipefail
source "${VORLIX_SOURCE_DIR:?}/tests/server/server_lib.bash"
start_postgres

# The store's tests, on PostgreSQL this time.
VORLIX_TEST_POSTGRES="$postgres_url" "$VORLIX_SERVER_TESTS" --gtest_filter='*/postgresql' \
  --gtest_brief=1

# Two servers on one database: runs sent to either, the same run to both at once.
as_postgres "$pg_bin/psql" -q -h 127.0.0.1 -p "$postgres_port" -U vorlix -c 'DROP TABLE IF EXISTS games, runs' vorlix 2>/dev/null || true
start_server "$work/one.log" --database "$postgres_url"
one=$url
start_server "$work/two.log" --database "$postgres_url"
two=$url
for i in $(seq 1 6); do
  replay_at $((i * 11)) > "$work/$i.replay"
  target=$one; [ $((i % 2)) = 0 ] && target=$two
  [ "$(submit "$target" "$work/$i.replay" "$work/$i.json")" = 201 ]
done
replay_at 99 > "$work/both.replay"
submit "$one" "$work/both.replay" "$work/both-one.json" > "$work/both-one.status" &
first=$!
submit "$two" "$work/both.replay" "$work/both-two.json" > "$work/both-two.status" &
wait "$first" $!
[ "$(sort "$work"/both-*.status | tr '\n' ' ')" = "200 201 " ]
cmp <(sed 's/"rank":[0-9]*//g' "$work/both-one.json") <(sed 's/"rank":[0-9]*//g' "$work/both-two.json")
cmp <(curl -sf "$one/api/table?limit=100") <(curl -sf "$two/api/table?limit=100")
rows=$(curl -sf "$one/api/table?limit=100" | grep -o '"rank"' | wc -l)
games=$(cat "$work"/[0-9].json "$work/both-one.json" | grep -o '"game"' | wc -l)
[ "$rows" -gt 6 ] && [ "$rows" = "$games" ] || { echo "the table has $rows rows for $games games" >&2; exit 1; }
echo "two servers, one table: ok ($rows games)"
