#!/usr/bin/env bash
# Runs the copy benchmark's data through other programs that copy tables, when
# they are installed (this script never installs them), and prints the seconds
# and peak memory of each run, beside which to put traslado-bench's figures:
#
#   pgloader  SQLite into PostgreSQL
#   ogr2ogr   SQLite into SQLite, SQLite into PostgreSQL, dBASE into SQLite
#
#   scripts/bench-peers.sh [--rows N]     (default 1000000, as scripts/bench.sh)
#
# Each run is timed once, from start to exit, connecting included; the peak
# memory is /usr/bin/time -v's maximum resident set size, when it is there.
# The data is written by traslado-bench --data-only; PostgreSQL runs go to a
# database of their own on a private server. After each run the rows are
# counted and one row's text compared, so a figure for a run that lost or
# changed data is marked as such.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRASLADO_BUILD_DIR:-$here/build}"

rows=1000000
while [ $# -gt 0 ]; do
    case "$1" in
    --rows)
        [[ $# -ge 2 && "$2" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [--rows N]" >&2; exit 2; }
        rows="$2"
        shift 2
        ;;
    *)
        echo "usage: $0 [--rows N]" >&2
        exit 2
        ;;
    esac
done

present=()
for tool in pgloader ogr2ogr; do
    if command -v "$tool" >/dev/null 2>&1; then
        present+=("$tool")
    else
        echo "$tool: not installed, skipped (this script never installs it)"
    fi
done
[ ${#present[@]} -eq 0 ] && exit 0
if [ ! -x /usr/bin/time ]; then
    echo "/usr/bin/time: not installed; peak memory is not measured"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/traslado-peers.XXXXXX")"
pg_dir=""
cleanup() {
    if [ -n "$pg_dir" ]; then "$here/scripts/pg-server.sh" stop "$pg_dir"; fi
    rm -rf "$work"
}
trap cleanup EXIT

"$here/scripts/build.sh" --target traslado-bench >/dev/null
"$build/bench/traslado-bench" --data-only --rows "$rows" --dir "$work" >/dev/null
sqlite_source="$work/origem.db"
dbase_source="$work/dbf/src.dbf"

eval "$("$here/scripts/pg-server.sh" start)"
pg_dir="$TRASLADO_PG_DIR"
export PGPASSWORD="$TRASLADO_PG_PASSWORD"
peers_db=traslado_peers
psql_admin=(psql -X -q -v ON_ERROR_STOP=1 "host=$TRASLADO_PG_HOST port=$TRASLADO_PG_PORT user=$TRASLADO_PG_USER dbname=postgres")
psql_peers=(psql -X -q -At -v ON_ERROR_STOP=1 "host=$TRASLADO_PG_HOST port=$TRASLADO_PG_PORT user=$TRASLADO_PG_USER dbname=$peers_db")
"${psql_admin[@]}" -c "CREATE DATABASE $peers_db" >/dev/null

# What the source holds in one row: the check after each run.
check_id=7
check_obs="$(sqlite3 -init /dev/null -noheader "$sqlite_source" "SELECT obs FROM src WHERE id = $check_id" 2>/dev/null)"

# measure LABEL COMMAND...: runs the command, prints its seconds and peak
# memory, or its failure and the end of its output. Returns the command's status.
measure() {
    local label="$1"
    shift
    local log="$work/run.log" usage="$work/run.time" start end seconds peak status=0
    start="$(date +%s.%N)"
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -v -o "$usage" "$@" >"$log" 2>&1 || status=$?
    else
        "$@" >"$log" 2>&1 || status=$?
    fi
    end="$(date +%s.%N)"
    if [ "$status" -ne 0 ]; then
        echo "$label: failed (exit $status); the end of its output:"
        tail -n 15 "$log" | sed 's/^/    /'
        return "$status"
    fi
    seconds="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')"
    peak="unknown"
    if [ -x /usr/bin/time ]; then
        peak="$(awk -F': ' '/Maximum resident set size/ { printf "%.1f MB", $2 / 1024 }' "$usage")"
    fi
    echo "$label: $seconds s, $(awk -v r="$rows" -v s="$seconds" 'BEGIN { printf "%.0f", r / s }') rows/s," \
        "peak RSS $peak"
}

# verify LABEL COUNT OBS: marks a run whose destination lost rows or changed the text.
verify() {
    local label="$1" count="$2" obs="$3"
    if [ "$count" != "$rows" ]; then
        echo "$label: WARNING: the destination holds $count rows, not $rows"
    fi
    if [ "$obs" != "$check_obs" ]; then
        echo "$label: WARNING: row $check_id's obs arrived as '$obs', not '$check_obs'"
    fi
}

sqlite_count() { sqlite3 -init /dev/null -noheader "$1" "SELECT count(*) FROM $2" 2>&1 || true; }
sqlite_obs() { sqlite3 -init /dev/null -noheader "$1" "SELECT obs FROM $2 WHERE id = $check_id" 2>&1 || true; }
pg_count() { "${psql_peers[@]}" -c "SELECT count(*) FROM $1" 2>&1 || true; }
pg_obs() { "${psql_peers[@]}" -c "SELECT obs FROM $1 WHERE id = $check_id" 2>&1 || true; }

echo "$rows rows of the benchmark's table; compare with scripts/bench.sh --rows $rows"

if command -v pgloader >/dev/null 2>&1; then
    # pgloader's own defaults: it creates the table, loads it, then builds its index.
    label="pgloader sqlite-to-postgresql"
    target="postgresql://$TRASLADO_PG_USER@unix:$TRASLADO_PG_HOST:$TRASLADO_PG_PORT/$peers_db"
    if measure "$label" pgloader "sqlite://$sqlite_source" "$target"; then
        verify "$label" "$(pg_count src)" "$(pg_obs src)"
    fi
fi

if command -v ogr2ogr >/dev/null 2>&1; then
    # One transaction, as the copy and the benchmark's references run.
    label="ogr2ogr sqlite-to-sqlite"
    out="$work/ogr-sqlite.db"
    if measure "$label" ogr2ogr -f SQLite -gt unlimited -nln dst "$out" "$sqlite_source" src; then
        verify "$label" "$(sqlite_count "$out" dst)" "$(sqlite_obs "$out" dst)"
    fi

    label="ogr2ogr sqlite-to-postgresql"
    pg_target="PG:host=$TRASLADO_PG_HOST port=$TRASLADO_PG_PORT user=$TRASLADO_PG_USER dbname=$peers_db"
    if measure "$label" ogr2ogr -f PostgreSQL -gt unlimited -nln dst_ogr "$pg_target" "$sqlite_source" src; then
        verify "$label" "$(pg_count dst_ogr)" "$(pg_obs dst_ogr)"
    fi

    # The memo field is the one to watch: a reader without memo support
    # gives the block number, and its time then leaves the memo reads out.
    label="ogr2ogr dbase-to-sqlite"
    out="$work/ogr-dbase.db"
    if measure "$label" ogr2ogr -f SQLite -gt unlimited -nln dst "$out" "$dbase_source"; then
        verify "$label" "$(sqlite_count "$out" dst)" "$(sqlite_obs "$out" dst)"
    fi
fi
