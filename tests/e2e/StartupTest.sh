#!/usr/bin/env bash
# The real program: a broken alias configuration, or a named one that is missing,
# shows only the fatal error box, offers what is wrong as the box's details, says
# it on standard error too and exits 1; none at the usual place, or an intact one, opens the dialog (at its frame),
# and closing it exits 0.
# Arguments on the command line change nothing, not even the toolkit's own.
# Usage: StartupTest.sh PATH-TO-traslado
source "$(dirname "$0")/X11Session.sh"
program="$1"
start_display

# Starts the program with the alias configuration $1, expects only the fatal
# error box for engine error $2, closes it and checks the exit code and what
# went to standard error: the box's text, then the line $3 saying what is wrong.
expect_fatal() {
    TRASLADO_ALIASES="$1" "$program" 2>"$session_dir/stderr" &
    pid=$!
    box="$(wait_window "Application Error")" || fail "no fatal error box"
    xdotool search --name "^Copia de dados de tabelas\$" >/dev/null 2>&1 && fail "the dialog was shown"
    sleep 0.3
    # The details open below the text, from the button after OK.
    local closed opened tries=0
    read -r _ _ _ closed <<<"$(inner_frame "$box")"
    xdotool windowactivate --sync "$box" key Tab space
    while :; do
        read -r _ _ _ opened <<<"$(inner_frame "$box")"
        [ "$opened" -gt $((closed + 40)) ] && break
        tries=$((tries + 1)); [ $tries -gt 50 ] && fail "no details open below the fatal box's text ($closed, $opened high)"
        sleep 0.1
    done
    xdotool windowactivate --sync "$box" key Escape
    wait_exit "$pid"
    [ "$exit_code" = 1 ] || fail "exit code $exit_code after a start-up failure, expected 1"
    local line
    grep -Eq '^Exception EDBEngineError in module traslado at [0-9A-F]{8}\.$' "$session_dir/stderr" ||
        fail "no first line of the box: $(cat "$session_dir/stderr")"
    for line in "Um erro ocorreu durante a inicialização do Borland Database Engine (erro \$$2)." "$3"; do
        grep -Fxq "$line" "$session_dir/stderr" || fail "no line '$line' in: $(cat "$session_dir/stderr")"
    done
}

printf '[Origem]\nTYPE=SQLITE\n[Sem fim\nTYPE=SQLITE\n' >"$session_dir/broken.ini"
expect_fatal "$session_dir/broken.ini" 2102 \
    "O arquivo de configuração '$session_dir/broken.ini' tem uma linha inválida: linha 3, seção sem ']' no fim"
expect_fatal "$session_dir/missing.ini" 2101 \
    "O arquivo de configuração '$session_dir/missing.ini' não pode ser lido: o arquivo não existe"

# No configuration at the usual place is no aliases, not a failure.
env -u TRASLADO_ALIASES XDG_CONFIG_HOME="$session_dir/nowhere" "$program" 2>/dev/null &
pid=$!
dialog="$(wait_window "Copia de dados de tabelas")" || fail "no dialog without a configuration"
xdotool windowactivate --sync "$dialog" key alt+F4
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after closing, expected 0"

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
