#!/usr/bin/env bash
# SQLite into Firebird through the private server, the login box answered,
# then the Firebird file opened by the embedded engine into another SQLite
# file, then that into PostgreSQL, its login box answered, through the real
# program: every value comes back as it was. PostgreSQL's rows are read back
# into SQLite by a copy without a window, so that all compare as SQLite's texts.
# Times are written as the SQLite driver writes them, so the texts compare.
# Needs the exports of scripts/firebird-server.sh and scripts/pg-server.sh
# (scripts/test.sh sets them).
# Usage: FirebirdTest.sh PATH-TO-traslado PATH-TO-copy_once
source "$(dirname "$0")/X11Session.sh"
program="$1"
copy_once="$2"
[ -n "${TRASLADO_FB_PORT:-}" ] && [ -n "${FIREBIRD_LOCK:-}" ] ||
    fail "no private Firebird server: run through scripts/test.sh (scripts/firebird-server.sh)"
[ -n "${TRASLADO_PG_CONNINFO:-}" ] ||
    fail "no private PostgreSQL server: run through scripts/test.sh (scripts/pg-server.sh)"
start_display

database="$TRASLADO_FB_DATA/e2e_$$.fdb"
pg_database="e2e_fb_$$"
rm -f "$database"
# The login box holds 31 characters at most: the copy logs in as a user of its own.
pg_password="$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
trap 'rm -f "$database"; psql "$TRASLADO_PG_CONNINFO" -q -c "DROP DATABASE IF EXISTS $pg_database" \
    -c "DROP ROLE IF EXISTS $pg_database" >/dev/null 2>&1; end_session' EXIT
psql "$TRASLADO_PG_CONNINFO" -q -v ON_ERROR_STOP=1 -c "CREATE ROLE $pg_database LOGIN PASSWORD '$pg_password'" \
    -c "CREATE DATABASE $pg_database OWNER $pg_database" >"$session_dir/psql.log" 2>&1 &&
    psql "${TRASLADO_PG_CONNINFO/dbname=postgres/dbname=$pg_database}" -q -v ON_ERROR_STOP=1 \
        -c "SET ROLE $pg_database" -f - >>"$session_dir/psql.log" 2>&1 <<SQL ||
CREATE TABLE pessoa (id integer PRIMARY KEY, nome varchar(40), salario numeric(12,2), peso double precision,
    nascimento date, chegada time, momento timestamp, ativo boolean, obs text, foto bytea);
INSERT INTO pessoa (id, nome) VALUES (9, 'Antigo');
SQL
    fail "cannot make the PostgreSQL database: $(cat "$session_dir/psql.log")"
isql-fb -q -b -ch UTF8 -user "$TRASLADO_FB_USER" -password "$TRASLADO_FB_PASSWORD" >"$session_dir/isql.log" 2>&1 <<SQL ||
CREATE DATABASE '$TRASLADO_FB_HOST/$TRASLADO_FB_PORT:$database' DEFAULT CHARACTER SET UTF8;
CREATE TABLE PESSOA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), SALARIO NUMERIC(12,2), PESO DOUBLE PRECISION,
    NASCIMENTO DATE, CHEGADA TIME, MOMENTO TIMESTAMP, ATIVO BOOLEAN, OBS BLOB SUB_TYPE TEXT, FOTO BLOB);
INSERT INTO PESSOA (ID, NOME) VALUES (9, 'Antigo');
COMMIT;
SQL
    fail "cannot make the Firebird database: $(cat "$session_dir/isql.log")"

shape="(id INTEGER PRIMARY KEY, nome VARCHAR(40), salario NUMERIC(12,2), peso DOUBLE, nascimento DATE,
    chegada TIME, momento DATETIME, ativo BOOLEAN, obs TEXT, foto BLOB)"
sqlite3 "$session_dir/origem.db" "CREATE TABLE pessoa $shape;
INSERT INTO pessoa VALUES (1, 'Ação ñ 日本', -1234567.89, 0.1, '1985-03-14', '23:59:59.123400',
    '1999-12-31 08:30:00.500', 1, 'linha1' || char(10) || 'linha2', x'00ff10');
INSERT INTO pessoa VALUES (2, '', 0.01, 1.7976931348623157e308, '0001-01-01', '00:00:00', '9999-12-31 23:59:59',
    0, '', x'');
