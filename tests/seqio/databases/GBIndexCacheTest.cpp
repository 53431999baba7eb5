// The cache of LOCUS indexes: an entry read back as written, one entry per
// file whatever its name, and stale, forged or damaged entries refused.

#include "seqio/databases/GBIndexCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "GBOracle.h"
#include "foundation/CatchError.h"
#include "seqio/databases/GBExtract.h"
#include "seqio/databases/GBIndex.h"
#include "support/FileClock.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

class GBIndexCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CACHE_HOME");
        saved_ = old ? old : "";
        hadValue_ = old != nullptr;
        setenv("XDG_CACHE_HOME", cache_.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadValue_) setenv("XDG_CACHE_HOME", saved_.c_str(), 1);
        else unsetenv("XDG_CACHE_HOME");
    }
    test::TempFolder cache_;
    test::TempFolder data_;
    std::string saved_;
    bool hadValue_ = false;
};

TEST_F(GBIndexCacheTest, RoundTripAndStaleOrForgedEntries) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    const test::GBFixture fixture = test::MakeGBFixture(data_.path(), 3, 5);
    const GBIndex index = test::IndexOf(fixture.gbFile, 0);
    ASSERT_TRUE(WriteGBIndexCache(index));
    EXPECT_EQ(GBIndexCachePath(fixture.gbFile).rfind(cache_.path() + "/korvi/multi-", 0), 0u);
    GBIndex read;
    ASSERT_TRUE(ReadGBIndexCache(fixture.gbFile, read));
    EXPECT_EQ(read, index);

    // Another file of the same name in another folder has an entry of its own.
    test::TempFolder other;
    std::filesystem::copy_file(fixture.gbFile, other / "multi.gb");
    EXPECT_NE(GBIndexCachePath(other / "multi.gb"), GBIndexCachePath(fixture.gbFile));
    EXPECT_FALSE(ReadGBIndexCache(other / "multi.gb", read));

    // Touched: the modification time tells; an index made before the touch
    // does not serve the file as it is now, one made after it does.
    const std::string cachePath = GBIndexCachePath(fixture.gbFile);
    std::filesystem::last_write_time(fixture.gbFile,
                                     std::filesystem::last_write_time(fixture.gbFile) + std::chrono::seconds(5));
    EXPECT_FALSE(ReadGBIndexCache(fixture.gbFile, read));
    ASSERT_TRUE(WriteGBIndexCache(index));
    EXPECT_FALSE(ReadGBIndexCache(fixture.gbFile, read));
    ASSERT_TRUE(WriteGBIndexCache(test::IndexOf(fixture.gbFile, 0)));
    ASSERT_TRUE(ReadGBIndexCache(fixture.gbFile, read));

    // Forged or damaged entries: a huge count, offsets out of order or past
    // the end, a cut entry, another magic.
    const std::string good = test::ReadWholeFile(cachePath);
    const std::size_t countAt = 8 + 4 + 4 + fixture.gbFile.size() + 40;
    std::vector<std::string> forged;
    std::string huge = good;
    huge.replace(countAt, 8, std::string("\xff\xff\xff\x7f\0\0\0\0", 8));
    forged.push_back(huge);
    std::string unordered = good;
    std::swap_ranges(unordered.begin() + countAt + 8, unordered.begin() + countAt + 16,
                     unordered.begin() + countAt + 16);
    forged.push_back(unordered);
    std::string past = good;
    past.replace(countAt + 8 + 4 * 8, 8, std::string("\0\0\0\0\x01\0\0\0", 8));
    forged.push_back(past);
    forged.push_back(good.substr(0, good.size() - 3));
    forged.push_back("KORVIGBY" + good.substr(8));
    for (const std::string& bytes : forged) {
        test::WriteWholeFile(cachePath, bytes);
        GBIndex untouched;
        EXPECT_FALSE(ReadGBIndexCache(fixture.gbFile, untouched));
        EXPECT_EQ(untouched, GBIndex{});
    }
}

// An entry serves the file it was made for alone: a file written over in
// place or replaced, its modification time put back (touch -r, cp -p, an
// archive), is indexed again, and an index held meanwhile is refused before
// a record is cut at its old offsets.
TEST_F(GBIndexCacheTest, AFileChangedWithItsTimePutBackIsNotReadAtItsOldOffsets) {
    for (const test::FileChange& change : test::ChangesThatKeepTheTime()) {
        SCOPED_TRACE(change.what);
        test::ScriptedHost scripted;
        test::UseHost use(scripted);
        const test::TempFolder data;
        const test::GBFixture fixture = test::MakeGBFixture(data.path(), 7, 4);
        const GBIndex index = test::IndexOf(fixture.gbFile, 0);
        ASSERT_TRUE(WriteGBIndexCache(index));
        ASSERT_TRUE(test::MakeChangeKeepingTheTime(fixture.gbFile, change));
        GBIndex read;
        EXPECT_FALSE(ReadGBIndexCache(fixture.gbFile, read));
        EXPECT_EQ(read, GBIndex{});
        SeqBuffer whole;
        const auto failed =
            CatchRunError([&] { ExtractWholeSeqs(index, whole, 0, scripted.progress()); });
        ASSERT_TRUE(failed);
        EXPECT_TRUE(failed->refusal);
        EXPECT_NE(failed->description.find("The GenBank file " + fixture.gbFile + " has changed since it was indexed"),
                  std::string::npos)
            << failed->description;
        // Indexed again, the file as it is now is read whole.
        const GBIndex again = test::IndexOf(fixture.gbFile, 0);
        EXPECT_EQ(ExtractWholeSeqs(again, whole, 0, scripted.progress()), GBExtractEnd::Done);
    }
}

}  // namespace
