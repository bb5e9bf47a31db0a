#!/usr/bin/env bash
# The shared table under load: 64 clients submitting ten-minute runs at once for 20 seconds,
# each a run of its own, then 64 reading the table, on SQLite and then on PostgreSQL; wrk gives
# the answer times.
#
#   VORLIX_SERVER=build/bench/vorlix-server bash bench/server-load.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export VORLIX_SERVER=${VORLIX_SERVER:-build/bench/vorlix-server}
export VORLIX_HEADLESS=${VORLIX_HEADLESS:-/bin/true}
export VORLIX_SOURCE_DIR="$here/.."
source "$here/../tests/server/server_lib.bash"
seconds=${LOAD_SECONDS:-20}
echo "machine: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)"

# Usage: measure NAME STORE-OPTION...
measure() {
  local name=$1
  shift
  start_server "$work/$name.log" "$@" --max-runs-per-minute 100000
  wrk -t 4 -c 64 -d "${seconds}s" --timeout 30s --latency -s "$here/server-submit.lua" "$url" \
    -- "$here/replays/ten-minutes.replay" > "$work/$name.wrk"
  echo "== $name: 64 clients submitting ten-minute runs for $seconds s"
  grep -E 'Requests/sec|50%|90%|99%|Non-2xx|Socket errors|requests in' "$work/$name.wrk"
  echo "   runs recorded: $(grep -c " new, " "$work/$name.log"), answered as known: $(grep -c " known, " "$work/$name.log")"
  # Then the table read by as many, with the runs above on it.
  wrk -t 4 -c 64 -d 10s --latency "$url/api/table?limit=10" > "$work/$name-table.wrk"
  echo "== $name: 64 clients reading the table (limit=10) for 10 s"
  grep -E 'Requests/sec|50%|99%|Non-2xx' "$work/$name-table.wrk"
  kill "$server_pid"
  wait "$server_pid" || true
}

mkdir "$work/data"
measure sqlite --data "$work/data"
start_postgres
measure postgresql --database "$postgres_url"
