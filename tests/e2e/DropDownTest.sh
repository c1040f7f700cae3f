#!/usr/bin/env bash
# The drop-down lists of the real program under a window manager: an empty list
# opens one row high, by a click on its arrow and by Alt+Down; a click on an
# arrow that a failed connect interrupted opens nothing after the message box; a
# list opens as wide as its longest name.
# Usage: DropDownTest.sh PATH-TO-traslado PATH-TO-text-metrics
source "$(dirname "$0")/X11Session.sh"
program="$1"
metrics="$2"
start_display

long_table="movimentacao_de_estoque_consolidada_por_filial_e_mes"
sqlite3 "$session_dir/origem.db" "CREATE TABLE cidade (codigo INTEGER); CREATE TABLE pessoa (id INTEGER);
CREATE TABLE $long_table (id INTEGER);"
printf '[Origem]\nTYPE=SQLITE\nPATH=%s/origem.db\n' "$session_dir" >"$session_dir/aliases.ini"
open_dialog "$program"
sleep 0.3
read -r cx cy _ _ <<<"$(inner_frame "$dialog")"
# The arrows of CBTabOri and CBTabDes, from the layout.
tab_ori_arrow="$((cx + 243)) $((cy + 97))"
tab_des_arrow="$((cx + 518)) $((cy + 96))"

# Prints the id of the open drop-down list, waiting up to 2 s.
wait_list() {
    local id tries=0
    while :; do
        for id in $(program_windows); do
            [ "$id" != "$dialog" ] && { echo "$id"; return 0; }
        done
        tries=$((tries + 1)); [ $tries -gt 20 ] && return 1
        sleep 0.1
    done
}

click() {
    xdotool mousemove $1 click 1
}

# CBTabDes has never been filled: both ways of opening it show one empty row.
click "$tab_des_arrow"
list="$(wait_list)" || fail "a click on the arrow of an empty list opens nothing"
read -r _ _ w one_row <<<"$(inner_frame "$list")"
# A row is as high as the dialog's text, 13 pixels, plus the list's frame.
[ "$one_row" -gt 10 ] && [ "$one_row" -lt 22 ] || fail "the empty list is $one_row pixels high, not one row"
xdotool key Escape
sleep 0.3
xdotool key alt+Down
list="$(wait_list)" || fail "Alt+Down on an empty list opens nothing"
read -r _ _ w h <<<"$(inner_frame "$list")"
[ "$h" = "$one_row" ] || fail "the empty list is $h pixels high after Alt+Down, $one_row after a click"
xdotool key Escape
sleep 0.3

# Connect the source and list its tables, then name an alias that does not exist.
xdotool key shift+Tab shift+Tab shift+Tab
xdotool type --delay 20 "Origem"
xdotool key Tab
sleep 0.3
xdotool key shift+Tab ctrl+a
xdotool type --delay 20 "Inexistente"
click "$tab_ori_arrow"
box="$(wait_window "Informação")" || fail "no message box for the unknown alias"
xdotool windowactivate --sync "$box" key Return
sleep 0.5
list="$(wait_list)" && fail "the drop-down list opened after the message box"
# The focus is back in the source database box: typing goes there.
xdotool key ctrl+a
xdotool type --delay 20 "Origem"
click "$tab_ori_arrow"
list="$(wait_list)" || fail "no drop-down list once the alias is right"
read -r lx _ w h <<<"$(inner_frame "$list")"
[ "$h" -gt $((one_row + 8)) ] || fail "the list of three tables is $h pixels high, one row $one_row"
read -r name_w _ <<<"$("$metrics" --dialog "$long_table")"
[ "$w" -ge "$name_w" ] && [ "$w" -le $((name_w + 40)) ] ||
    fail "the list is $w pixels wide for a name of $name_w"
[ "$lx" -ge 0 ] && [ $((lx + w)) -le 1024 ] || fail "the list at $lx, $w wide, leaves the screen"
xdotool key Escape
sleep 0.3
xdotool windowactivate --sync "$dialog" key alt+F4
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after closing, expected 0"
echo "DropDownTest: passed"
