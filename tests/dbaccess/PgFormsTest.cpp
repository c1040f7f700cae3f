// The PostgreSQL driver moves a table's values in the types' binary forms, or
// in their text forms for a table with a type whose binary form it does not
// know. The engine's plain paths make it use text everywhere: the two are held
// to the same destination contents and the same messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

#include "dbaccess/Engine.h"
#include "support/CopyView.h"
#include "support/PgTestSupport.h"
#include "support/TestSupport.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

constexpr const char* kCopied = "Cópia de dados executada com sucesso.";

// While it lives, the tables the engine opens move their values as text.
class TTextForms {
public:
    TTextForms() { dbaccess::UsePlainPaths(true); }
    ~TTextForms() { dbaccess::UsePlainPaths(false); }
    TTextForms(const TTextForms&) = delete;
    TTextForms& operator=(const TTextForms&) = delete;
};

enum TForms { fmBinary, fmText };

// A database of the private server in LATIN1, dropped when the object goes.
class TLatin1Database {
public:
    TLatin1Database() : m_name("traslado_latin1_" + std::to_string(getpid())) {
        testsupport::RunPsql(
            "postgres",
            "CREATE DATABASE \"" + m_name + "\" ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0",
            m_scratch.Path());
    }
    ~TLatin1Database() {
        try {
            testsupport::RunPsql("postgres", "DROP DATABASE IF EXISTS \"" + m_name + "\" WITH (FORCE)",
                                 m_scratch.Path());
        } catch (const std::exception&) {
            // The server and everything on it go when the test run ends.
        }
    }
    TLatin1Database(const TLatin1Database&) = delete;
    TLatin1Database& operator=(const TLatin1Database&) = delete;

    void Exec(const std::string& sql) { testsupport::RunPsql(m_name, sql, m_scratch.Path()); }
    std::string AliasEntries() const {
        const auto& server = testsupport::TPgServer::Get();
        return "TYPE=POSTGRESQL\nSERVER NAME=" + server.host + "\nPORT=" + server.port + "\nDATABASE NAME=" + m_name +
               "\n";
    }

private:
    std::string m_name;
    testsupport::TTempDir m_scratch;
};

// Two databases of the private server (aliases ORI and DES), one in LATIN1
// (LATIN), and an SQLite file (LITE).
class TFormsView : public testsupport::TCopyViewStub {
public:
    testsupport::TPgDatabase ori;
    testsupport::TPgDatabase des;
    TLatin1Database latin;
    testsupport::TTempDir dir;
    testsupport::TSqliteFile lite{dir / "lite.db"};

    TFormsView() {
        testsupport::UseAliases(dir / "aliases.ini", "[ORI]\n" + ori.AliasEntries() + "[DES]\n" + des.AliasEntries() +
                                                         "[LATIN]\n" + latin.AliasEntries() +
                                                         "[LITE]\nTYPE=SQLITE\nPATH=" + (dir / "lite.db").string() +
                                                         "\n");
    }
    ~TFormsView() { Disconnect(); }

    // Lets go of both sides, so that fixtures may change the SQLite file.
    void Disconnect() {
        DbOri.Close();
        DbDes.Close();
    }

    // One copy over fresh connections in the given forms; a failure that
    // escapes the copy command is its message too.
    std::string CopyIn(TForms forms, const std::string& sourceAlias, const std::string& sourceTable,
                       const std::string& destinationAlias, const std::string& destinationTable) {
        std::optional<TTextForms> text;
        if (forms == fmText) text.emplace();
        Disconnect();
        try {
            return Copy(sourceAlias, sourceTable, destinationAlias, destinationTable);
        } catch (const std::exception& error) {
            return std::string("(failure) ") + error.what();
        }
    }
};

