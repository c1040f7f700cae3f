#!/usr/bin/env bash
# The real program ends in order, with exit code 0, on SIGTERM and on SIGHUP:
# with a side connected and its tables listed, and with a message box open.
# Usage: SignalTest.sh PATH-TO-traslado
source "$(dirname "$0")/X11Session.sh"
program="$1"
start_display

sqlite3 "$session_dir/origem.db" "CREATE TABLE cidade (codigo INTEGER);"
printf '[Origem]\nTYPE=SQLITE\nPATH=%s/origem.db\n' "$session_dir" >"$session_dir/aliases.ini"

# Starts the program, types $1 into the source database box and presses Tab.
start_with() {
    open_dialog "$program"
    sleep 0.3
    xdotool type --delay 20 "$1"
    xdotool key Tab
    sleep 0.5
}

for signal in TERM HUP; do
    start_with "Origem"
    kill -"$signal" "$pid"
    wait_exit "$pid"
    [ "$exit_code" = 0 ] || fail "exit code $exit_code after SIG$signal with a side connected, expected 0"

    start_with "Inexistente"
    wait_window "Informação" >/dev/null || fail "no message box for the unknown alias"
    kill -"$signal" "$pid"
    wait_exit "$pid"
    [ "$exit_code" = 0 ] || fail "exit code $exit_code after SIG$signal over a message box, expected 0"
done
echo "SignalTest: passed"
