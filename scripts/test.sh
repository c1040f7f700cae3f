#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRASLADO_BUILD_DIR:-$here/build}"

"$here/scripts/deps.sh"
"$here/scripts/build.sh"

# Private PostgreSQL servers for the tests that need them; they go when the run
# ends. The second one keeps another TimeZone, for copies between two zones,
# and the same password, which the tests hand to libpq for both.
pg_exports="$("$here/scripts/pg-server.sh" start)"
eval "$pg_exports"
trap '"$here/scripts/pg-server.sh" stop "$TRASLADO_PG_DIR"' EXIT
pg2_exports="$("$here/scripts/pg-server.sh" start --timezone Asia/Tokyo --prefix TRASLADO_PG2 \
    --password-file "$TRASLADO_PG_DIR/password")"
eval "$pg2_exports"
trap '"$here/scripts/pg-server.sh" stop "$TRASLADO_PG2_DIR"; "$here/scripts/pg-server.sh" stop "$TRASLADO_PG_DIR"' EXIT

# A private Firebird server; its exports also point this run's embedded engine
# at the server's configuration and locks.
fb_exports="$("$here/scripts/firebird-server.sh" start)"
eval "$fb_exports"
trap '"$here/scripts/firebird-server.sh" stop "$TRASLADO_FB_DIR"; "$here/scripts/pg-server.sh" stop "$TRASLADO_PG2_DIR"; "$here/scripts/pg-server.sh" stop "$TRASLADO_PG_DIR"' EXIT

cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
