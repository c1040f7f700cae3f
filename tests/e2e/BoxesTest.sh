#!/usr/bin/env bash
# The message box and the login box of the real program under a window manager:
# each is a painted dialog of the program's window, above it and centred on the
# screen, asking for a close button only, and a message with a 400-character
# alias wraps inside the screen.
# Usage: BoxesTest.sh PATH-TO-traslado
source "$(dirname "$0")/X11Session.sh"
program="$1"
start_display

sqlite3 "$session_dir/origem.db" "CREATE TABLE cidade (codigo INTEGER);"
printf '[Protegido]\nTYPE=SQLITE\nPATH=%s/origem.db\nUSER NAME=ana\n' "$session_dir" >"$session_dir/aliases.ini"
open_dialog "$program"
sleep 0.3
read -r screen_w screen_h <<<"$(xdpyinfo | awk '/dimensions:/ {sub("x", " ", $2); print $2}')"

# Checks the box window $1, titled $2.
check_box() {
    local box="$1" name="$2" tries owner types motif functions decorations actions stacking x y w h
    owner="$(xprop -id "$box" WM_TRANSIENT_FOR | awk '{print $NF}')"
    [ "$((owner))" = "$dialog" ] || fail "$name is not a dialog of the program's window (owner $owner)"
    types="$(xprop -id "$box" _NET_WM_WINDOW_TYPE)"
    [[ "$types" == *"= _NET_WM_WINDOW_TYPE_DIALOG"* ]] || fail "$name is not a dialog window: $types"
    # The Motif hints: flags, functions, decorations. No minimize (8) or
    # maximize (16) function, no minimize (32) or maximize (64) button.
    motif="$(xprop -id "$box" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')"
    read -r _ functions decorations _ <<<"$motif"
    [ $((functions & 0x18)) = 0 ] || fail "$name asks for minimize or maximize: functions $functions"
    [ $((decorations & 0x60)) = 0 ] || fail "$name asks for minimize or maximize buttons: $decorations"
    # Its size is fixed, so the window manager offers no maximize either.
    actions="$(xprop -id "$box" _NET_WM_ALLOWED_ACTIONS)"
    [[ "$actions" != *MAXIMIZE* ]] || fail "$name can be maximized"
    stacking="$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')"
    [[ " $stacking " =~ $(printf ' 0x%x (.* )?0x%x ' "$dialog" "$box") ]] || fail "$name is not above the dialog"
    # The window manager places a new box a moment after it maps: give it up
    # to 15 s (other tests may load the machine) to settle in the middle of the
    # screen before judging where it is.
    tries=0
    while :; do
        read -r x y w h <<<"$(outer_frame "$box")"
        [ $(((2 * x + w - screen_w) ** 2)) -le 4 ] && [ $(((2 * y + h - screen_h) ** 2)) -le 4 ] && break
        tries=$((tries + 1)); [ $tries -gt 150 ] && break
        sleep 0.1
    done
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screen_w" ] && [ $((y + h)) -le "$screen_h" ] ||
        fail "$name at $x,$y ${w}x$h leaves the screen"
    [ $(((2 * x + w - screen_w) ** 2)) -le 4 ] && [ $(((2 * y + h - screen_h) ** 2)) -le 4 ] ||
        fail "$name at $x,$y ${w}x$h is not centred on the screen"
    read -r x y w h <<<"$(inner_frame "$box")"
    screenshot "$session_dir/box.png"
    [ "$(darkness "$session_dir/box.png" $((x + 4)) $((y + h - 4)))" -lt 100 ] || fail "$name is not painted"
}

alias_name="$(printf 'x%.0s' $(seq 400))"
xdotool type --delay 1 "$alias_name"
xdotool key Tab
box="$(wait_window "Informação")" || fail "no message box for the long alias"
sleep 0.3
check_box "$box" "the message box"
read -r _ _ w _ <<<"$(outer_frame "$box")"
[ "$w" -lt "$screen_w" ] || fail "the message box is $w wide"
xdotool windowactivate --sync "$box" key Return

xdotool windowactivate --sync "$dialog" key ctrl+a
xdotool type --delay 20 "Protegido"
xdotool key Tab
login="$(wait_window "Database Login")" || fail "no login box"
sleep 0.3
check_box "$login" "the login box"
xdotool windowactivate --sync "$login" key Escape
box="$(wait_window "Informação")" || fail "no message box after cancelling the login"
xdotool windowactivate --sync "$box" key Return
sleep 0.3
xdotool windowactivate --sync "$dialog" key alt+F4
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after closing, expected 0"
echo "BoxesTest: passed"
