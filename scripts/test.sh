#!/usr/bin/env bash
# Installs what is missing, builds, starts a private PostgreSQL server and runs every test on both engines.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
pgdir=${KARTOVIA_TEST_PG_DIR:-/tmp/kartovia-pg}
pgport=${KARTOVIA_TEST_PG_PORT:-54329}
# A server this run starts is stopped at the end; one that was already running is left alone.
if ! pg_isready -q -h 127.0.0.1 -p "$pgport" 2>/dev/null; then
  trap '"$root/scripts/pg-test-server.sh" stop "$pgdir"' EXIT
fi
eval "$("$root/scripts/pg-test-server.sh" start "$pgdir" "$pgport")"
export KARTOVIA_TEST_PG_SERVER
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@"
