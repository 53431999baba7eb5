// The LOCUS index: offsets and feature flags whatever the chunk size and line
// breaks, the first LOCUS line, refusals, and a file past 4 GB.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "GBOracle.h"
#include "foundation/ErrHandler.h"
#include "foundation/HostRequests.h"
#include "foundation/WorkerLease.h"
#include "foundation/CatchError.h"
#include "foundation/RaiseError.h"
#include "seqio/databases/GBExtract.h"
#include "seqio/databases/GBIndex.h"
#include "support/Leases.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/TextForms.h"
#include "support/UnreadableFile.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

std::vector<std::int64_t> GrepOffsets(const std::string& file) {
    std::istringstream out(test::RunCommand("grep -b '^LOCUS  ' " + file + " | cut -d: -f1"));
    std::vector<std::int64_t> offsets;
    for (std::int64_t offset = 0; out >> offset;) offsets.push_back(offset);
    return offsets;
}

bool GrepHas(const std::string& file, const std::string& key) {
    return std::stoi(test::RunCommand("grep -c '^" + key + "' " + file + " || true")) > 0;
}

TEST(GBIndex, OffsetsAndFlagsAgreeWithGrepForEveryChunkSize) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    const test::GBFixture fixture = test::MakeGBFixture(temp.path(), 11, 40);
    for (const std::string& file : {fixture.gbFile, fixture.crlfFile}) {
        const std::vector<std::int64_t> expected = GrepOffsets(file);
        ASSERT_EQ(expected.size(), 40u);
        const GBIndex whole = test::IndexOf(file, 0);
        EXPECT_EQ(whole.lLocusPos, expected);
        EXPECT_EQ(whole.lNumLocus, 40);
        EXPECT_EQ(whole.bHasCDS, GrepHas(file, "     CDS  "));
        EXPECT_EQ(whole.bHasmRNA, GrepHas(file, "     mRNA  "));
        EXPECT_EQ(whole.bHasrRNA, GrepHas(file, "     rRNA  "));
        EXPECT_EQ(whole.bHastRNA, GrepHas(file, "     tRNA  "));
        EXPECT_EQ(whole.bHasExonInFeature, GrepHas(file, "     exon  "));
        EXPECT_FALSE(whole.bHasIntronInFeature);
        for (std::int64_t chunk : {14, 15, 97, 1000, 4093, 65536})
            EXPECT_EQ(test::IndexOf(file, chunk), whole) << chunk;
    }
    EXPECT_TRUE(scripted.messages.empty());
}

// The chunks are scanned on the lease's workers, no more at once than it
// allows, into the same index as on one thread.
TEST(GBIndex, ChunksAreScannedWithinTheLeaseIntoTheSameIndex) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    const test::GBFixture fixture = test::MakeGBFixture(temp.path(), 11, 40);
    const GBIndex alone = [&] {
        const test::LeaseOf lease(1);
        return test::IndexOf(fixture.gbFile, 97);
    }();
    for (const test::LeaseWay& way : test::LeaseWays()) {
        SCOPED_TRACE(way.name);
        const test::LeaseOf lease(way.threads, way.cores);
        ResetThreadsAtWorkPeak();
        EXPECT_EQ(test::IndexOf(fixture.gbFile, 97), alone);
        EXPECT_LE(ThreadsAtWorkPeak(), way.most);
    }
}

