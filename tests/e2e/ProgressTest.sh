#!/usr/bin/env bash
# A long copy through the real program, six million rows from one SQLite file
# into another. Once it has run a second, the box "Copiando dados" shows over
# the dialog, a box of the program's window, painted and above it; moved away,
# it leaves the dialog repainted as it was. Escape in the box cancels the copy,
# and once the message is answered the destination holds its old rows. A
# SIGTERM during a second copy ends the program with exit code 0 only after
# that copy has committed, with no one answering its message. The source keeps
# a log (WAL), which SQLite cannot copy by itself, so that the copy goes row by
# row and lasts long enough to be watched.
# Usage: ProgressTest.sh PATH-TO-traslado [SCREENSHOT.png]
source "$(dirname "$0")/X11Session.sh"
program="$1"
screenshot="${2:-}"
start_display

rows=6000000
shape="(id INTEGER PRIMARY KEY, nome VARCHAR(40))"
sqlite3 "$session_dir/origem.db" "PRAGMA journal_mode = WAL; CREATE TABLE grande $shape;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO grande SELECT i, 'linha ' || i FROM n; ANALYZE;"
sqlite3 "$session_dir/destino.db" "CREATE TABLE grande $shape; INSERT INTO grande VALUES (1, 'antiga'), (2, 'velha');"
printf '[Origem]\nTYPE=SQLITE\nPATH=%s/origem.db\n[Destino]\nTYPE=SQLITE\nPATH=%s/destino.db\n' \
    "$session_dir" "$session_dir" >"$session_dir/aliases.ini"

# The destination's rows as "id|nome;..." once no copy holds the file.
destination_rows() {
    sqlite3 -cmd ".timeout 10000" "$session_dir/destino.db" "SELECT id, nome FROM grande ORDER BY id LIMIT 3" |
        tr '\n' ';'
}

# Starts the program, names both sides and tables as a person types them, takes
# the picture $1 of the screen and presses Alt+C on the copy button; waits for
# the progress box and sets pid, dialog and box.
start_copy() {
    open_dialog "$program"
    sleep 0.3
    xdotool type --delay 30 "Origem"
    xdotool key --delay 100 Tab
    xdotool type --delay 30 "grande"
    xdotool key --delay 100 Tab
    xdotool type --delay 30 "Destino"
    xdotool key --delay 100 Tab
    xdotool type --delay 30 "grande"
    # The focus goes to the button, away from the text cursor's blinking.
    xdotool key --delay 100 Tab
    sleep 0.3
    screenshot "$1"
    xdotool key alt+c
    box="$(wait_window "Copiando dados")" || fail "no progress box during a long copy"
}

start_copy "$session_dir/before.png"
owner="$(xprop -id "$box" WM_TRANSIENT_FOR | awk '{print $NF}')"
[ "$((owner))" = "$dialog" ] || fail "the progress box is not a dialog of the program's window (owner $owner)"
stacking="$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')"
[[ " $stacking " =~ $(printf ' 0x%x (.* )?0x%x ' "$dialog" "$box") ]] || fail "the progress box is not above the dialog"
# The window manager places a new box a moment after it maps: give it up to
# 5 s to settle centred over the dialog. Where the window manager's placement
# races the program's own, it may end a few pixels off: over the dialog is
# what counts.
read -r dx dy dw dh <<<"$(outer_frame "$dialog")"
tries=0
while :; do
    read -r bx by bw bh <<<"$(outer_frame "$box")"
    [ $(((2 * bx + bw - 2 * dx - dw) ** 2)) -le 4 ] && [ $(((2 * by + bh - 2 * dy - dh) ** 2)) -le 4 ] && break
    tries=$((tries + 1)); [ $tries -gt 50 ] && break
    sleep 0.1
done
[ "$bx" -ge "$dx" ] && [ $((bx + bw)) -le $((dx + dw)) ] && [ "$by" -ge "$dy" ] && [ $((by + bh)) -le $((dy + dh)) ] ||
    fail "the progress box at $bx,$by ${bw}x$bh is not over the dialog at $dx,$dy ${dw}x$dh"
# Let a few reports reach the box before its picture is taken.
sleep 1
screenshot "$session_dir/box.png"
read -r ix iy iw ih <<<"$(inner_frame "$box")"
[ "$(darkness "$session_dir/box.png" $((ix + 4)) $((iy + ih - 4)))" -lt 100 ] || fail "the progress box is not painted"
if [ -n "$screenshot" ]; then
    convert "$session_dir/box.png" -crop "${dw}x${dh}+${dx}+${dy}" +repage "$screenshot"
fi

# Moved off the dialog, the box uncovers a part that only a repaint fills: it
# must look as before the copy, not as the box did.
read -r cx cy cw ch <<<"$(inner_frame "$dialog")"
left=$((ix > cx ? ix : cx)); top=$((iy > cy ? iy : cy))
right=$((ix + iw < cx + cw ? ix + iw : cx + cw)); bottom=$((iy + ih < cy + ch ? iy + ih : cy + ch))
region="$((right - left))x$((bottom - top))+${left}+${top}"
xdotool windowmove "$box" 720 480
sleep 0.5
screenshot "$session_dir/moved.png"
for picture in before box moved; do
    convert "$session_dir/$picture.png" -crop "$region" +repage "$session_dir/$picture-part.png"
done
pixels=$(((right - left) * (bottom - top)))
differing() {
    compare -metric AE -fuzz 10% "$session_dir/$1-part.png" "$session_dir/$2-part.png" null: 2>&1 || true
}
moved_from_before="$(differing before moved)"
box_from_before="$(differing before box)"
echo "uncovered part: $pixels pixels, $moved_from_before differ from before the copy, $box_from_before under the box"
[ "$((moved_from_before * 20))" -lt "$pixels" ] && [ "$((moved_from_before * 4))" -lt "$box_from_before" ] ||
    fail "the uncovered part of the dialog differs from before the copy in $moved_from_before of $pixels pixels" \
        "(under the box $box_from_before)"

xdotool windowactivate --sync "$box" key Escape
message="$(wait_window "Informação")" || fail "no message box after Escape in the progress box"
xdotool search --onlyvisible --name "^Copiando dados\$" >/dev/null 2>&1 && fail "the progress box stayed with the message"
xdotool windowactivate --sync "$message" key Return
found="$(destination_rows)"
[ "$found" = "1|antiga;2|velha;" ] || fail "after the cancel the destination holds '$found'"
xdotool windowactivate --sync "$dialog" key alt+F4
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after closing, expected 0"

start_copy "$session_dir/before2.png"
kill -TERM "$pid"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "SIGTERM ended the program in the middle of the copy"
xdotool search --onlyvisible --name "^Copiando dados\$" >/dev/null 2>&1 || fail "the progress box went on SIGTERM"
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after SIGTERM during a copy, expected 0"
found="$(sqlite3 "$session_dir/destino.db" "SELECT count(*), min(id), max(id) FROM grande")"
[ "$found" = "$rows|1|$rows" ] || fail "after SIGTERM the destination holds '$found', not the whole copy"
echo "ProgressTest: passed"
