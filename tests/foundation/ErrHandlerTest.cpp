#include <gtest/gtest.h>

#include "foundation/ErrHandler.h"

using namespace korvi;

TEST(PropagateError, RaisesErrorOneOutsideAHandler) {
    try {
        PropagateError("MatMultTranspose", "Can't do AB' because ColDimA <> ColDimB");
        FAIL() << "no error raised";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 1);
        EXPECT_EQ(e.source(), "MatMultTranspose");
        EXPECT_EQ(e.description(), "Can't do AB' because ColDimA <> ColDimB");
    }
}

TEST(PropagateError, AppendsAndReturnsInsideAHandler) {
    RunError error(53, "GetFileText", "File not found");
    {
        ErrorScope scope(error);
        PropagateError("ReadLandmarks", "Can't read the file");
    }
    EXPECT_EQ(error.number(), 53);
    EXPECT_EQ(error.source(), "GetFileText, ReadLandmarks\r\n");
    EXPECT_EQ(error.description(), "File not found, Can't read the file\r\n");
    EXPECT_EQ(CurrentError(), nullptr);
}