INSERT INTO pessoa (id) VALUES (3);"
sqlite3 "$session_dir/volta.db" "CREATE TABLE pessoa $shape;"
sqlite3 "$session_dir/conferencia.db" "CREATE TABLE pessoa $shape;"
cat >"$session_dir/aliases.ini" <<INI
[Origem]
TYPE=SQLITE
PATH=$session_dir/origem.db
[Firebird]
TYPE=FIREBIRD
SERVER NAME=$TRASLADO_FB_HOST
PORT=$TRASLADO_FB_PORT
DATABASE NAME=$database
USER NAME=$TRASLADO_FB_USER
[Arquivo]
TYPE=INTRBASE
DATABASE NAME=$database
[Volta]
TYPE=SQLITE
PATH=$session_dir/volta.db
[Postgres]
TYPE=POSTGRESQL
SERVER NAME=$TRASLADO_PG_HOST
PORT=$TRASLADO_PG_PORT
DATABASE NAME=$pg_database
USER NAME=$pg_database
[Leitura]
TYPE=POSTGRESQL
SERVER NAME=$TRASLADO_PG_HOST
PORT=$TRASLADO_PG_PORT
DATABASE NAME=$pg_database
[Conferencia]
TYPE=SQLITE
PATH=$session_dir/conferencia.db
INI

# Runs one copy in a fresh program: the source alias, its only table, the
# destination alias (answering its login box when it shows one), its table.
copy_through_window() {
    local source="$1" destination="$2" password="${3:-}"
    open_dialog "$program"
    sleep 0.3
    xdotool type --delay 30 "$source"
    xdotool key --delay 100 Tab Down Tab
    xdotool type --delay 30 "$destination"
    xdotool key --delay 100 Tab
    if [ -n "$password" ]; then
        login="$(wait_window "Database Login")" || fail "no login box for $destination"
        xdotool windowactivate --sync "$login" type --delay 30 "$password"
        xdotool key Return
        sleep 0.5
        xdotool windowactivate --sync "$dialog"
    fi
    xdotool key --delay 100 Down
    sleep 0.3
    xdotool key alt+c
    box="$(wait_window "Informação")" || fail "no message box after copying $source into $destination"
    text="$(xdotool getwindowname "$box")"
    xdotool windowactivate --sync "$box" key Return
    sleep 0.3
    xdotool windowactivate --sync "$dialog" key alt+F4
    wait_exit "$pid"
    [ "$exit_code" = 0 ] || fail "exit code $exit_code after copying $source into $destination"
}

copy_through_window Origem Firebird "$TRASLADO_FB_PASSWORD"
old="$(isql-fb -q -user "$TRASLADO_FB_USER" -password "$TRASLADO_FB_PASSWORD" \
    "$TRASLADO_FB_HOST/$TRASLADO_FB_PORT:$database" <<<"SET HEADING OFF; SELECT COUNT(*) FROM PESSOA WHERE ID = 9;" |
    tr -d ' \n')"
[ "$old" = 0 ] || fail "the old row is still in the Firebird table"
copy_through_window Arquivo Volta
copy_through_window Volta Postgres "$pg_password"
old="$(psql "${TRASLADO_PG_CONNINFO/dbname=postgres/dbname=$pg_database}" -At -c "SELECT count(*) FROM pessoa WHERE id = 9")"
[ "$old" = 0 ] || fail "the old row is still in the PostgreSQL table"
checked="$(TRASLADO_ALIASES="$session_dir/aliases.ini" PGUSER="$TRASLADO_PG_USER" PGPASSWORD="$TRASLADO_PG_PASSWORD" \
    "$copy_once" Leitura pessoa Conferencia pessoa </dev/null)"
[ "$checked" = "Cópia de dados executada com sucesso." ] || fail "reading PostgreSQL back: $checked"

query="SELECT id, nome, salario, printf('%!.17g', peso), nascimento, chegada, momento, ativo, hex(obs), hex(foto)
    FROM pessoa ORDER BY id"
expected="$(sqlite3 "$session_dir/origem.db" "$query")"
for copy in volta conferencia; do
    actual="$(sqlite3 "$session_dir/$copy.db" "$query")"
    [ "$actual" = "$expected" ] || fail "the rows came back into $copy as
$actual
expected
$expected"
done
echo "FirebirdTest: passed"
