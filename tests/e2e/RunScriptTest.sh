#!/usr/bin/env bash
# scripts/run.sh installs what the program needs, builds the program's own
# targets and opens the dialog; it installs nothing only the tests need and
# builds no test. A test library made out of date beforehand stays so. The
# package tools are stand-ins that find nothing installed and note what they
# are asked for.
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

mkdir "$session_dir/bin"
printf '#!/bin/sh\nexit 1\n' >"$session_dir/bin/dpkg-query"
printf '#!/bin/sh\necho "$*" >>"%s/apt.log"\n' "$session_dir" >"$session_dir/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$session_dir/bin/sudo"
chmod +x "$session_dir/bin/"*
stand_ins="$session_dir/bin:$PATH"

# Asked for the test packages, deps.sh would install them.
PATH="$stand_ins" "$(dirname "$run")/deps.sh" >/dev/null
installed="$(grep '^install ' "$session_dir/apt.log")" || fail "deps.sh installed nothing that was missing"
for package in qt6-base-dev postgresql clang libgtest-dev xvfb; do
    [[ " $installed " == *" $package "* ]] || fail "deps.sh does not install $package: $installed"
done
rm "$session_dir/apt.log"

printf '[Origem]\nTYPE=SQLITE\nPATH=%s/origem.db\n' "$session_dir" >"$session_dir/aliases.ini"
# In a process group of its own, so that a failure ends its build too.
PATH="$stand_ins" TRASLADO_BUILD_DIR="$build" TRASLADO_ALIASES="$session_dir/aliases.ini" setsid "$run" \
    >"$session_dir/run.log" 2>&1 &
pid=$!
trap 'kill -- -"$pid" 2>/dev/null || true; end_session' EXIT
dialog="$(wait_window "Copia de dados de tabelas")" || { restore; fail "no dialog: $(tail -5 "$session_dir/run.log")"; }
aged="$(stat -c %Y "$witness")"
restore
[ "$aged" = "$(date -d 2000-01-01 +%s)" ] || fail "run.sh built the tests"
installed="$(grep '^install ' "$session_dir/apt.log")" || fail "run.sh installed nothing that was missing"
for package in qt6-base-dev libsqlite3-dev libpq-dev cmake sqlite3; do
    [[ " $installed " == *" $package "* ]] || fail "run.sh does not install $package: $installed"
done
for package in postgresql postgresql-client clang libclang-rt-14-dev libgtest-dev xvfb xdotool openbox imagemagick; do
    [[ " $installed " != *" $package "* ]] || fail "run.sh installs $package, which only the tests need"
done
xdotool windowactivate --sync "$dialog" key alt+F4
wait_exit "$pid"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after closing, expected 0"
echo "RunScriptTest: passed"
