// Text between the program's strings and Qt's: UTF-8 read as UTF-8, other
// bytes as Latin-1, and UTF-8 written back.

#include <gtest/gtest.h>

#include <QString>

#include "foundation/ui/QtText.h"

using namespace korvi;

namespace {

TEST(QtText, Utf8ElseLatin1) {
    EXPECT_EQ(toQString("K\xc3\xb6rvi"), QString::fromUtf8("K\xc3\xb6rvi"));
    EXPECT_EQ(toQString("K\xf6rvi"), QString::fromLatin1("K\xf6rvi"));
    EXPECT_EQ(fromQString(toQString("K\xf6rvi")), "K\xc3\xb6rvi");
}

}  // namespace
