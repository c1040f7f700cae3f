#include <gtest/gtest.h>

#include <string>

#include "PgCopyView.h"
#include "dbaccess/Engine.h"

using testsupport::kCopyFailed;
using testsupport::TPgCopyView;

namespace {

// The engine's plain paths (PostgreSQL's text forms) for as long as it lives.
class TPlainPaths {
public:
    explicit TPlainPaths(bool plain) { dbaccess::UsePlainPaths(plain); }
    ~TPlainPaths() { dbaccess::UsePlainPaths(false); }
    TPlainPaths(const TPlainPaths&) = delete;
    TPlainPaths& operator=(const TPlainPaths&) = delete;
};

}  // namespace

// A refusal names its row by its number in the copy, the same every time and
// in both forms: neither a trigger's notices nor the new copies that a null
// into a column with a default starts make the server count from another row.
TEST(PgRefusal, ARefusalNamesItsRowByItsNumberInTheCopy) {
    struct TCase {
        const char* name;
        const char* extra;  // the source's column "extra", by row i
    };
    const TCase cases[] = {
        {"NoticesOfATrigger", "'e' || i"},
        {"NullsIntoAColumnWithADefault", "CASE WHEN i % 10 < 3 THEN NULL ELSE 'e' || i END"},
    };
    for (bool plain : {false, true}) {
        TPlainPaths paths(plain);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (plain ? " in text" : " in binary"));
            TPgCopyView view;
            view.ori.Exec(std::string("CREATE TABLE origem (id integer PRIMARY KEY, nome text, extra text);"
                                      "INSERT INTO origem SELECT i, CASE WHEN i = 5000 THEN 'proibido' "
                                      "ELSE repeat('x', 30) END, ") +
                          c.extra + " FROM generate_series(1, 8000) i");
            view.des.Exec(
                "CREATE TABLE alvo (id integer PRIMARY KEY, nome text CHECK (nome <> 'proibido'), "
                "extra text DEFAULT 'padrão'); INSERT INTO alvo VALUES (1, 'velho', NULL);"
                "CREATE FUNCTION avisa() RETURNS trigger LANGUAGE plpgsql AS "
                "$$BEGIN RAISE NOTICE 'linha %', NEW.id; RETURN NEW; END$$;"
                "CREATE TRIGGER avisa BEFORE INSERT ON alvo FOR EACH ROW EXECUTE FUNCTION avisa()");
            for (int run = 0; run < 3; ++run) {
                std::string message = view.Copy("ORI", "origem", "DES", "alvo");
                EXPECT_TRUE(message.starts_with(kCopyFailed)) << message;
                EXPECT_NE(message.find("violates check constraint \"alvo_nome_check\""), std::string::npos) << message;
                EXPECT_TRUE(message.ends_with("\nCOPY alvo, line 5000")) << message;
                EXPECT_EQ(view.des.Scalar("SELECT count(*) FROM alvo"), "1");
            }
        }
    }
}