// Random values of every mapped type, as SQL literals. `anyValue` adds the
// values that the engine cannot carry (NaN, infinities, years before Christ or
// beyond 9999, 24:00) or that SQLite cannot hold (more than 15 digits).
class TValues {
public:
    TValues(std::uint64_t seed, bool anyValue) : m_random(seed), m_anyValue(anyValue) {}

    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_random) < p; }
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(m_random);
    }
    template <typename T>
    const T& Pick(std::initializer_list<T> choices) {
        return choices.begin()[Between(0, static_cast<std::int64_t>(choices.size()) - 1)];
    }

    std::string Integer(std::int64_t low, std::int64_t high) {
        if (Chance(0.3)) return std::to_string(Pick<std::int64_t>({low, high, 0, -1, 1}));
        return std::to_string(Between(low, high));
    }

    std::string Real() {
        if (m_anyValue && Chance(0.1)) return Quoted(Pick<std::string>({"NaN", "Infinity", "-Infinity"}));
        if (Chance(0.3)) return Quoted(Pick<std::string>({"3.4028235e38", "-1.4e-45", "1.1754944e-38", "0.1", "-0"}));
        float value;
        do {
            value = std::bit_cast<float>(static_cast<std::uint32_t>(Between(0, 0xFFFFFFFF)));
        } while (!std::isfinite(value));
        return Quoted(Shortest(value));
    }

    std::string Double() {
        if (m_anyValue && Chance(0.1)) return Quoted(Pick<std::string>({"NaN", "Infinity", "-Infinity"}));
        if (Chance(0.3)) return Quoted(Pick<std::string>({"1.7976931348623157e308", "-5e-324", "0.1", "-0"}));
        double value;
        do {
            value = std::bit_cast<double>(static_cast<std::uint64_t>(
                Between(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max())));
        } while (!std::isfinite(value));
        return Quoted(Shortest(value));
    }

    std::string Money() {
        // SQLite keeps money as a double, which holds 15 digits.
        std::int64_t limit = m_anyValue ? std::numeric_limits<std::int64_t>::max() : 999999999999999;
        std::int64_t cents =
            Chance(0.2) ? Pick<std::int64_t>({-limit - (m_anyValue ? 1 : 0), limit, 0, -1}) : Between(-limit, limit);
        std::string digits = std::to_string(cents < 0 ? -(cents / 10) : cents / 10) +
                             std::to_string(cents < 0 ? -(cents % 10) : cents % 10);
        digits.insert(0, std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0'));
        digits.insert(digits.size() - 2, ".");
        return Quoted((cents < 0 ? "-" : "") + digits);
    }

    // A decimal of up to `whole` digits before the point and `places` after,
    // trailing zeros included; SQLite holds 15 digits.
    std::string Decimal(int whole, int places) {
        if (!m_anyValue) {
            whole = std::min(whole, 15);
            places = std::min<int>(places, 15 - whole);
        }
        std::string text = Chance(0.5) ? "-" : "";
        int wholeDigits = static_cast<int>(Between(0, whole));
        text += wholeDigits == 0 ? "0" : Digits(wholeDigits, true);
        int placeDigits = static_cast<int>(Between(0, places));
        if (placeDigits > 0) text += "." + Digits(placeDigits, false);
        return text;
    }

    std::string FreeDecimal() {
        if (m_anyValue && Chance(0.15)) return Quoted(Pick<std::string>({"NaN", "Infinity", "-Infinity"}));
        if (m_anyValue && Chance(0.2)) {
            return Pick<std::string>({"1e-300", "-1e300", "0.000", "1.50", std::string(60, '9') + "." + "120"});
        }
        return Decimal(m_anyValue ? 40 : 15, m_anyValue ? 40 : 10);
    }

    std::string Text(std::size_t maxCharacters) {
        static const char* const kPieces[] = {"a", "Z", "0", " ", "\t", "\n", "\\", "'", "\"", "ç",
                                              "ã", "É", "ü", "—", "日", "本", "€",  "𝄞", "%",  ";"};
        std::string text;
        std::size_t length = Chance(0.2) ? 0 : static_cast<std::size_t>(Between(1, static_cast<int>(maxCharacters)));
        for (std::size_t i = 0; i < length; ++i) text += kPieces[Between(0, std::size(kPieces) - 1)];
        return Quoted(text);
    }

    std::string Date() {
        if (m_anyValue && Chance(0.15)) {
            return Quoted(Pick<std::string>({"infinity", "-infinity", "0044-03-15 BC", "10000-01-01"}));
        }
        if (Chance(0.2)) return Quoted(Pick<std::string>({"0001-01-01", "9999-12-31", "1999-12-31", "2000-02-29"}));
        return "(date '2000-01-01' + " + std::to_string(Between(-730119, 2921939)) + ")";
    }

    std::string TimeText() {
        std::int64_t micro = Chance(0.2) ? Pick<std::int64_t>({0, 86399999999, 1}) : Between(0, 86399999999);
        char text[32];
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%06lld", static_cast<long long>(micro / 3600000000),
                      static_cast<long long>(micro / 60000000 % 60), static_cast<long long>(micro / 1000000 % 60),
                      static_cast<long long>(micro % 1000000));
        return text;
    }

    std::string Time() {
        if (m_anyValue && Chance(0.1)) return Quoted("24:00:00");
        return Quoted(TimeText());
    }

    std::string Timestamp() {
        if (m_anyValue && Chance(0.15)) {
            return Quoted(Pick<std::string>({"infinity", "-infinity", "4713-01-01 00:00:00 BC", "10000-01-01 00:00"}));
        }
        return "(date '2000-01-01' + " + std::to_string(Between(-730119, 2921939)) + " + time " + Quoted(TimeText()) +
               ")";
    }

    std::string Bytes() {
        std::string text = "\\x";
        std::size_t length = Chance(0.2) ? 0 : static_cast<std::size_t>(Between(1, 40));
        static constexpr char kHex[] = "0123456789abcdef";
        for (std::size_t i = 0; i < length; ++i) {
            int byte = Chance(0.3) ? 0 : static_cast<int>(Between(0, 255));
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        }
        return Quoted(text);
    }

    std::string Uuid() {
        std::string text;
        static constexpr char kHex[] = "0123456789abcdef";
        for (int i = 0; i < 32; ++i) {
            if (i == 8 || i == 12 || i == 16 || i == 20) text += '-';
            text += kHex[Between(0, 15)];
        }
        return Quoted(text);
    }

