#!/usr/bin/env bash
# A whole SQLite to SQLite copy through the real program, typed as a person
# would: alias, Tab, pick a table, the same on the other side, Alt+C, answer the
# message box, close the window. On the way, the picture of the filled-in
# dialog shows every frame drawn through its caption and around its combo box.
# Usage: CopyTest.sh PATH-TO-traslado [SCREENSHOT.png]
source "$(dirname "$0")/X11Session.sh"
program="$1"
screenshot="${2:-}"
start_display

tables="CREATE TABLE cidade (codigo INTEGER, nome VARCHAR(30));
CREATE TABLE pessoa (id INTEGER PRIMARY KEY, nome VARCHAR(40), salario DOUBLE, nascimento DATE);"
sqlite3 "$session_dir/origem.db" "$tables
INSERT INTO pessoa VALUES (1, 'Ana', 1500.5, '1985-03-14'), (2, 'João', 2000, NULL), (3, 'Zé', 0, '2000-01-01');"
sqlite3 "$session_dir/destino.db" "$tables INSERT INTO pessoa VALUES (9, 'Antigo', 1, NULL);"
printf '[Origem]\nTYPE=SQLITE\nPATH=%s/origem.db\n[Destino]\nTYPE=SQLITE\nPATH=%s/destino.db\n' \
    "$session_dir" "$session_dir" >"$session_dir/aliases.ini"

open_dialog "$program"
sleep 0.3
# The focus starts in the source database box. The table lists come in name
# order, so the second item is "pessoa".
xdotool type --delay 30 "Origem"
xdotool key --delay 100 Tab Down Down Tab
xdotool type --delay 30 "Destino"
xdotool key --delay 100 Tab Down Down
sleep 0.3
screenshot "$session_dir/screen.png"
if [ -n "$screenshot" ]; then
    read -r x y w h <<<"$(outer_frame "$dialog")"
    convert "$session_dir/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$screenshot"
fi
# The inner frames, in the dialog's client coordinates: each shows its top line
# level with the middle of its caption, and its left, right and bottom edges,
# none covered by its combo box.
read -r cx cy _ _ <<<"$(inner_frame "$dialog")"
line=6
for box in "16 23 236 43" "14 71 239 44" "291 22 237 43" "291 71 237 45"; do
    read -r bx by bw bh <<<"$box"
    bx=$((cx + bx)); by=$((cy + by))
    inside="$(darkness "$session_dir/screen.png" $((bx + bw / 2)) $((by + line + 3)))"
    for edge in "$((bx + bw - 10)) $((by + line))" "$((bx + 1)) $((by + bh / 2))" \
        "$((bx + bw - 1)) $((by + bh / 2))" "$((bx + bw / 2)) $((by + bh - 1))"; do
        read -r ex ey <<<"$edge"
        dark="$(darkness "$session_dir/screen.png" "$ex" "$ey")"
        [ "$dark" -gt $((inside + 15)) ] || fail "no frame line at $ex,$ey of the box at $box ($dark, inside $inside)"
    done
done

xdotool key alt+c
box="$(wait_window "Informação")" || fail "no message box after Alt+C"
rows="$(sqlite3 "$session_dir/destino.db" "SELECT id, nome, salario, nascimento FROM pessoa ORDER BY id" | tr '\n' ';')"
xdotool windowactivate --sync "$box" key Return
sleep 0.3
xdotool windowactivate --sync "$dialog" key alt+F4
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after closing, expected 0"
expected="1|Ana|1500.5|1985-03-14;2|João|2000.0|;3|Zé|0.0|2000-01-01;"
[ "$rows" = "$expected" ] || fail "destination holds '$rows', expected '$expected'"
echo "CopyTest: passed"
