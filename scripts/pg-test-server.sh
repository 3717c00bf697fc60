#!/usr/bin/env bash
# Starts (or stops) a private PostgreSQL server for the tests: its own data directory, loopback only, trust
# authentication, a superuser role named after the current operating-system user. The server offers TLS with
# a self-signed certificate for 127.0.0.1 and localhost made at its first start; clients that check it take
# <dir>/root.crt as their root certificate. A server already running without TLS gets it by a reload.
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
  if [ ! -f "$dir/data/server.crt" ] || [ ! -f "$dir/data/server.key" ]; then
    tmp=$(mktemp -d)
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=127.0.0.1" \
      -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
      -keyout "$tmp/server.key" -out "$tmp/server.crt" >/dev/null 2>&1
    chmod 600 "$tmp/server.key"
    [ "$(id -u)" = 0 ] && chown postgres:postgres "$tmp/server.key" "$tmp/server.crt"
    mv "$tmp/server.key" "$tmp/server.crt" "$dir/data/"
    rmdir "$tmp"
  fi
  cp "$dir/data/server.crt" "$dir/root.crt"
  chmod 644 "$dir/root.crt"
  if ! as_owner "$bindir/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
      -o "-p $port -k $dir/socket -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" >/dev/null
  fi
  "$bindir/psql" -h 127.0.0.1 -p "$port" -U postgres -d postgres -qtA -c \
    "do \$\$ begin if not exists (select 1 from pg_roles where rolname='$me') then create role \"$me\" superuser login; end if; end \$\$;" >/dev/null
  psql_q() { "$bindir/psql" -h 127.0.0.1 -p "$port" -U postgres -d postgres -qtA -c "$1"; }
  if [ "$(psql_q "show ssl")" != on ]; then
    psql_q "alter system set ssl = on" >/dev/null
    psql_q "select pg_reload_conf()" >/dev/null
    for _ in $(seq 50); do
      [ "$(psql_q "show ssl")" = on ] && break
      sleep 0.1
    done
    [ "$(psql_q "show ssl")" = on ] || { echo "the server did not turn TLS on (see $dir/server.log)" >&2; exit 1; }
  fi
  echo "export KARTOVIA_TEST_PG_SERVER=127.0.0.1,$port"
  ;;
stop)
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast stop >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: $0 start|stop [dir] [port]" >&2; exit 2 ;;
esac