// Every chunk border position across "LOCUS  " and across a key: the word cut
// after any letter is still found at its "L", and a key cut by a border still
// sets its flag. A "LOCUS  " that does not start a line never counts.
TEST(GBIndex, PatternsCutByChunkBorders) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    const std::string text =
        "LOCUS       A1  10 bp    DNA\nFEATURES             Location/Qualifiers\n"
        "                     /note=\"see LOCUS  B2\"\n     tRNA            1..10\nORIGIN\n"
        "        1 acgtacgtac\n//\nLOCUS       B2  10 bp    DNA\nFEATURES             Location/Qualifiers\n"
        "     intron          2..5\nORIGIN\n        1 acgtacgtac\n//\n";
    test::WriteWholeFile(temp / "cut.gb", text);
    const GBIndex whole = test::IndexOf(temp / "cut.gb", 0);
    ASSERT_EQ(whole.lLocusPos, (std::vector<std::int64_t>{0, static_cast<std::int64_t>(text.find("LOCUS       B2"))}));
    EXPECT_TRUE(whole.bHastRNA && whole.bHasIntronInFeature);
    EXPECT_FALSE(whole.bHasCDS);
    for (std::int64_t chunk = 14; chunk < static_cast<std::int64_t>(text.size()); ++chunk)
        EXPECT_EQ(test::IndexOf(temp / "cut.gb", chunk), whole) << chunk;
}

TEST(GBIndex, FirstLocusLine) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    for (const char* topology : {"circular", "linear  "}) {
        test::WriteWholeFile(temp / "one.gb", std::string("LOCUS       NC_001           1200 bp    DNA     ") +
                                                  topology + " BCT 01-JAN-2000\nORIGIN\n//\n");
        GBIndex index;
        std::int64_t length = 0;
        bool circular = false;
        ASSERT_TRUE(IndexGenBankFile(temp / "one.gb", index, host().progress(), length, circular));
        EXPECT_EQ(length, 1200);
        EXPECT_EQ(circular, std::string(topology) == "circular");
    }
}

TEST(GBIndex, RefusesIncompleteAndForeignFiles) {
    test::TempFolder temp;
    test::WriteWholeFile(temp / "cut.gb", "LOCUS       A1  10 bp    DNA\nORIGIN\n        1 acgtac");
    test::WriteWholeFile(temp / "fasta.gb", ">a\nACGT\n//\n");
    test::WriteWholeFile(temp / "empty.gb", "");
    const std::pair<std::string, std::string> cases[] = {
        {temp / "cut.gb", "is incomplete: missing '//' at the end"},
        {temp / "fasta.gb", "holds no LOCUS line"},
        {temp / "empty.gb", "is incomplete"},
    };
    for (const auto& [file, message] : cases) {
        test::ScriptedHost scripted;
        test::UseHost use(scripted);
        scripted.answerMessage(MsgResult::OK);
        GBIndex index;
        std::int64_t length = 0;
        bool circular = false;
        EXPECT_FALSE(IndexGenBankFile(file, index, host().progress(), length, circular));
        ASSERT_EQ(scripted.messages.size(), 1u) << file;
        EXPECT_NE(scripted.messages[0].text.find(message), std::string::npos) << scripted.messages[0].text;
    }
}

