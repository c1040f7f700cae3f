#!/usr/bin/env bash
# A whole SQLite to SQLite copy through the real program, typed as a person
# would: alias, Tab, pick a table, the same on the other side, Alt+C, answer the
# message box, close the window. On the way, the picture of the filled-in
# dialog shows every frame drawn through its caption and around its combo box,
# and the mouse wheel turned over boxes that do not have the focus changes
# none of them: the copy goes into the database the window shows.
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
sqlite3 "$session_dir/grande.db" "$tables INSERT INTO pessoa VALUES (8, 'Outro', 1, NULL);"
printf '[Origem]\nTYPE=SQLITE\nPATH=%s/origem.db\n[Destino]\nTYPE=SQLITE\nPATH=%s/destino.db\n' \
    "$session_dir" "$session_dir" >"$session_dir/aliases.ini"
printf '[Grande]\nTYPE=SQLITE\nPATH=%s/grande.db\n' "$session_dir" >>"$session_dir/aliases.ini"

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

# The wheel over the destination's database box and the source's table box,
# while the focus stays in the destination's table box: neither changes.
unfocused_boxes() {
    convert "$1" -crop "226x21+$((cx + 297))+$((cy + 37))" +repage "$2-bco-des.png"
    convert "$1" -crop "233x21+$((cx + 16))+$((cy + 87))" +repage "$2-tab-ori.png"
}
unfocused_boxes "$session_dir/screen.png" "$session_dir/before"
for place in "$((cx + 410)) $((cy + 47))" "$((cx + 132)) $((cy + 97))"; do
    xdotool mousemove $place
    sleep 0.2
    xdotool click --delay 50 --repeat 3 5 click --delay 50 --repeat 5 4
done
xdotool mousemove 0 0
sleep 0.3
screenshot "$session_dir/wheeled.png"
unfocused_boxes "$session_dir/wheeled.png" "$session_dir/after"
for part in bco-des tab-ori; do
    differing="$(compare -metric AE "$session_dir/before-$part.png" "$session_dir/after-$part.png" null: 2>&1 || true)"
    [ "$differing" = 0 ] || fail "the wheel changed the unfocused box $part ($differing pixels)"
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
other="$(sqlite3 "$session_dir/grande.db" "SELECT id, nome FROM pessoa" | tr '\n' ';')"
[ "$other" = "8|Outro;" ] || fail "the database the window does not show holds '$other'"
echo "CopyTest: passed"