private:
    static std::string Quoted(const std::string& text) {
        std::string quoted = "'";
        for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    }

    template <typename T>
    static std::string Shortest(T value) {
        char text[64];
        auto [end, ec] = std::to_chars(text, text + sizeof text, value);
        return std::string(text, end);
    }

    std::string Digits(int count, bool leading) {
        std::string digits;
        for (int i = 0; i < count; ++i) {
            // Runs of zeros and nines find the carries and the trailing zeros.
            int digit = Chance(0.3) ? 0 : Chance(0.2) ? 9 : static_cast<int>(Between(0, 9));
            if (i == 0 && leading && digit == 0) digit = 1;
            digits += static_cast<char>('0' + digit);
        }
        return digits;
    }

    std::mt19937_64 m_random;
    bool m_anyValue;
};

// A column of every mapped type, its SQLite counterpart, and its values.
struct TColumn {
    const char* name;
    const char* pgType;
    const char* sqliteType;
    std::string (*value)(TValues&);
};

const TColumn kColumns[] = {
    {"pequeno", "smallint", "SMALLINT", [](TValues& v) { return v.Integer(-32768, 32767); }},
    {"inteiro", "integer", "INTEGER", [](TValues& v) { return v.Integer(INT32_MIN, INT32_MAX); }},
    {"grande", "bigint", "BIGINT", [](TValues& v) { return v.Integer(INT64_MIN, INT64_MAX); }},
    {"real4", "real", "REAL", [](TValues& v) { return v.Real(); }},
    {"duplo", "double precision", "DOUBLE", [](TValues& v) { return v.Double(); }},
    {"dinheiro", "money", "MONEY", [](TValues& v) { return v.Money(); }},
    {"livre", "numeric", "NUMERIC", [](TValues& v) { return v.FreeDecimal(); }},
    {"decimal2", "numeric(12,2)", "NUMERIC(12,2)", [](TValues& v) { return v.Decimal(10, 2); }},
    {"decimal4", "numeric(18,4)", "NUMERIC(18,4)", [](TValues& v) { return v.Decimal(14, 4); }},
    {"largo", "numeric(30,10)", "NUMERIC(30,10)", [](TValues& v) { return v.Decimal(20, 10); }},
    {"centenas", "numeric(3,-2)", "NUMERIC(5,0)", [](TValues& v) { return v.Integer(-999, 999) + "00"; }},
    {"miudo", "numeric(2,5)", "NUMERIC(2,5)",
     [](TValues& v) { return std::string(v.Chance(0.5) ? "-" : "") + "0.000" + std::to_string(v.Between(0, 99)); }},
    {"nome", "varchar(30)", "VARCHAR(30)", [](TValues& v) { return v.Text(30); }},
    {"sigla", "char(5)", "CHAR(5)", [](TValues& v) { return v.Text(5); }},
    {"texto", "text", "TEXT", [](TValues& v) { return v.Text(200); }},
    {"solto", "varchar", "TEXT", [](TValues& v) { return v.Text(50); }},  // no length: a memo
    {"ativo", "boolean", "BOOLEAN", [](TValues& v) { return std::string(v.Chance(0.5) ? "true" : "false"); }},
    {"dia", "date", "DATE", [](TValues& v) { return v.Date(); }},
    {"hora", "time", "TIME", [](TValues& v) { return v.Time(); }},
    {"momento", "timestamp", "DATETIME", [](TValues& v) { return v.Timestamp(); }},
    {"instante", "timestamptz", "TIMESTAMP", [](TValues& v) { return "(" + v.Timestamp() + " AT TIME ZONE 'UTC')"; }},
    {"dados", "bytea", "BLOB", [](TValues& v) { return v.Bytes(); }},
    {"codigo", "uuid", "TEXT", [](TValues& v) { return v.Uuid(); }},  // SQLite has no uuid
};

