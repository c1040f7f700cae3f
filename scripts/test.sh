#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRASLADO_BUILD_DIR:-$here/build}"

"$here/scripts/deps.sh"
"$here/scripts/build.sh"

# Private servers for the tests that need them; each goes when the run ends,
# however it ends. A server that cannot start fails the run here.
stop_servers() {
    [ -z "${TRASLADO_FB_DIR:-}" ] || "$here/scripts/firebird-server.sh" stop "$TRASLADO_FB_DIR"
    [ -z "${TRASLADO_MARIADB_DIR:-}" ] || "$here/scripts/mariadb-server.sh" stop "$TRASLADO_MARIADB_DIR"
    [ -z "${TRASLADO_PG2_DIR:-}" ] || "$here/scripts/pg-server.sh" stop "$TRASLADO_PG2_DIR"
    [ -z "${TRASLADO_PG_DIR:-}" ] || "$here/scripts/pg-server.sh" stop "$TRASLADO_PG_DIR"
}
trap stop_servers EXIT
# Two PostgreSQL servers: the second keeps another TimeZone, for copies between
# two zones, and the same password, which the tests hand to libpq for both.
pg_exports="$("$here/scripts/pg-server.sh" start)"
eval "$pg_exports"
pg2_exports="$("$here/scripts/pg-server.sh" start --timezone Asia/Tokyo --prefix TRASLADO_PG2 \
    --password-file "$TRASLADO_PG_DIR/password")"
eval "$pg2_exports"
mariadb_exports="$("$here/scripts/mariadb-server.sh" start)"
eval "$mariadb_exports"
# Firebird's exports also point this run's embedded engine at the server's
# configuration and locks.
fb_exports="$("$here/scripts/firebird-server.sh" start)"
eval "$fb_exports"

cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
