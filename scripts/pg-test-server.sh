#!/usr/bin/env bash
# Starts (or stops) a private PostgreSQL server for the tests: its own data directory, loopback only, trust
# authentication, a superuser role named after the current operating-system user.
#   scripts/pg-test-server.sh start [dir] [port]    prints the export line for KARTOVIA_TEST_PG_SERVER
#   scripts/pg-test-server.sh stop  [dir]
set -euo pipefail
action=${1:-start}
dir=${2:-/tmp/kartovia-pg}
port=${3:-54329}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bindir" ] || { echo "PostgreSQL server programs not found" >&2; exit 1; }
me=$(id -un)

# initdb and the server refuse to run as root: run them as the postgres system user then.
as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
start)
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    rm -rf "$dir"
    mkdir -p "$dir/data" "$dir/socket"
    [ "$(id -u)" = 0 ] && chown -R postgres:postgres "$dir"
    as_owner "$bindir/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
  fi
  if ! as_owner "$bindir/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
      -o "-p $port -k $dir/socket -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" >/dev/null
  fi
  "$bindir/psql" -h 127.0.0.1 -p "$port" -U postgres -d postgres -qtA -c \
    "do \$\$ begin if not exists (select 1 from pg_roles where rolname='$me') then create role \"$me\" superuser login; end if; end \$\$;" >/dev/null
  echo "export KARTOVIA_TEST_PG_SERVER=127.0.0.1,$port"
  ;;
stop)
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast stop >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: $0 start|stop [dir] [port]" >&2; exit 2 ;;
esac
