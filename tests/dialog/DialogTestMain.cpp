#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/Application.h"
#include "dbaccess/drivers/Drivers.h"
#include "support/SlowDriver.h"

// The dialog's tests run under the program's own application object, on the
// offscreen platform unless another is asked for.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argv);
    dbaccess::RegisterDrivers();
    testsupport::RegisterSlowSqliteDriver();
    return RUN_ALL_TESTS();
}
