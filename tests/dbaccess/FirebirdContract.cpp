/*
 * Runs the shared EngineContract suite against Firebird twice, once reached as a server and once
 * embedded. Both preparers ignore their path argument, build a fresh database through
 * ContractDatabase and return that database's alias entries for their access path. Each database
 * gets two tables of the same shape: Pessoas with three rows and Vazia left empty.
 */
#include <memory>
#include <vector>

#include "EngineContract.h"
#include "support/FbTestSupport.h"

namespace {

// Each test gets a database of its own, kept until the test program ends.
testsupport::TFbDatabase& ContractDatabase() {
    static std::vector<std::unique_ptr<testsupport::TFbDatabase>> databases;
    auto& database = *databases.emplace_back(std::make_unique<testsupport::TFbDatabase>());
    // The names are quoted, so Firebird keeps their mixed case instead of folding them to upper
    // case.
    for (std::string table : {"\"Pessoas\"", "\"Vazia\""}) {
        database.Exec("CREATE TABLE " + table +
                      " (CODIGO integer NOT NULL PRIMARY KEY, NOME varchar(20), SALDO double precision);");
    }
    // Inserted out of order: reading must follow the key.
    database.Exec(
        "INSERT INTO \"Pessoas\" VALUES (3, NULL, -2.25); INSERT INTO \"Pessoas\" VALUES (1, 'Ana', 10.5); "
        "INSERT INTO \"Pessoas\" VALUES (2, 'Bruno', NULL);");
    return database;
}

std::string PrepareServer(const std::filesystem::path&) {
    return ContractDatabase().ServerAliasEntries();
}

std::string PrepareEmbedded(const std::filesystem::path&) {
    return ContractDatabase().EmbeddedAliasEntries();
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Firebird, EngineContract,
                         testing::Values(TContractBackend{"FirebirdServer", PrepareServer, true},
                                         TContractBackend{"FirebirdEmbedded", PrepareEmbedded, true}),
                         ContractName);
