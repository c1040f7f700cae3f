#!/usr/bin/env bash
# scripts/run.sh builds the program's own targets and opens the dialog; it
# builds no test. A test library made out of date beforehand stays so.
# Usage: RunScriptTest.sh PATH-TO-run.sh BUILD-DIR
source "$(dirname "$0")/X11Session.sh"
run="$1"
build="$2"
start_display

witness="$build/tests/support/libtestsupport.a"
[ -e "$witness" ] || fail "no $witness to watch"
stamp="$(stat -c %Y "$witness")"
# Older than its objects: a build of everything would make it again.
touch -d "2000-01-01" "$witness"
restore() { touch -d "@$stamp" "$witness"; }

printf '[Origem]\nTYPE=SQLITE\nPATH=%s/origem.db\n' "$session_dir" >"$session_dir/aliases.ini"
# In a process group of its own, so that a failure ends its build too.
TRASLADO_BUILD_DIR="$build" TRASLADO_ALIASES="$session_dir/aliases.ini" setsid "$run" >"$session_dir/run.log" 2>&1 &
pid=$!
trap 'kill -- -"$pid" 2>/dev/null || true; end_session' EXIT
dialog="$(wait_window "Copia de dados de tabelas")" || { restore; fail "no dialog: $(tail -5 "$session_dir/run.log")"; }
aged="$(stat -c %Y "$witness")"
restore
[ "$aged" = "$(date -d 2000-01-01 +%s)" ] || fail "run.sh built the tests"
xdotool windowactivate --sync "$dialog" key alt+F4
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after closing, expected 0"
echo "RunScriptTest: passed"
