// The metafile device writes its working file when the painter ends, inside
// Qt, where an error must not be thrown (the painter's destructor would end
// it again and the program would stop): the error waits for Bytes().

#include "stats/charts/ui/EmfPaintDevice.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <filesystem>
#include <string>

#include "foundation/CatchError.h"
#include "foundation/RaiseError.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "support/TmpDirSwap.h"

namespace korvi::stats::charts {
namespace {

namespace fs = std::filesystem;

TEST(EmfPaintDevice, AWorkingFileThatCannotBeWrittenIsRaisedByBytesAfterThePainter) {
    test::EnsureQApplication();
    test::TempFolder folder;
    test::TmpDirSwap temp(folder / "temp");
    EmfPaintDevice emf(QSize(200, 100));
    {
        QPainter painter;
        ASSERT_TRUE(painter.begin(&emf));
        painter.drawLine(0, 0, 100, 50);
        // The working file's place taken by a folder: the write is refused.
        for (const auto& entry : fs::directory_iterator(folder / "temp"))
            if (entry.path().filename().string().rfind("qel", 0) == 0) {
                fs::remove(entry.path());
                fs::create_directory(entry.path());
            }
        EXPECT_FALSE(painter.end());
    }
    const auto caught = CatchRunError([&] { emf.Bytes(); });
    ASSERT_TRUE(caught);
    EXPECT_EQ(caught->number, errnum::PathFileAccessError) << caught->description;
    EXPECT_TRUE(temp.empty());
}

}  // namespace
}  // namespace korvi::stats::charts