// A GenBank file an editor saved two or four bytes to a character is named
// (its offsets are its own: it is not read decoded); one after a UTF-8 mark
// is indexed past the mark and read as the plain file, whatever the chunks.
TEST(GBIndex, WideTextIsNamedAndAUtf8MarkIsPassedOver) {
    test::TempFolder temp;
    const std::string plain =
        "LOCUS       XSEQ                       8 bp    DNA     circular UNA 01-JAN-2000\nORIGIN\n"
        "        1 acgtacgt\n//\nLOCUS       YSEQ                       4 bp    DNA\nORIGIN\n        1 ttga\n//\n";
    test::WriteWholeFile(temp / "plain.gb", plain);
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    const GBIndex expected = test::IndexOf(temp / "plain.gb", 0);
    SeqBuffer expectedSeqs;
    ExtractWholeSeqs(expected, expectedSeqs, 0, scripted.progress());
    ASSERT_EQ(expectedSeqs.lNumSeq, 2);
    for (const test::TextForm& form : test::SavedTextForms()) {
        SCOPED_TRACE(form.name);
        const std::string file = temp / "saved.gb";
        test::WriteWholeFile(file, test::SavedAs(plain, form));
        scripted.messages.clear();
        if (form.encoding) scripted.answerMessage(MsgResult::OK);
        GBIndex index;
        std::int64_t length = 0;
        bool circular = false;
        const bool indexed = IndexGenBankFile(file, index, scripted.progress(), length, circular);
        if (form.encoding) {
            EXPECT_FALSE(indexed);
            ASSERT_EQ(scripted.messages.size(), 1u);
            EXPECT_EQ(scripted.messages[0].text, "The file " + file + " is " + WideEncodingName(*form.encoding) +
                                                     " text, not the plain text of a GenBank file: please save it as "
                                                     "plain (ASCII or UTF-8) text and open that.");
            continue;
        }
        ASSERT_TRUE(indexed);
        EXPECT_TRUE(scripted.messages.empty());
        EXPECT_EQ(length, 8);
        EXPECT_TRUE(circular);
        EXPECT_EQ(index.lLocusPos, (std::vector<std::int64_t>{3, expected.lLocusPos[1] + 3}));
        for (std::int64_t chunk = 14; chunk < 40; ++chunk) EXPECT_EQ(test::IndexOf(file, chunk), index) << chunk;
        SeqBuffer seqs;
        ExtractWholeSeqs(index, seqs, 0, scripted.progress());
        EXPECT_EQ(seqs.sSeq, expectedSeqs.sSeq);
        EXPECT_EQ(seqs.sSeqName, expectedSeqs.sSeqName);
    }
}

// A read that fails is a read error naming the file, never a file said to
// be incomplete.
TEST(GBIndex, AReadThatFailsIsAReadErrorNotAnIncompleteFile) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    const std::string file = "/proc/self/mem";  // a regular file whose first byte cannot be read
    GBIndex index;
    std::int64_t length = 0;
    bool circular = false;
    const auto failed = CatchRunError([&] { IndexGenBankFile(file, index, scripted.progress(), length, circular); });
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->refusal);
    EXPECT_EQ(failed->number, errnum::DeviceIOError);
    EXPECT_EQ(failed->context, "File: " + file);
    EXPECT_TRUE(scripted.messages.empty()) << scripted.messages[0].text;
}

// A progress bar that writes more to the file when it first moves: the file
// changes while its chunks are scanned.
class WritingProgress : public ProgressSink {
public:
    explicit WritingProgress(std::string file) : file_(std::move(file)) {}
    void setRange(double, double) override {}
    void setValue(double) override {
        if (written_) return;
        written_ = true;
        test::WriteWholeFile(file_, test::ReadWholeFile(file_) + "LOCUS       LATE 4 bp\nORIGIN\n        1 acgt\n//\n");
    }

private:
    std::string file_;
    bool written_ = false;
};

TEST(GBIndex, AFileThatChangesWhileItIsIndexedIsRefused) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    const test::GBFixture fixture = test::MakeGBFixture(temp.path(), 11, 40);
    // One thread: the calling one scans every chunk and moves the bar after
    // its first, while chunks are still to be read.
    const test::LeaseOf lease(1);
    WritingProgress writing(fixture.gbFile);
    GBIndex index;
    std::int64_t length = 0;
    bool circular = false;
    const auto failed =
        CatchRunError([&] { IndexGenBankFile(fixture.gbFile, index, writing, length, circular, 97); });
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->refusal);
    EXPECT_NE(failed->description.find("The GenBank file " + fixture.gbFile + " has changed since it was indexed"),
              std::string::npos)
        << failed->description;
}

