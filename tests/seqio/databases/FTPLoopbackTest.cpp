// The FTP session against Debian's pyftpdlib on 127.0.0.1: listing,
// folders, download, upload, logins, and the failures the window reports.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Transfer.h"
#include "seqio/databases/FTPClient.h"
#include "seqio/databases/FTPExchange.h"
#include "seqio/databases/NetworkSettings.h"
#include "support/LoopbackServers.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::test {
namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Holds two folders: `served` is the tree the server offers, `local` is where downloads land. Each
// test starts a server of its own, because the login and the right to write differ between tests.
class FTPLoopback : public ::testing::Test {
protected:
    FTPLoopback() {
        // Creates both levels at once; `deep` stays empty and is there to show how a folder
        // appears in a listing.
        fs::create_directories(served / "genomes/deep");
        WriteWholeFile(served / "a.fas", ">x\nACGT\n");
        WriteWholeFile(served / "b c.phy", " 1 4\nx ACGT\n");
        WriteWholeFile(served / "genomes/g.fas", ">g\nGGGG\n");
    }
    // Options is static, so it can be called here while the fixture is still being built.
    TransferSession session{Options()};
    TempFolder served;
    TempFolder local;

    // The defaults log in anonymously; the login test passes a name and a password instead.
    static TransferOptions Options(const std::string& user = "anonymous", const std::string& password = "-a@b.c") {
        TransferOptions options;
        options.userName = user;
        options.password = password;
        options.timeoutSeconds = 60;
        return options;
    }
};

TEST_F(FTPLoopback, ListsChangesFolderAndFetches) {
    LoopbackFTP server(served.path());
    std::vector<TransferState> states;
    session.options().onState = [&](TransferState s) { states.push_back(s); };
    seqio::FTPClient client(session, server.server());
    ASSERT_TRUE(client.dir().ok());
    Strings entries = client.entries();
    // Sorted because the order of a listing is the server's choice. A folder is told from a file
    // by its trailing slash.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (Strings{"a.fas", "b c.phy", "genomes/"}));
    EXPECT_EQ(states.front(), TransferState::ResolvingHost);
    EXPECT_EQ(states.back(), TransferState::ResponseCompleted);

    ASSERT_TRUE(client.cd("genomes").ok());
    // The path is given from the login folder, written ~, and ends in a slash, so a file name can
    // be appended as it is.
    EXPECT_EQ(client.sCurDir(), "~/genomes/");
    entries = client.entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (Strings{"deep/", "g.fas"}));
    ASSERT_TRUE(client.get("g.fas", local / "got").ok());
    EXPECT_EQ(ReadWholeFile(local / "got"), ">g\nGGGG\n");

    EXPECT_FALSE(client.cd("missing").ok());
    // A refused change must leave the folder as it was; the step up that follows relies on it to
    // arrive at ~/.
    EXPECT_EQ(client.sCurDir(), "~/genomes/");
    ASSERT_TRUE(client.cdup().ok());
    EXPECT_EQ(client.sCurDir(), "~/");
    // A name with a blank travels whole.
    ASSERT_TRUE(client.get("b c.phy", local / "phy").ok());
    EXPECT_EQ(ReadWholeFile(local / "phy"), " 1 4\nx ACGT\n");
}

TEST_F(FTPLoopback, LoginsAndRefusals) {
    LoopbackFTP server(served.path(), "alice", "s3cret");
    // The login belongs to the session, so each of the three logins needs a session of its own.
    TransferSession refused(Options("alice", "wrong"));
    seqio::FTPClient bad(refused, server.server());
    const TransferResult r = bad.dir();
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message.find("refused the login"), std::string::npos) << r.message;

    TransferSession anonymous(Options());
    // This server knows one named user, so an anonymous login must fail.
    EXPECT_FALSE(seqio::FTPClient(anonymous, server.server()).dir().ok());

    TransferSession good(Options("alice", "s3cret"));
    seqio::FTPClient client(good, server.server());
    EXPECT_TRUE(client.dir().ok());
    EXPECT_FALSE(client.get("nothing.fas", local / "x").ok());
    // A failed download must not leave an empty local file behind.
    EXPECT_FALSE(fs::exists(local / "x"));
}

TEST_F(FTPLoopback, AFailedDownloadLeavesTheLocalFile) {
    LoopbackFTP server(served.path());
    seqio::FTPClient client(session, server.server());
    WriteWholeFile(local / "keep", "the user's file");
    EXPECT_FALSE(client.get("missing.fas", local / "keep").ok());
    EXPECT_EQ(ReadWholeFile(local / "keep"), "the user's file");
    // Counts the entries of the folder: exactly one means that no partial file is left under any
    // name.
    EXPECT_EQ(std::distance(fs::directory_iterator(local.path()), fs::directory_iterator()), 1);
}

