// Every test program runs under the locale the program runs under: the
// user's (LC_ALL, LANG, ...), numbers in the C locale. ctest gives them
// C.UTF-8; tools/test-locales.sh runs the tests of what reads files,
// keywords and typed numbers under a Turkish and a decimal-comma locale.
// A test that computes without end fails naming itself (BusyTestLimit.h).

#include <gtest/gtest.h>

#include "foundation/ProgramLocale.h"
#include "support/BusyTestLimit.h"

int main(int argc, char** argv) {
    korvi::UseProgramLocale();
    ::testing::InitGoogleTest(&argc, argv);
    korvi::test::LimitEachTestsProcessorTime();
    return RUN_ALL_TESTS();
}