std::string Shape(bool sqlite) {
    std::string shape = sqlite ? "(id INTEGER PRIMARY KEY" : "(id integer PRIMARY KEY";
    for (const auto& column : kColumns)
        shape += std::string(", ") + column.name + " " + (sqlite ? column.sqliteType : column.pgType);
    return shape + ")";
}

std::string RandomRows(const std::string& table, TValues& values, int rows) {
    std::string sql = "INSERT INTO " + table + " VALUES ";
    for (int row = 1; row <= rows; ++row) {
        sql += row > 1 ? ", (" : "(";
        sql += std::to_string(row);
        for (const auto& column : kColumns)
            sql += ", " + (values.Chance(0.1) ? std::string("NULL") : column.value(values));
        sql += ")";
    }
    return sql;
}

// What one form of a copy gave: the messages and the contents of the tables it wrote.
struct TOutcome {
    std::vector<std::string> messages;
    std::vector<TRows> tables;
    friend bool operator==(const TOutcome&, const TOutcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const TOutcome& outcome) {
    for (const auto& message : outcome.messages) out << "[" << message << "] ";
    return out << outcome.tables.size() << " tables";
}

}  // namespace

// Random tables of every mapped type, with nulls and extremes, copied from
// PostgreSQL to PostgreSQL and through SQLite and back: both forms give the
// same messages and the same rows, and a copy between PostgreSQL tables
// reproduces the source exactly.
TEST(PgForms, RandomTablesCopyAlikeInBothForms) {
    TFormsView view;
    constexpr int kRounds = 8;
    constexpr int kRows = 30;
    for (int round = 0; round < kRounds; ++round) {
        // Even rounds keep to values that every step carries; odd ones may hold any.
        const bool anyValue = round % 2 == 1;
        const std::uint64_t seed = 20240601 + round;
        SCOPED_TRACE("seed " + std::to_string(seed) + (anyValue ? ", any value" : ""));
        TValues values(seed, anyValue);
        const std::string table = "t" + std::to_string(round);
        const std::string back = "volta" + std::to_string(round);
        const std::string all = " ORDER BY id";
        view.Disconnect();
        view.ori.Exec("CREATE TABLE " + table + " " + Shape(false) + ";" + RandomRows(table, values, kRows));
        view.des.Exec("CREATE TABLE " + table + " " + Shape(false) + "; INSERT INTO " + table + " (id) VALUES (-1);" +
                      "CREATE TABLE " + back + " " + Shape(false));
        view.lite.Exec("CREATE TABLE " + table + " " + Shape(true));

        TOutcome outcomes[2];
        for (TForms forms : {fmBinary, fmText}) {
            TOutcome& outcome = outcomes[forms];
            outcome.messages.push_back(view.CopyIn(forms, "ORI", table, "DES", table));
            outcome.tables.push_back(view.des.Query("SELECT * FROM " + table + all));
            outcome.messages.push_back(view.CopyIn(forms, "ORI", table, "LITE", table));
            view.Disconnect();
            outcome.tables.push_back(view.lite.Query("SELECT * FROM " + table + all));
            outcome.messages.push_back(view.CopyIn(forms, "LITE", table, "DES", back));
            outcome.tables.push_back(view.des.Query("SELECT * FROM " + back + all));
        }
        EXPECT_EQ(outcomes[fmBinary], outcomes[fmText]);
        if (outcomes[fmBinary].messages[0] == kCopied) {
            EXPECT_EQ(outcomes[fmBinary].tables[0], view.ori.Query("SELECT * FROM " + table + all));
        }
        if (!anyValue) {
            EXPECT_EQ(outcomes[fmBinary].messages, std::vector<std::string>(3, kCopied));
        }
    }
}

