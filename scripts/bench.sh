#!/usr/bin/env bash
# Installs what is missing, builds the benchmark, starts a private PostgreSQL
# server (unless --pg names one, or --data-only wants none) and runs the copy
# benchmark; arguments go to traslado-bench.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRASLADO_BUILD_DIR:-$here/build}"
"$here/scripts/deps.sh"
"$here/scripts/build.sh" --target traslado-bench

args=("$@")
if [[ " $* " != *" --pg "* && " $* " != *" --data-only "* ]]; then
    eval "$("$here/scripts/pg-server.sh" start)"
    trap '"$here/scripts/pg-server.sh" stop "$TRASLADO_PG_DIR"' EXIT
    args+=(--pg "$TRASLADO_PG_CONNINFO")
fi
# A private MariaDB server for the MariaDB runs, unless --mariadb names one's socket.
if [[ " $* " != *" --mariadb "* && " $* " != *" --data-only "* ]]; then
    eval "$("$here/scripts/mariadb-server.sh" start)"
    trap '"$here/scripts/mariadb-server.sh" stop "$TRASLADO_MARIADB_DIR"; [ -z "${TRASLADO_PG_DIR:-}" ] || "$here/scripts/pg-server.sh" stop "$TRASLADO_PG_DIR"' EXIT
    export MYSQL_PWD="$TRASLADO_MARIADB_PASSWORD"
    args+=(--mariadb "$TRASLADO_MARIADB_SOCKET")
fi
"$build/bench/traslado-bench" "${args[@]}"
