#!/usr/bin/env bash
# Installs what is missing, builds the benchmark, starts private PostgreSQL,
# MariaDB and Firebird servers (unless --pg, --mariadb or --fb names one, or
# --data-only wants none) and runs the copy benchmark; arguments go to
# traslado-bench.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRASLADO_BUILD_DIR:-$here/build}"
"$here/scripts/deps.sh"
"$here/scripts/build.sh" --target traslado-bench

args=("$@")
# Private servers for the runs that need them, unless the arguments name one;
# each is stopped when the benchmark ends, however it ends.
stop_servers() {
    [ -z "${TRASLADO_FB_DIR:-}" ] || "$here/scripts/firebird-server.sh" stop "$TRASLADO_FB_DIR"
    [ -z "${TRASLADO_MARIADB_DIR:-}" ] || "$here/scripts/mariadb-server.sh" stop "$TRASLADO_MARIADB_DIR"
    [ -z "${TRASLADO_PG_DIR:-}" ] || "$here/scripts/pg-server.sh" stop "$TRASLADO_PG_DIR"
}
trap stop_servers EXIT
if [[ " $* " != *" --pg "* && " $* " != *" --data-only "* ]]; then
    eval "$("$here/scripts/pg-server.sh" start)"
    args+=(--pg "$TRASLADO_PG_CONNINFO")
fi
if [[ " $* " != *" --mariadb "* && " $* " != *" --data-only "* ]]; then
    eval "$("$here/scripts/mariadb-server.sh" start)"
    export MYSQL_PWD="$TRASLADO_MARIADB_PASSWORD"
    args+=(--mariadb "$TRASLADO_MARIADB_SOCKET")
fi
if [[ " $* " != *" --fb "* && " $* " != *" --data-only "* ]]; then
    eval "$("$here/scripts/firebird-server.sh" start)"
    export ISC_USER="$TRASLADO_FB_USER" ISC_PASSWORD="$TRASLADO_FB_PASSWORD"
    args+=(--fb "$TRASLADO_FB_HOST/$TRASLADO_FB_PORT")
fi
"$build/bench/traslado-bench" "${args[@]}"