// Each refusal, the server's or the driver's, reads the same in both forms,
// and the destination keeps its rows. A row refused by the server is named by
// its number in the copy; the text form would show its text, the binary form
// its column.
TEST(PgForms, RefusalsReadAlikeInBothForms) {
    struct TCase {
        const char* name;
        const char* source;       // alias: "ORI" or "LITE", whose table "origem" holds (id, v)
        const char* sourceRows;   // creates "origem" there
        const char* destination;  // alias of "alvo": "DES" or "LATIN"
        const char* alvo;         // creates "alvo" there, holding (99, ...)
        const char* message;
    };
    const TCase cases[] = {
        {"CheckConstraint", "ORI",
         "CREATE TABLE origem (id integer PRIMARY KEY, v text); INSERT INTO origem VALUES (1, 'a'), (2, 'b'), "
         "(3, 'proibido'), (4, 'c')",
         "DES", "CREATE TABLE alvo (id integer PRIMARY KEY, v text CHECK (v <> 'proibido'))",
         "Erro ao tentar copiar dados: new row for relation \"alvo\" violates check constraint \"alvo_v_check\"\n"
         "Failing row contains (3, proibido).\nCOPY alvo, line 3"},
        {"UniqueKey", "ORI",
         "CREATE TABLE origem (id integer PRIMARY KEY, v text); INSERT INTO origem VALUES (1, 'igual'), (2, 'igual')",
         "DES", "CREATE TABLE alvo (id integer PRIMARY KEY, v text UNIQUE)",
         "Erro ao tentar copiar dados: duplicate key value violates unique constraint \"alvo_v_key\"\n"
         "Key (v)=(igual) already exists.\nCOPY alvo, line 2"},
        {"DomainCheck", "ORI",
         "CREATE TABLE origem (id integer PRIMARY KEY, v integer); INSERT INTO origem VALUES (1, 5), (2, -5)", "DES",
         "CREATE DOMAIN positivo AS integer CHECK (VALUE > 0); CREATE TABLE alvo (id integer PRIMARY KEY, v positivo)",
         "Erro ao tentar copiar dados: value for domain positivo violates check constraint \"positivo_check\"\n"
         "COPY alvo, line 2"},
        {"NoLatin1Character", "ORI",
         "CREATE TABLE origem (id integer PRIMARY KEY, v text); INSERT INTO origem VALUES (1, 'Ação'), (2, '日本')",
         "LATIN", "CREATE TABLE alvo (id integer PRIMARY KEY, v text)",
         "Erro ao tentar copiar dados: character with byte sequence 0xe6 0x97 0xa5 in encoding \"UTF8\" has no "
         "equivalent in encoding \"LATIN1\"\nCOPY alvo, line 2"},
        {"BytesThatAreNoUtf8", "LITE",
         "CREATE TABLE origem (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO origem VALUES (1, CAST(x'61ff62' AS TEXT))",
         "DES", "CREATE TABLE alvo (id integer PRIMARY KEY, v text)",
         "Erro ao tentar copiar dados: invalid byte sequence for encoding \"UTF8\": 0xff\nCOPY alvo, line 1"},
        {"ZeroByteInText", "LITE",
         "CREATE TABLE origem (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO origem VALUES (1, CAST(x'610062' AS TEXT))",
         "DES", "CREATE TABLE alvo (id integer PRIMARY KEY, v text)",
         "Erro ao tentar copiar dados: invalid byte sequence for encoding \"UTF8\": 0x00\nCOPY alvo, line 1"},
        {"YearZero", "LITE",
         "CREATE TABLE origem (id INTEGER PRIMARY KEY, v DATE); INSERT INTO origem VALUES (1, '2024-01-01'), "
         "(2, '0000-01-01')",
         "DES", "CREATE TABLE alvo (id integer PRIMARY KEY, v date)",
         "Erro ao tentar copiar dados: Valor do campo 'v' está fora de faixa"},
        {"DoubleThatARealRounds", "LITE",
         "CREATE TABLE origem (id INTEGER PRIMARY KEY, v REAL); INSERT INTO origem VALUES (1, 0.1000000001)", "DES",
         "CREATE TABLE alvo (id integer PRIMARY KEY, v real)",
         "Erro ao tentar copiar dados: Valor do campo 'v' está fora de faixa"},
        {"EndOfTheDay", "ORI",
         "CREATE TABLE origem (id integer PRIMARY KEY, v time); INSERT INTO origem VALUES (1, '12:00'), "
         "(2, '24:00:00')",
         "DES", "CREATE TABLE alvo (id integer PRIMARY KEY, v time)",
         "Erro ao tentar copiar dados: Valor inválido para o campo 'v'"},
        {"InfiniteDate", "ORI",
         "CREATE TABLE origem (id integer PRIMARY KEY, v date); INSERT INTO origem VALUES (1, '2024-01-01'), "
         "(2, 'infinity')",
         "DES", "CREATE TABLE alvo (id integer PRIMARY KEY, v date)",
         "Erro ao tentar copiar dados: Valor inválido para o campo 'v'"},
        {"YearBeforeChrist", "ORI",
         "CREATE TABLE origem (id integer PRIMARY KEY, v timestamp); INSERT INTO origem VALUES (1, '2024-01-01'), "
         "(2, '0001-12-31 23:59:59 BC')",
         "DES", "CREATE TABLE alvo (id integer PRIMARY KEY, v timestamp)",
         "Erro ao tentar copiar dados: Valor inválido para o campo 'v'"},
    };
    TFormsView view;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.Disconnect();
        view.ori.Exec("DROP TABLE IF EXISTS origem, alvo CASCADE; DROP DOMAIN IF EXISTS positivo");
        view.des.Exec("DROP TABLE IF EXISTS alvo CASCADE; DROP DOMAIN IF EXISTS positivo");
        view.latin.Exec("DROP TABLE IF EXISTS alvo");
        view.lite.Exec("DROP TABLE IF EXISTS origem");
        (std::string(c.source) == "LITE" ? static_cast<void>(view.lite.Exec(c.sourceRows))
                                         : view.ori.Exec(c.sourceRows));
        const std::string alvo = std::string(c.alvo) + "; INSERT INTO alvo (id) VALUES (99)";
        std::string(c.destination) == "LATIN" ? view.latin.Exec(alvo) : view.des.Exec(alvo);

        for (TForms forms : {fmBinary, fmText}) {
            SCOPED_TRACE(forms == fmBinary ? "binary" : "text");
            EXPECT_EQ(view.CopyIn(forms, c.source, "origem", c.destination, "alvo"), c.message);
            if (std::string(c.destination) == "DES") {
                EXPECT_EQ(view.des.Query("SELECT id FROM alvo"), TRows{{"99"}});
            }
        }
    }
}

