# Shared by the server's checks: a scratch folder, vorlix-server started on a free port and
# stopped at the end, PostgreSQL started from Debian's package in the scratch folder, and
# replays that are runs of their own.
: "${VORLIX_SERVER:?}" "${VORLIX_HEADLESS:?}"
work="$(mktemp -d)"
chmod 755 "$work"
server_pids=()
postgres_data=""
cleanup() {
  for pid in "${server_pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  if [ -n "$postgres_data" ]; then as_postgres "$pg_bin/pg_ctl" -D "$postgres_data" -m immediate stop >/dev/null 2>&1 || true; fi
  [ -n "${KEEP_WORK:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
replay="$VORLIX_SOURCE_DIR/bench/replays/three-minutes.replay"

# Starts vorlix-server with the options given; sets $server_pid and $url.
# Usage: start_server LOG OPTION...
start_server() {
  local log=$1
  shift
  "$VORLIX_SERVER" --listen 127.0.0.1:0 "$@" >"$log" 2>&1 &
  server_pid=$!
  server_pids+=("$server_pid")
  local port=""
  for _ in $(seq 200); do
    port=$(sed -n 's/.*serving the table on 127.0.0.1:\([0-9]*\).*/\1/p' "$log")
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$log" >&2; return 1; }
    sleep 0.05
  done
  [ -n "$port" ] || { echo "the server did not start" >&2; cat "$log" >&2; return 1; }
  url="http://127.0.0.1:$port"
}

# The replay started at another second of the day: the same keys, another run.
# Usage: replay_at SECONDS > FILE
replay_at() {
  printf -v clock '%02d:%02d:%02d' $(($1 / 3600 % 24)) $(($1 / 60 % 60)) $(($1 % 60))
  sed "1s/--clock [0-9:]*/--clock $clock/" "$replay"
}

# POSTs FILE; prints the status, the answer goes to OUT. Usage: submit URL FILE OUT
submit() {
  curl -s -o "$3" -w '%{http_code}' --max-time 60 -H 'Content-Type: text/plain' \
    --data-binary "@$2" "$1/api/runs" || true
}

pg_bin=/usr/lib/postgresql/15/bin
# PostgreSQL will not run as root: as root its programs run as the postgres user.
as_postgres() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# Starts a PostgreSQL server of its own in the scratch folder; sets $postgres_url.
start_postgres() {
  if [ ! -x "$pg_bin/initdb" ]; then
    echo "no PostgreSQL server here ($pg_bin/initdb)" >&2
    exit 77
  fi
  if [ "$(id -u)" = 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "running as root with no postgres user to run PostgreSQL as" >&2
    exit 77
  fi
  postgres_data="$work/postgres"
  mkdir -p "$postgres_data"
  [ "$(id -u)" = 0 ] && chown postgres "$postgres_data"
  as_postgres "$pg_bin/initdb" -D "$postgres_data" -U vorlix --auth=trust -E UTF8 >"$work/initdb.log" 2>&1 \
    || { cat "$work/initdb.log" >&2; return 1; }
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  as_postgres "$pg_bin/pg_ctl" -D "$postgres_data" -l "$postgres_data/log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $postgres_data -c max_connections=200 -c fsync=on" \
    start >/dev/null || { cat "$postgres_data/log" >&2; return 1; }
  as_postgres "$pg_bin/createdb" -h 127.0.0.1 -p "$port" -U vorlix vorlix
  postgres_port=$port
  postgres_url="postgresql://vorlix@127.0.0.1:$port/vorlix"
}
