#!/usr/bin/env bash
# A private Firebird server for the tests and the benchmark, with no system
# service: a root folder of its own (links to the library's Firebird folder,
# with its own firebird.conf), its own lock and temporary folders, its own
# security database, TCP on 127.0.0.1 at a free port.
#
#   eval "$(scripts/firebird-server.sh start)"   starts one and prints the
#                                                exports that reach it
#                                                (TRASLADO_FB_*, and FIREBIRD,
#                                                FIREBIRD_LOCK, FIREBIRD_TMP so
#                                                that the embedded engine of
#                                                the same shell shares its locks)
#   scripts/firebird-server.sh stop DIR          stops the one in DIR and removes DIR
#
# ServerMode = SuperClassic lets the server and an embedded engine open the
# same database file at once. Fails, showing the server's log, when the
# server does not start.
set -euo pipefail
script=firebird-server.sh
source "$(dirname "$0")/server-common.sh"

library=/usr/lib/x86_64-linux-gnu/firebird/3.0
if [ ! -x /usr/sbin/firebird ] || [ ! -d "$library" ] || ! command -v isql-fb >/dev/null; then
    echo "firebird-server.sh: the Firebird 3 server or isql-fb is not installed" >&2
    exit 1
fi

start() {
    local dir port password
    dir="$(mktemp -d "${TMPDIR:-/tmp}/traslado-fb.XXXXXX")"
    chmod 755 "$dir"
    mkdir "$dir/root" "$dir/lock" "$dir/tmp" "$dir/data"
    chmod 777 "$dir/data"
    port="$(free_port)"
    password="$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"

    local entry
    for entry in "$library"/*; do
        case "$(basename "$entry")" in
            firebird.conf | databases.conf) ;;
            *) ln -s "$entry" "$dir/root/$(basename "$entry")" ;;
        esac
    done
    : >"$dir/root/databases.conf"
    cat >"$dir/root/firebird.conf" <<EOF
ServerMode = SuperClassic
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/root/security3.fdb
AuthServer = Srp
AuthClient = Srp, Legacy_Auth
UserManager = Srp
WireCrypt = Enabled
EOF

    export FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp"
    # The security database, made by the embedded engine before any server runs.
    if ! isql-fb -q -user SYSDBA >"$dir/isql.log" 2>&1 <<EOF; then
CREATE DATABASE '$dir/root/security3.fdb';
CREATE USER SYSDBA PASSWORD '$password' USING PLUGIN Srp;
COMMIT;
EOF
        cat "$dir/isql.log" >&2
        rm -rf "$dir"
        exit 1
    fi

    /usr/sbin/firebird >"$dir/server.log" 2>&1 &
    echo $! >"$dir/server.pid"
    local ready=""
    for _ in $(seq 1 100); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            ready=1
            break
        fi
        kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$ready" ]; then
        echo "firebird-server.sh: the server did not start" >&2
        cat "$dir/server.log" "$dir/root/firebird.log" >&2 2>/dev/null || true
        kill "$(cat "$dir/server.pid")" 2>/dev/null || true
        rm -rf "$dir"
        exit 1
    fi

    printf 'export TRASLADO_FB_DIR=%q\n' "$dir"
    printf 'export TRASLADO_FB_HOST=127.0.0.1\n'
    printf 'export TRASLADO_FB_PORT=%q\n' "$port"
    printf 'export TRASLADO_FB_USER=SYSDBA\n'
    printf 'export TRASLADO_FB_PASSWORD=%q\n' "$password"
    # Where the tests make their databases: the server and the embedded engine both reach it.
    printf 'export TRASLADO_FB_DATA=%q\n' "$dir/data"
    printf 'export FIREBIRD=%q\n' "$dir/root"
    printf 'export FIREBIRD_LOCK=%q\n' "$dir/lock"
    printf 'export FIREBIRD_TMP=%q\n' "$dir/tmp"
}

stop() {
    stop_server_folder "$1" '*/traslado-fb.*'
}

case "${1:-}" in
    start) shift; start "$@" ;;
    stop) [ $# -eq 2 ] || { echo "usage: $0 stop DIR" >&2; exit 2; }; stop "$2" ;;
    *) echo "usage: $0 start | stop DIR" >&2; exit 2 ;;
esac
