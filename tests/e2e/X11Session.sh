# Sourced by the end-to-end tests: a private X display under Xvfb with a window
# manager, and helpers to drive the program as a person would.
set -euo pipefail

session_dir="$(mktemp -d /tmp/traslado-e2e-XXXXXX)"
session_pids=()

end_session() {
    local pid
    for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$session_dir"
}
trap end_session EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb on a free display, of size $1 (1024x768 unless given), and a window
# manager on it; exports DISPLAY.
start_display() {
    local number
    number="$(mktemp "$session_dir/display-XXXXXX")"
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$number" 2>/dev/null &
    session_pids+=($!)
    local tries=0
    until [ -s "$number" ]; do
        tries=$((tries + 1)); [ $tries -gt 100 ] && fail "Xvfb did not start"
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$number")"
    # An empty file would make openbox open a window about its syntax.
    printf '<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc"/>\n' >"$session_dir/rc.xml"
    openbox --config-file "$session_dir/rc.xml" >/dev/null 2>&1 &
    session_pids+=($!)
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries + 1)); [ $tries -gt 100 ] && fail "the window manager did not start"
        sleep 0.1
    done
}

# Prints the id of the first window whose title is exactly $1, waiting up to 20 s.
wait_window() {
    local id tries=0
    while :; do
        id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        tries=$((tries + 1)); [ $tries -gt 200 ] && return 1
        sleep 0.1
    done
}

# Starts program $1 on the aliases of $session_dir/aliases.ini and activates its
# dialog; sets pid and dialog.
open_dialog() {
    TRASLADO_ALIASES="$session_dir/aliases.ini" "$1" 2>/dev/null &
    pid=$!
    dialog="$(wait_window "Copia de dados de tabelas")" || fail "no dialog"
    xdotool windowactivate --sync "$dialog"
}

# Waits up to 20 s for process $1, a child of this shell, to end; sets exit_code.
wait_exit() {
    local tries=0
    while kill -0 "$1" 2>/dev/null && ! grep -q '^Z' "/proc/$1/stat" 2>/dev/null; do
        tries=$((tries + 1)); [ $tries -gt 200 ] && { kill "$1"; exit_code=timeout; return 0; }
        sleep 0.1
    done
    exit_code=0
    wait "$1" || exit_code=$?
}

# The window's outer frame as "X Y WIDTH HEIGHT", from the window manager's extents.
outer_frame() {
    local info extents left right top bottom
    info="$(xwininfo -id "$1")"
    extents="$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
    read -r left right top bottom <<<"${extents:-0 0 0 0}"
    local x y w h
    x="$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")"
    y="$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")"
    w="$(awk '/Width:/ {print $2}' <<<"$info")"
    h="$(awk '/Height:/ {print $2}' <<<"$info")"
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# The window's inside, without the window manager's frame, as "X Y WIDTH HEIGHT".
inner_frame() {
    local info
    info="$(xwininfo -id "$1")"
    echo "$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")" \
        "$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")" \
        "$(awk '/Width:/ {print $2}' <<<"$info")" "$(awk '/Height:/ {print $2}' <<<"$info")"
}

# Saves the screen as an image. Not with xwd: it reads the windows of each
# colormap apart (Qt gives its windows one of their own) and shows a window of
# the program that lies wholly over another one as black, painted or not.
screenshot() {
    import -window root "$1"
}

# How dark pixel ($2, $3) of image $1 is: 0 white to 255 black.
darkness() {
    local gray
    gray="$(convert "$1" -crop "1x1+$2+$3" -colorspace gray -format '%[fx:int(255*u)]' info:)"
    echo $((255 - gray))
}

# The ink of the area X Y W H ($2 to $5) of image $1, at one value per row
# ("rows") or per column ("columns", $6): the share of its pixels darker than the
# dialogs' background, 0 to 1, one a line. Text, frames and scroll bars are ink;
# the background and a button's face are not.
ink_profile() {
    local scale
    [ "$6" = rows ] && scale="1x$5!" || scale="$4x1!"
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 82% -negate -depth 16 -scale "$scale" \
        -compress none pgm:- | tail -n +4 | tr -s ' \n' '\n' | awk 'NF {printf "%.3f\n", $1 / 65535}'
}

# The ids of the program's visible windows, drop-down lists included.
program_windows() {
    xdotool search --onlyvisible --classname traslado 2>/dev/null || true
}
