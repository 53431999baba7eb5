// The size from which a file goes to the large view.

#include "app/LargeTextView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::app;

namespace {

// A file goes to the view by its size from the limit on, and is then never
// read whole; below it the display takes it. The files are sparse.
TEST(LargeTextView, TheViewTakesFilesFromTheLimitOn) {
    const test::TempFolder folder;
    const struct {
        std::uint64_t size;
        bool large;
    } cases[] = {{0, false}, {kLargeReportBytes - 1, false}, {kLargeReportBytes, true}, {kLargeReportBytes + 1, true}};
    for (const auto& c : cases) {
        const std::string path = folder / ("sparse-" + std::to_string(c.size));
        test::WriteWholeFile(path, "");
        std::filesystem::resize_file(path, c.size);
        EXPECT_EQ(IsLargeFile(path), c.large) << c.size;
    }
    EXPECT_FALSE(IsLargeFile(folder.path())) << "a folder";
    EXPECT_FALSE(IsLargeFile(folder / "missing")) << "a file that is not there";
}

}  // namespace
