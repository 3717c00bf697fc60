#!/usr/bin/env bash
# Several workstations saving rentals on a private PostgreSQL server that is stopped and started again in
# the middle of the run: shows that every workstation carries on after the restart.
#   scripts/contention-restart.sh [dir] [port] [kartovia-contention options...]
# The server lives in dir (default /tmp/kartovia-restart-pg) on port (default 54339) and is stopped at the
# end. Defaults: 10 workstations, 60 s, a pause of 1000 ms, the server down for 5 s from second 20.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-/tmp/kartovia-restart-pg}
port=${2:-54339}
shift $(( $# < 2 ? $# : 2 ))
tool="$root/build/bin/kartovia-contention"
[ -x "$tool" ] || { echo "build first: $tool not found" >&2; exit 1; }
trap '"$root/scripts/pg-test-server.sh" stop "$dir"' EXIT
eval "$("$root/scripts/pg-test-server.sh" start "$dir" "$port")"
restart="'$root/scripts/pg-test-server.sh' stop '$dir' && sleep \${KARTOVIA_OUTAGE_SECONDS:-5} && '$root/scripts/pg-test-server.sh' start '$dir' '$port' >/dev/null"
"$tool" --engine pg --workers 10 --seconds 60 --pause-ms 1000 --restart-at 20 --restart-command "$restart" "$@"
