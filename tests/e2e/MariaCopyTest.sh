#!/usr/bin/env bash
# SQLite → MariaDB → SQLite through the real program, with the login box of a
# MariaDB alias that names its user: every kind of value comes back as it was.
# Needs the private MariaDB server that scripts/test.sh starts; fails without it.
# Usage: MariaCopyTest.sh PATH-TO-traslado
source "$(dirname "$0")/X11Session.sh"
program="$1"
[ -n "${TRASLADO_MARIADB_SOCKET:-}" ] || fail "no private MariaDB server (run through scripts/test.sh)"
start_display

database="traslado_e2e_$$"
maria() {
    mariadb --no-defaults --socket="$TRASLADO_MARIADB_SOCKET" -u"$TRASLADO_MARIADB_USER" \
        -p"$TRASLADO_MARIADB_PASSWORD" --batch --skip-column-names "$@"
}
maria -e "CREATE DATABASE $database CHARACTER SET utf8mb4" || fail "cannot create the MariaDB database"
trap 'maria -e "DROP DATABASE IF EXISTS $database" || true; end_session' EXIT
maria "$database" -e "CREATE TABLE a_vazia (id int PRIMARY KEY);
CREATE TABLE pessoa (id int PRIMARY KEY, nome varchar(40), salario double, nascimento date,
    momento datetime(3), grande bigint, foto blob, obs text, ativo bit(1), preco decimal(12,2));
INSERT INTO pessoa (id, nome) VALUES (9, 'Antigo')"

tables="CREATE TABLE a_vazia (id INTEGER PRIMARY KEY);
CREATE TABLE pessoa (id INTEGER PRIMARY KEY, nome VARCHAR(40), salario DOUBLE, nascimento DATE,
    momento DATETIME, grande BIGINT, foto BLOB, obs TEXT, ativo BOOLEAN, preco NUMERIC(12,2));"
rows="INSERT INTO pessoa VALUES (1, 'Ana 🚀', 1500.5, '1985-03-14', '2024-02-29 13:45:00.250', 9007199254740993,
    x'00ff10', 'linha 1
linha 2', 1, 1234.56), (2, 'João', 0.1, NULL, NULL, -1, NULL, '', 0, -0.05),
    (3, NULL, NULL, '0001-01-01', '9999-12-31 23:59:59', NULL, x'', NULL, NULL, NULL);"
sqlite3 "$session_dir/origem.db" "$tables $rows"
sqlite3 "$session_dir/destino.db" "$tables INSERT INTO pessoa (id, nome) VALUES (8, 'Velho');"
printf '[Origem]\nTYPE=SQLITE\nPATH=%s/origem.db\n[Destino]\nTYPE=SQLITE\nPATH=%s/destino.db\n' \
    "$session_dir" "$session_dir" >"$session_dir/aliases.ini"
printf '[Loja]\nTYPE=MARIADB\nSERVER NAME=%s\nDATABASE NAME=%s\nUSER NAME=%s\n' \
    "$TRASLADO_MARIADB_SOCKET" "$database" "$TRASLADO_MARIADB_USER" >>"$session_dir/aliases.ini"

# Leaves a database box for the MariaDB alias: the login box comes, with the
# user name filled in and the focus on the password.
log_in() {
    local login
    login="$(wait_window "Database Login")" || fail "no login box for the MariaDB alias"
    xdotool windowactivate --sync "$login"
    sleep 0.5
    xdotool type --delay 40 "$TRASLADO_MARIADB_PASSWORD"
    xdotool key Return
    sleep 0.5
}

# Copies from the source alias $1 into $2, typing as a person would, and closes the program.
copy_through_window() {
    open_dialog "$program"
    sleep 0.3
    xdotool type --delay 30 "$1"
    xdotool key Tab
    [ "$1" = Loja ] && log_in
    xdotool key --delay 100 Down Down Tab
    xdotool type --delay 30 "$2"
    xdotool key Tab
    [ "$2" = Loja ] && log_in
    xdotool key --delay 100 Down Down
    sleep 0.3
    xdotool key alt+c
    local box
    box="$(wait_window "Informação")" || fail "no message box after Alt+C from $1 to $2"
    xdotool windowactivate --sync "$box" key Return
    sleep 0.3
    xdotool windowactivate --sync "$dialog" key alt+F4
    wait_exit "$pid"
    [ "$exit_code" = 0 ] || fail "exit code $exit_code after closing, expected 0"
}

copy_through_window Origem Loja
[ "$(maria "$database" -e "SELECT count(*) FROM pessoa WHERE id = 9")" = 0 ] || fail "the old MariaDB row stayed"
copy_through_window Loja Destino

query="SELECT id, nome, quote(salario), nascimento, momento, grande, hex(foto), obs, ativo, preco FROM pessoa ORDER BY id"
expected="$(sqlite3 "$session_dir/origem.db" "$query")"
got="$(sqlite3 "$session_dir/destino.db" "$query")"
[ "$got" = "$expected" ] || fail "the round trip changed the rows:
$got
expected:
$expected"
echo "MariaCopyTest: passed"
