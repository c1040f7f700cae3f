#!/usr/bin/env bash
# Long waits through the real program. Emptying a big SQLite destination, one
# step of SQLite's own, shows the progress box about a second after Alt+C, in
# place over the dialog at once. A request to close the dialog (its title
# bar's close button) during a copy cancels it: the destination keeps its rows
# and, once the message is answered, the program ends with exit code 0. A
# connect to a server that never answers shows "Conectando" after about a
# second, over a dialog that repaints; its Cancelar fails the connect at once.
# Usage: LongWaitTest.sh PATH-TO-traslado [PICTURES-FOLDER]
source "$(dirname "$0")/X11Session.sh"
program="$1"
pictures="${2:-}"
start_display

# Small pages make SQLite's emptying of the table long: seconds for these rows.
# The source's rows take seconds too, so that the close below lands before the
# commit however long the emptying took: a commit under way goes through.
rows=9000000
shape="(id INTEGER PRIMARY KEY, nome VARCHAR(40))"
sqlite3 "$session_dir/origem.db" "CREATE TABLE grande $shape;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000000)
INSERT INTO grande SELECT i, 'nova ' || i FROM n;"
sqlite3 "$session_dir/destino.db" "PRAGMA page_size = 512; CREATE TABLE grande $shape;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO grande SELECT i, 'velha ' || i FROM n;"
# A server that takes the connection and never answers.
perl -MIO::Socket::INET -e '$s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 8)
    or die; print $s->sockport, "\n"; close STDOUT; sleep 600' >"$session_dir/port" &
session_pids+=($!)
tries=0
until [ -s "$session_dir/port" ]; do
    tries=$((tries + 1)); [ $tries -gt 100 ] && fail "the silent server did not start"
    sleep 0.1
done
printf '[Origem]\nTYPE=SQLITE\nPATH=%s/origem.db\n[Destino]\nTYPE=SQLITE\nPATH=%s/destino.db\n' \
    "$session_dir" "$session_dir" >"$session_dir/aliases.ini"
printf '[Mudo]\nTYPE=POSTGRESQL\nSERVER NAME=127.0.0.1\nPORT=%s\nDATABASE NAME=mudo\n' \
    "$(cat "$session_dir/port")" >>"$session_dir/aliases.ini"

keep() {
    [ -n "$pictures" ] && cp "$session_dir/$1" "$pictures/$1"
    return 0
}

now_ms() { date +%s%3N; }

# Names both sides and tables as a person types them; the focus ends on the button.
fill_dialog() {
    open_dialog "$program"
    sleep 0.3
    for text in Origem grande Destino grande; do
        xdotool type --delay 30 "$text"
        xdotool key --delay 100 Tab
    done
    sleep 0.3
}

# --- The emptying shows the box within about a second, in place at once.
fill_dialog
pressed="$(now_ms)"
xdotool key alt+c
box="$(wait_window "Copiando dados")" || fail "no progress box while the destination is emptied"
waited=$(($(now_ms) - pressed))
read -r dx dy dw dh <<<"$(outer_frame "$dialog")"
read -r bx by bw bh <<<"$(outer_frame "$box")"
screenshot "$session_dir/emptying.png"
keep emptying.png
echo "progress box after $waited ms at $bx,$by ${bw}x$bh over the dialog at $dx,$dy ${dw}x$dh"
[ "$waited" -le 1600 ] || fail "the progress box came $waited ms after Alt+C"
# Where it first shows is where it stays: centred over the dialog.
[ $(((2 * bx + bw - 2 * dx - dw) ** 2)) -le 4 ] && [ $(((2 * by + bh - 2 * dy - dh) ** 2)) -le 4 ] ||
    fail "the progress box first showed at $bx,$by ${bw}x$bh, off the dialog's centre"
sleep 0.5
read -r bx2 by2 _ _ <<<"$(outer_frame "$box")"
[ "$bx2,$by2" = "$bx,$by" ] || fail "the progress box moved from $bx,$by to $bx2,$by2 after it showed"

# --- A close request cancels the copy; the program ends once the message is answered.
# The close button is the rightmost of the dialog's title bar.
read -r ix iy iw ih <<<"$(inner_frame "$dialog")"
xdotool mousemove $((dx + dw - 12)) $(((dy + iy) / 2)) click 1
message="$(wait_window "Informação")" || fail "no message after closing the dialog during the copy"
screenshot "$session_dir/closed.png"
keep closed.png
kill -0 "$pid" 2>/dev/null || fail "the program ended before its message was answered"
xdotool windowactivate --sync "$message" key Return
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after a close request during a copy, expected 0"
found="$(sqlite3 "$session_dir/destino.db" "SELECT count(*), min(nome) FROM grande")"
[ "$found" = "$rows|velha 1" ] || fail "after the cancelled copy the destination holds '$found'"

# --- A connect to a silent server shows its box, and Cancelar ends it at once.
open_dialog "$program"
sleep 0.3
xdotool type --delay 30 "Mudo"
pressed="$(now_ms)"
xdotool key Tab
box="$(wait_window "Conectando")" || fail "no box while connecting to a silent server"
waited=$(($(now_ms) - pressed))
echo "connect box after $waited ms"
[ "$waited" -le 2000 ] || fail "the connect box came $waited ms after leaving the database box"
sleep 0.5
screenshot "$session_dir/connecting.png"
keep connecting.png
read -r bx by bw bh <<<"$(outer_frame "$box")"
read -r ix iy iw ih <<<"$(inner_frame "$box")"
[ "$(darkness "$session_dir/connecting.png" $((ix + 4)) $((iy + ih - 4)))" -lt 100 ] ||
    fail "the connect box is not painted"
pressed="$(now_ms)"
xdotool windowactivate --sync "$box" key Escape
message="$(wait_window "Informação")" || fail "no message after cancelling the connect"
waited=$(($(now_ms) - pressed))
echo "message $waited ms after the cancel"
[ "$waited" -le 1500 ] || fail "the cancelled connect ended $waited ms after Escape"
screenshot "$session_dir/cancelled.png"
keep cancelled.png
xdotool windowactivate --sync "$message" key Return
sleep 0.3
xdotool windowactivate --sync "$dialog" key alt+F4
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after closing, expected 0"
echo "LongWaitTest: passed"
