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
# A private Firebird server too, unless --fb names one.
if [[ " $* " != *" --fb "* && " $* " != *" --data-only "* ]]; then
    eval "$("$here/scripts/firebird-server.sh" start)"
    trap '"$here/scripts/firebird-server.sh" stop "$TRASLADO_FB_DIR"; [ -z "${TRASLADO_PG_DIR:-}" ] || "$here/scripts/pg-server.sh" stop "$TRASLADO_PG_DIR"' EXIT
    export ISC_USER="$TRASLADO_FB_USER" ISC_PASSWORD="$TRASLADO_FB_PASSWORD"
    args+=(--fb "$TRASLADO_FB_HOST/$TRASLADO_FB_PORT")
fi
"$build/bench/traslado-bench" "${args[@]}"
