# vorlix-server killed with kill -9 under load, on SQLite and on PostgreSQL: every run it
# acknowledged is there when it starts again, and the database opens.
set -euo pipefail
source "${VORLIX_SOURCE_DIR:?}/tests/server/server_lib.bash"
clients=12
mkdir "$work/replays"
for i in $(seq 0 $((clients * 40))); do replay_at $((i * 7)) > "$work/replays/$i.replay"; done

# Clients send runs of their own until the server is gone; each acknowledged run is noted.
# Usage: load URL FOLDER (one file of acknowledged runs a client in FOLDER)
load() {
  local i n
  for i in $(seq 0 $((clients - 1))); do
    (
      for n in $(seq 0 39); do
        file="$work/replays/$((n * clients + i)).replay"
        status=$(submit "$1" "$file" "$2/answer-$i")
        case $status in
          200|201) grep -o '"run":"[0-9a-f]*"' "$2/answer-$i" | cut -d'"' -f4 >> "$2/acknowledged-$i" ;;
          000) break ;;  # the server is gone
        esac
      done
    ) &
  done
}

# Usage: kill_under_load NAME STORE-OPTION...
kill_under_load() {
  local name=$1
  shift
  mkdir "$work/$name"
  start_server "$work/$name/server.log" "$@"
  load "$url" "$work/$name"
  # Killed once runs have been acknowledged and more are on the way.
  for _ in $(seq 600); do
    [ "$(cat "$work/$name"/acknowledged-* 2>/dev/null | wc -l)" -ge 20 ] && break
    sleep 0.05
  done
  kill -9 "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  wait
  local acknowledged
  acknowledged=$(sort -u "$work/$name"/acknowledged-* | wc -l)
  [ "$acknowledged" -ge 20 ] || { echo "$name: only $acknowledged runs acknowledged" >&2; exit 1; }

  start_server "$work/$name/again.log" "$@"
  local missing=0
  for run in $(sort -u "$work/$name"/acknowledged-*); do
    curl -sf -o /dev/null "$url/api/runs/$run" || { echo "$name: run $run was lost" >&2; missing=1; }
  done
  [ $missing = 0 ]
  curl -sf "$url/api/table?limit=100" | grep -q '"rank":1'
  kill "$server_pid"
  wait "$server_pid"
  echo "$name: $acknowledged acknowledged runs kept"
}

mkdir "$work/data"
kill_under_load sqlite --data "$work/data" --max-runs-per-minute 100000
[ "$(sqlite3 "$work/data/vorlix.sqlite" 'PRAGMA integrity_check')" = ok ]

start_postgres
kill_under_load postgresql --database "$postgres_url" --max-runs-per-minute 100000
