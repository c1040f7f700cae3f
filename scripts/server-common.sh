# What the scripts that run a private server share; sourced, with $script set
# to the script's name for its messages.

# A TCP port on 127.0.0.1 that nothing listens on.
free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 20000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return
        fi
    done
    echo "$script: no free TCP port" >&2
    exit 1
}

# Stops the server whose process id is in DIR/server.pid, waiting up to 10
# seconds before killing it, then removes DIR; DIR must match PATTERN, so that
# a wrong argument never removes another folder.
stop_server_folder() {
    local dir="$1" pattern="$2"
    # shellcheck disable=SC2254
    case "$dir" in
        $pattern) ;;
        *) echo "$script: not a server folder: $dir" >&2; exit 1 ;;
    esac
    if [ -f "$dir/server.pid" ]; then
        local pid
        pid="$(cat "$dir/server.pid")"
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