// Text travels in the session's encoding both ways: a LATIN1 database takes
// and gives back accented text, and a table with a type of no known binary form
// (in either database) moves in text, exactly.
TEST(PgForms, EncodingsAndTypesWithoutABinaryFormCopyExactly) {
    TFormsView view;
    const std::string shape =
        "(id integer PRIMARY KEY, v text, c char(4), d jsonb, i interval, e cor, a integer[], n numeric(8,3))";
    const std::string types = "CREATE TYPE cor AS ENUM ('azul', 'verde'); CREATE TABLE origem " + shape + ";";
    view.ori.Exec(types +
                  "INSERT INTO origem VALUES (1, 'Ação Ñandú ü', 'çã', '{\"a\": [1, 2.50]}', '1 year 2 mons 3 days "
                  "04:05:06.7', 'verde', '{1,NULL,3}', 1.5), (2, '', '', 'null', '-1 day', 'azul', '{}', -0.001)");
    view.des.Exec(types);
    view.latin.Exec(types);
    const std::string all = "SELECT * FROM origem ORDER BY id";
    for (TForms forms : {fmBinary, fmText}) {
        SCOPED_TRACE(forms == fmBinary ? "binary" : "text");
        EXPECT_EQ(view.CopyIn(forms, "ORI", "origem", "LATIN", "origem"), kCopied);
        EXPECT_EQ(view.CopyIn(forms, "LATIN", "origem", "DES", "origem"), kCopied);
        EXPECT_EQ(view.des.Query(all), view.ori.Query(all));
    }
}

