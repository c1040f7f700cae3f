#!/usr/bin/env bash
# A private MariaDB server for the tests and the benchmark: its own data
# folder, a unix socket in it and TCP on 127.0.0.1 only; no system service.
#
#   eval "$(scripts/mariadb-server.sh start)"   starts one and prints the
#                                               exports that reach it
#                                               (TRASLADO_MARIADB_*)
#   scripts/mariadb-server.sh stop DIR          stops the one in DIR and
#                                               removes DIR
#
# The server's time zone is 3 hours behind UTC, so that nothing can lean on it
# being UTC. Fails, showing the server's log, when the server does not start.
set -euo pipefail
script=mariadb-server.sh
source "$(dirname "$0")/server-common.sh"

if ! command -v mariadb-install-db >/dev/null || ! command -v mariadbd >/dev/null; then
    echo "mariadb-server.sh: mariadb-install-db or mariadbd missing (mariadb-server-core)" >&2
    exit 1
fi
mariadbd="$(command -v mariadbd)"

start() {
    local dir port password
    dir="$(mktemp -d "${TMPDIR:-/tmp}/traslado-mariadb.XXXXXX")"
    port="$(free_port)"
    # Short enough for the login box, which takes 31 characters.
    password="$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
    local user_option=()
    [ "$(id -u)" -eq 0 ] && user_option=(--user=root)

    if ! mariadb-install-db --no-defaults --datadir="$dir/data" "${user_option[@]}" \
        --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1; then
        cat "$dir/install.log" >&2
        rm -rf "$dir"
        exit 1
    fi
    # Durability buys nothing for a server that is thrown away.
    "$mariadbd" --no-defaults --datadir="$dir/data" "${user_option[@]}" --socket="$dir/mysqld.sock" \
        --port="$port" --bind-address=127.0.0.1 --skip-name-resolve --innodb-buffer-pool-size=32M \
        --character-set-server=utf8mb4 --default-time-zone=-03:00 --pid-file="$dir/mysqld.pid" \
        --innodb-flush-log-at-trx-commit=0 --skip-log-bin --log-error="$dir/server.log" \
        >/dev/null 2>&1 &
    echo $! >"$dir/server.pid"
    local ready=""
    for _ in $(seq 300); do
        if mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot -e "SELECT 1" >/dev/null 2>&1; then
            ready=1
            break
        fi
        kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$ready" ] ||
        ! mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot \
            -e "ALTER USER 'root'@'localhost' IDENTIFIED BY '$password'; \
                CREATE USER IF NOT EXISTS 'root'@'127.0.0.1'; \
                ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$password'; \
                GRANT ALL ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;" >&2; then
        cat "$dir/server.log" >&2 || true
        stop "$dir"
        exit 1
    fi
    printf '%s\n' "$password" >"$dir/password"
    chmod 600 "$dir/password"

    printf 'export TRASLADO_MARIADB_DIR=%q\n' "$dir"
    printf 'export TRASLADO_MARIADB_SOCKET=%q\n' "$dir/mysqld.sock"
    printf 'export TRASLADO_MARIADB_PORT=%q\n' "$port"
    printf 'export TRASLADO_MARIADB_USER=root\n'
    printf 'export TRASLADO_MARIADB_PASSWORD=%q\n' "$password"
}

stop() {
    stop_server_folder "$1" '*/traslado-mariadb.*'
}

case "${1:-}" in
    start) shift; start "$@" ;;
    stop) [ $# -eq 2 ] || { echo "usage: $0 stop DIR" >&2; exit 2; }; stop "$2" ;;
    *) echo "usage: $0 start | stop DIR" >&2; exit 2 ;;
esac
