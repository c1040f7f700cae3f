/*
 * Starts gtest, registers the real drivers plus the slow SQLite one, then runs every test.
 */
#include <gtest/gtest.h>

#include "SlowDriver.h"
#include "dbaccess/drivers/Drivers.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    dbaccess::RegisterDrivers();
    testsupport::RegisterSlowSqliteDriver();
    return RUN_ALL_TESTS();
}
