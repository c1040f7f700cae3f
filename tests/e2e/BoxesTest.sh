#!/usr/bin/env bash
# The message box and the login box of the real program under a window manager:
# each is a painted dialog of the program's window, above it and centred on the
# screen, asking for a close button only. The message box reads as a common one:
# a one-line message stands on one line in a box sized to it, a longer one wraps
# at about 500 pixels with no scroll bar and no empty space, and a message with
# a 400-character alias wraps inside the screen; on a 1024x768 and a 1280x800
# screen. Pictures of a message box and of the login box go to $3 and $4.
# Usage: BoxesTest.sh PATH-TO-traslado PATH-TO-text-metrics [MESSAGE.png LOGIN.png]
source "$(dirname "$0")/X11Session.sh"
program="$1"
metrics="$2"
message_picture="${3:-}"
login_picture="${4:-}"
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

# Crops the outer frame of window $1 out of the screenshot $2 into $3.
picture() {
    local x y w h
    read -r x y w h <<<"$(outer_frame "$1")"
    convert "$2" -crop "${w}x${h}+${x}+${y}" +repage "$3"
}

# Types alias $1 into the source database box and leaves it; sets box to the
# message box of the failed connect and message to its text.
connect_message() {
    xdotool windowactivate --sync "$dialog" key ctrl+a
    xdotool type --delay 1 "$1"
    xdotool key Tab
    box="$(wait_window "Informação")" || fail "no message box for the alias '$1'"
    message="Erro ao tentar conectar com o banco de dados Origem: Alias desconhecido: '$1'"
    sleep 0.3
}

answer() {
    xdotool windowactivate --sync "$box" key Return
    sleep 0.3
}

# The message box's size, judged by what its text needs in the program's font;
# $1 names the box. The one-line box (first call) sets what the box needs
# besides its text: chrome_w, chrome_h.
check_size() {
    local name="$1" x y w h text_w line_h icon lines view_w gap painted
    read -r x y w h <<<"$(inner_frame "$box")"
    read -r text_w line_h icon <<<"$("$metrics" "$message")"
    screenshot "$session_dir/box.png"
    # No band of empty rows between the text and the button: a box sized to
    # its text leaves only margins there.
    gap="$(ink_profile "$session_dir/box.png" "$x" "$y" "$w" "$h" rows |
        awk '$1 > 0 {if (last && NR - last - 1 > gap) gap = NR - last - 1; last = NR} END {print gap + 0}')"
    [ "$gap" -le 16 ] || fail "$name (${w}x$h) has $gap empty rows inside"
    # No scroll bar: no column of the text's rows, right of the icon, painted
    # almost all down.
    painted="$(ink_profile "$session_dir/box.png" "$((x + icon + 12))" "$((y + 8))" "$((w - icon - 12))" "$((h - 48))" columns |
        awk '$1 > 0.85 {n++} END {print n + 0}')"
    [ "$painted" = 0 ] || fail "$name (${w}x$h) shows a scroll bar: $painted columns painted all down"
    if [ -z "${chrome_w:-}" ]; then
        [ "$text_w" -lt 500 ] || fail "the one-line message is $text_w wide: the fixture is wrong"
        # Wider than its text beside the icon, and not much more.
        [ "$w" -gt $((text_w + icon)) ] || fail "$name is $w wide for a text of $text_w and an icon of $icon"
        [ "$w" -le $((text_w + icon + 80)) ] || fail "$name is $w wide for a text of $text_w"
        [ "$h" -le $((line_h > icon ? line_h + 64 : icon + 64)) ] ||
            fail "$name is $h high for one line of $line_h and an icon of $icon"
        chrome_w=$((w - text_w))
        chrome_h=$((h - (line_h > icon ? line_h : icon)))
        return 0
    fi
    # Wrapped at about 500 pixels of text, to as many lines as that width
    # needs (one more where a word goes whole to the next line), all shown.
    view_w=$((w - chrome_w))
    [ "$view_w" -ge 450 ] && [ "$view_w" -le 510 ] || fail "$name wraps its text at $view_w pixels"
    lines=$(((text_w + view_w - 1) / view_w))
    [ "$h" -ge $((chrome_h + lines * line_h)) ] && [ "$h" -le $((chrome_h + (lines + 1) * line_h)) ] ||
        fail "$name is $h high for $lines lines of $line_h (text $text_w, view $view_w, chrome $chrome_w x $chrome_h)"
}

# The sizes of the message box on this screen, its placement on the way;
# leaves the focus in the source database box.
check_messages() {
    unset chrome_w chrome_h
    connect_message "Nada"
    check_box "$box" "the message box"
    check_size "the one-line message box"
    [ -n "$message_picture" ] && picture "$box" "$session_dir/box.png" "$message_picture"
    answer
    connect_message "um dois tres quatro cinco seis sete oito nove dez onze doze treze catorze quinze dezesseis dezessete dezoito dezenove vinte vinte e um vinte e dois vinte e tres"
    check_size "the three-line message box"
    answer
    connect_message "$(printf 'x%.0s' $(seq 400))"
    check_box "$box" "the message box of a long alias"
    check_size "the message box of a long alias"
    read -r _ _ w _ <<<"$(outer_frame "$box")"
    [ "$w" -lt "$screen_w" ] || fail "the message box is $w wide"
    answer
}

check_messages

xdotool windowactivate --sync "$dialog" key ctrl+a
xdotool type --delay 20 "Protegido"
xdotool key Tab
login="$(wait_window "Database Login")" || fail "no login box"
sleep 0.3
check_box "$login" "the login box"
[ -n "$login_picture" ] && picture "$login" "$session_dir/box.png" "$login_picture"
xdotool windowactivate --sync "$login" key Escape
box="$(wait_window "Informação")" || fail "no message box after cancelling the login"
xdotool windowactivate --sync "$box" key Return
sleep 0.3
xdotool windowactivate --sync "$dialog" key alt+F4
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after closing, expected 0"

# The same messages on a larger screen.
start_display 1280x800
open_dialog "$program"
sleep 0.3
read -r screen_w screen_h <<<"$(xdpyinfo | awk '/dimensions:/ {sub("x", " ", $2); print $2}')"
message_picture=
check_messages
xdotool windowactivate --sync "$dialog" key alt+F4
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after closing on 1280x800, expected 0"
echo "BoxesTest: passed"