TEST_F(FTPLoopback, AHugeListingIsRefused) {
    // Enough files to push the listing past the 4096 bytes allowed below.
    for (int k = 0; k < 200; ++k) WriteWholeFile(served / ("file" + std::to_string(k) + ".fas"), "x");
    LoopbackFTP server(served.path());
    const auto saved = seqio::networkSettings().maxListingBytes;
    seqio::networkSettings().maxListingBytes = 4096;
    seqio::FTPClient client(session, server.server());
    const TransferResult r = client.dir();
    // Put back before the checks, since the setting is shared by the whole process and later tests
    // need the usual limit.
    seqio::networkSettings().maxListingBytes = saved;
    EXPECT_EQ(r.outcome, TransferOutcome::TooLarge);
    EXPECT_NE(r.message.find("larger than"), std::string::npos);
    // A listing that was cut off is dropped whole, so no partial list can pass for the full one.
    EXPECT_TRUE(client.entries().empty());
}

TEST_F(FTPLoopback, StopDuringTheListing) {
    LoopbackFTP server(served.path());
    int polls = 0;
    // False at the very first poll, so the listing is stopped at the earliest point.
    session.options().keepGoing = [&] { return ++polls < 1; };
    seqio::FTPClient client(session, server.server());
    EXPECT_EQ(client.dir().outcome, TransferOutcome::Cancelled);
    // Must be cleared: the counter is already past its limit, and the same callback would stop the
    // second listing too.
    session.options().keepGoing = nullptr;
    EXPECT_TRUE(client.dir().ok());  // the session is usable again
}

TEST_F(FTPLoopback, UploadsTheWrittenBufferWithLFLines) {
    LoopbackFTP server(served.path());
    ScriptedHost ui;
    UseHost use(ui);
    seqio::FTPExchange exchange = seqio::FTPSaveExchange();
    std::vector<std::int16_t> codes;
    // Stands in for the program's writer. It ends its lines in CR LF, so the LF seen on the server
    // must come from the upload.
    exchange.writeBuffer = [&](const std::string& path, std::int16_t code) {
        codes.push_back(code);
        WriteWholeFile(path, ">x\r\nACGT\r\n");
        return true;
    };
    seqio::FTPClient client(session, server.server());
    ASSERT_TRUE(client.cd("genomes").ok());
    const std::size_t fasta = 1;
    // Pins the index to its format name, so a reordered list of formats fails here and not in a
    // later check that would be harder to read.
    ASSERT_EQ(exchange.sFTPOutFmtName[fasta], "Pearson/FASTA");
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(seqio::UploadBuffer(client, exchange, fasta, "up.fas"), seqio::UploadOutcome::Sent);
    EXPECT_EQ(codes, (std::vector<std::int16_t>{0}));
    EXPECT_EQ(ReadWholeFile(served / "genomes/up.fas"), ">x\nACGT\n");
    EXPECT_EQ(exchange.sUploadedText, ">x\nACGT\n");
    EXPECT_EQ(ui.messages.back().text, "File has been saved to ~/genomes/up.fas on " + server.server());

    // Refusals send nothing: a bad name, a format the buffer does not suit.
    for (const std::string bad : {"../up2.fas", "two\nlines.fas", "*.FAS"}) {
        // Each refused name brings up one message that has to be answered. The names hold a step
        // to the parent folder, a line break and a wild card.
        ui.answerMessage(MsgResult::OK);
        EXPECT_EQ(seqio::UploadBuffer(client, exchange, fasta, bad), seqio::UploadOutcome::Refused) << bad;
    }
    // A writer that reports failure ends the upload before anything is sent.
    exchange.writeBuffer = [](const std::string&, std::int16_t) { return false; };
    EXPECT_EQ(seqio::UploadBuffer(client, exchange, fasta, "no.fas"), seqio::UploadOutcome::Refused);
    EXPECT_FALSE(fs::exists(served / "genomes/no.fas"));
    // From genomes the name ../up2.fas would land in the root of the served tree, so that is where
    // to look for it.
    EXPECT_FALSE(fs::exists(served / "up2.fas"));
}

TEST_F(FTPLoopback, AReadOnlyServerRejectsTheUpload) {
    // The last argument makes the server read-only, while changing folder still works.
    LoopbackFTP server(served.path(), {}, {}, false);
    seqio::FTPClient client(session, server.server());
    ASSERT_TRUE(client.cd("genomes").ok());
    ScriptedHost ui;
    UseHost use(ui);
    seqio::FTPExchange exchange = seqio::FTPSaveExchange();
    exchange.writeBuffer = [](const std::string& path, std::int16_t) {
        WriteWholeFile(path, ">x\nA\n");
        return true;
    };
    ui.answerMessage(MsgResult::OK);
    // Failed means that the server said no; Refused in the test above means that the client did
    // not try.
    EXPECT_EQ(seqio::UploadBuffer(client, exchange, 1, "up.fas"), seqio::UploadOutcome::Failed);
    EXPECT_FALSE(fs::exists(served / "genomes/up.fas"));
    EXPECT_EQ(ui.messages.back().text.rfind("The host " + server.server() + " rejected this operation.", 0), 0u);
    // The text is kept after a successful upload alone, so it must still be empty here.
    EXPECT_TRUE(exchange.sUploadedText.empty());
}

}  // namespace
}  // namespace korvi::test
