#!/usr/bin/env bash
# The real program: a broken alias configuration shows only the fatal error box
# and exits 1; an intact one opens the dialog at its frame, and closing it exits 0.
# Arguments on the command line change nothing, not even the toolkit's own.
# Usage: StartupTest.sh PATH-TO-traslado
source "$(dirname "$0")/X11Session.sh"
program="$1"
start_display

printf '[Sem fim\nTYPE=SQLITE\n' >"$session_dir/broken.ini"
TRASLADO_ALIASES="$session_dir/broken.ini" "$program" 2>"$session_dir/stderr" &
pid=$!
box="$(wait_window "Application Error")" || fail "no fatal error box"
xdotool search --name "^Copia de dados de tabelas\$" >/dev/null 2>&1 && fail "the dialog was shown"
xdotool windowactivate --sync "$box" key Return
wait_exit "$pid"
[ "$exit_code" = 1 ] || fail "exit code $exit_code after a start-up failure, expected 1"
grep -Eq '^Exception dbaccess::EDBEngineError in module traslado at [0-9A-F]{8}\.$' "$session_dir/stderr" ||
    fail "unexpected first line: $(cat "$session_dir/stderr")"
grep -Fq 'Um erro ocorreu durante a inicialização do Borland Database Engine (erro $' "$session_dir/stderr" ||
    fail "unexpected message: $(cat "$session_dir/stderr")"
grep -Eq '\)\.$' "$session_dir/stderr" || fail "no full stop after the message"

printf '[Origem]\nTYPE=SQLITE\nPATH=%s/origem.db\n' "$session_dir" >"$session_dir/aliases.ini"
TRASLADO_ALIASES="$session_dir/aliases.ini" "$program" 2>/dev/null &
pid=$!
dialog="$(wait_window "Copia de dados de tabelas")" || fail "no dialog"
sleep 0.5
frame="$(outer_frame "$dialog")"
[ "$frame" = "152 133 550 214" ] || fail "outer frame is $frame, expected 152 133 550 214"
# The lower half of the dialog, frames and button, away from the text cursor.
read -r cx cy _ _ <<<"$(inner_frame "$dialog")"
screenshot "$session_dir/plain.png"
convert "$session_dir/plain.png" -crop "540x110+$((cx + 4))+$((cy + 70))" +repage "$session_dir/plain-part.png"
xdotool windowactivate --sync "$dialog" key alt+F4
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after closing, expected 0"

TRASLADO_ALIASES="$session_dir/aliases.ini" "$program" -qwindowtitle Outro -style windows -reverse \
    -geometry 200x100+0+0 -title Outro 2>/dev/null &
pid=$!
dialog="$(wait_window "Copia de dados de tabelas")" || fail "no dialog with arguments"
sleep 0.5
xdotool search --name "Outro" >/dev/null 2>&1 && fail "an argument retitled the dialog"
frame="$(outer_frame "$dialog")"
[ "$frame" = "152 133 550 214" ] || fail "outer frame with arguments is $frame, expected 152 133 550 214"
read -r cx cy _ _ <<<"$(inner_frame "$dialog")"
screenshot "$session_dir/arguments.png"
convert "$session_dir/arguments.png" -crop "540x110+$((cx + 4))+$((cy + 70))" +repage "$session_dir/arguments-part.png"
differing="$(compare -metric AE "$session_dir/plain-part.png" "$session_dir/arguments-part.png" null: 2>&1 || true)"
[ "$differing" = 0 ] || fail "$differing pixels differ from the dialog started without arguments"
xdotool windowactivate --sync "$dialog" key alt+F4
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after closing with arguments, expected 0"
echo "StartupTest: passed"