// A real is the number its shortest digits show: one read from a real column
// goes into another as it is, whatever its size, and a double goes in only
// when a real shows the same digits.
TEST(PgForms, RealsGoInAsTheirShortestDigits) {
    struct TCase {
        const char* name;
        const char* source;  // "ORI" with a real column, or "LITE" with a REAL one
        const char* value;
        const char* shown;  // by the destination's real column; null when refused
    };
    const TCase cases[] = {
        {"LargeReal", "ORI", "9.028231e+10", "9.028231e+10"},
        {"WholeReal", "ORI", "123456792", "1.2345679e+08"},
        {"SmallestReal", "ORI", "1e-45", "1e-45"},
        // 5.310945e+07 lies on the midpoint to the next real: the server shows one digit more.
        {"RealNextToAMidpoint", "ORI", "53109448", "5.3109448e+07"},
        {"DoubleWithTheDigitsTheServerShows", "LITE", "53109448", "5.3109448e+07"},
        {"DoubleOnAMidpoint", "LITE", "5.310945e7", nullptr},
        {"DoubleWithARealsDigits", "LITE", "9.028231e+10", "9.028231e+10"},
        // The real nearest to it shows 9.028231e+10: the digits would change.
        {"DoubleWithMoreDigits", "LITE", "90282311680", nullptr},
        {"DoubleBetweenReals", "LITE", "0.1000000001", nullptr},
    };
    TFormsView view;
    int table = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "r" + std::to_string(++table);
        view.Disconnect();
        if (std::string(c.source) == "LITE") {
            view.lite.Exec("CREATE TABLE " + name + " (id INTEGER PRIMARY KEY, v REAL); INSERT INTO " + name +
                           " VALUES (1, " + c.value + ")");
        } else {
            view.ori.Exec("CREATE TABLE " + name + " (id integer PRIMARY KEY, v real); INSERT INTO " + name +
                          " VALUES (1, '" + c.value + "')");
        }
        view.des.Exec("CREATE TABLE " + name + " (id integer PRIMARY KEY, v real)");
        for (TForms forms : {fmBinary, fmText}) {
            SCOPED_TRACE(forms == fmBinary ? "binary" : "text");
            std::string message = view.CopyIn(forms, c.source, name, "DES", name);
            if (!c.shown) {
                EXPECT_EQ(message, "Erro ao tentar copiar dados: Valor do campo 'v' está fora de faixa");
                continue;
            }
            EXPECT_EQ(message, kCopied);
            EXPECT_EQ(view.des.Scalar("SELECT v FROM " + name), c.shown);
        }
    }
}