// An extraction whose file changes while its records are read keeps none of
// them: records read meanwhile may be cut anywhere.
TEST(GBIndex, AFileThatChangesWhileItsRecordsAreExtractedIsRefused) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    const test::GBFixture fixture = test::MakeGBFixture(temp.path(), 11, 40);
    const GBIndex index = test::IndexOf(fixture.gbFile, 0);
    WritingProgress writing(fixture.gbFile);
    SeqBuffer whole;
    const auto failed = CatchRunError([&] { ExtractWholeSeqs(index, whole, 0, writing); });
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->refusal);
    EXPECT_NE(failed->description.find("The GenBank file " + fixture.gbFile + " has changed since it was indexed"),
              std::string::npos)
        << failed->description;
}

// A path the system will not read as a file is a file error, with Retry, and
// its box names the path the user chose and why: a file the user may not
// read is no incomplete file.
TEST(GBIndex, AFileTheSystemWillNotReadIsNamedInItsErrorBox) {
    test::TempFolder temp;
    std::filesystem::create_directory(temp / "folder.gb");
    std::filesystem::create_symlink(temp / "loop-b.gb", temp / "loop-a.gb");
    std::filesystem::create_symlink(temp / "loop-a.gb", temp / "loop-b.gb");
    test::WriteWholeFile(temp / "secret.gb", "LOCUS       SECRET 4 bp    DNA\nORIGIN\n        1 acgt\n//\n");
    ::chmod(temp.path().c_str(), 0711);  // an ordinary user passes the folder
    const struct {
        std::string file;
        const char* why;
        bool unreadable;
    } cases[] = {
        {temp / "folder.gb", "names a folder, not a file", false},
        {temp / "loop-a.gb", "names a loop of symbolic links (too many levels of links)", false},
        {temp / "missing.gb", "File not found", false},
        {temp / "secret.gb", "may not be read: you have no permission to read it", true},
    };
    for (const auto& c : cases) {
        test::ScriptedHost scripted;
        test::UseHost use(scripted);
        scripted.answerMessage(MsgResult::Abort);
        {
            std::optional<test::UnreadableFile> denied;
            if (c.unreadable) denied.emplace(c.file);
            GuardCommand([&] {
                GBIndex index;
                std::int64_t length = 0;
                bool circular = false;
                IndexGenBankFile(c.file, index, host().progress(), length, circular);
            });
        }
        ASSERT_EQ(scripted.messages.size(), 1u) << c.file;
        EXPECT_EQ(scripted.messages[0].buttons, MsgButtons::AbortRetryIgnore) << c.file;
        EXPECT_NE(scripted.messages[0].text.find(c.file), std::string::npos) << scripted.messages[0].text;
        EXPECT_NE(scripted.messages[0].text.find(c.why), std::string::npos) << scripted.messages[0].text;
    }
}

// A sparse file of 5 GB: offsets past 4 GB, memory bounded by the chunk.
TEST(GBIndex, FileLargerThanFourGigabytes) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    const std::string record = "LOCUS       BIG 4 bp    DNA\nFEATURES             Location/Qualifiers\n"
                               "     CDS             1..3\nORIGIN\n        1 acgt\n//\n";
    const std::int64_t size = std::int64_t{5} << 30;
    {
        std::ofstream out(temp / "big.gb", std::ios::binary);
        out << record;
        out.seekp(size - static_cast<std::int64_t>(record.size()) - 1);
        out << '\n' << record;
    }
    ASSERT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(temp / "big.gb")), size);
    // The index is made in a child with room for the scanners' threads and a
    // gigabyte, far less than the file: a scan that held more than a few
    // chunks at once fails there at once instead of filling the machine.
    const std::vector<std::int64_t> starts{0, size - static_cast<std::int64_t>(record.size())};
    const int status = test::InChildWithRoomForThreads(
        3,
        [&] {
            const GBIndex index = test::IndexOf(temp / "big.gb", std::int64_t{64} << 20);
            return index.lLocusPos == starts && index.bHasCDS && LocusEnd(index, 1) == size - 1;
        },
        std::size_t{1} << 30);
    EXPECT_EQ(status, 0) << "1: the index is wrong; 134: the scan ran out of its room";
}

}  // namespace
