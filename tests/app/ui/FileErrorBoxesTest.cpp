// A file the system will not read or write is not the user's mistake to be
// refused: its error box names the file once and offers Retry, which runs the
// failed step again once the user has put the file right (while the box is
// up). The tests run as root, who may read and write any file with any mode
// bits, so the files that cannot be read are folders, and the folder that
// cannot be written to is a plain file standing where the folder should be.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextEdit>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/frmStart.h"
#include "app/tools/frmAlignArray.h"
#include "distance/CVTree.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/formats/ReadSeqEntries.h"
#include "seqio/formats/cSeqFmt.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

// A user who, while the first error box is up, mends what failed.
class MendingUser : public test::ScriptedHost {
public:
    explicit MendingUser(std::function<void()> mend) : mend_(std::move(mend)) {}
    MsgResult messageBox(const MessageBoxRequest& request) override {
        if (mend_) std::exchange(mend_, nullptr)();
        return ScriptedHost::messageBox(request);
    }

private:
    std::function<void()> mend_;
};

// Runs the command under its guard with a user who mends the file at the
// first box and presses Retry; the command ran twice and its second run went
// through, after one error box of the number that names the file once. The
// box's text, for what else it must say.
std::string ExpectRetryAfterMending(const std::function<void()>& command, const std::function<void()>& mend,
                                    int number, const std::string& file) {
    MendingUser user(mend);
    test::UseHost use(user);
    user.answerMessage(MsgResult::Retry);
    int runs = 0;
    bool finished = false;
    GuardCommand([&] {
        ++runs;
        command();
        finished = true;
    });
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(finished);
    if (user.messages.size() != 1u) {
        ADD_FAILURE() << user.messages.size() << " boxes";
        return "";
    }
    const MessageBoxRequest& box = user.messages[0];
    EXPECT_EQ(box.buttons, MsgButtons::AbortRetryIgnore) << box.text;
    EXPECT_EQ(box.title, "System file error number " + std::to_string(number) + "!");
    EXPECT_TRUE(test::SaysOnce(box.text, file));
    return box.text;
}

// A plain file where the folder should be; the mend puts a folder there.
std::function<void()> FolderInPlaceOfFile(const std::string& path) {
    return [path] {
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
    };
}

// A folder where the file should be; the mend puts the file there.
std::function<void()> FileInPlaceOfFolder(const std::string& path, const std::string& text) {
    return [path, text] {
        std::filesystem::remove_all(path);
        test::WriteWholeFile(path, text);
    };
}

TEST(FileErrorBoxes, ASaveIntoAFolderThatCannotTakeItIsRetriedOnceTheFolderIsThere) {
    test::TempFolder temp;
    const std::string folder = temp / "runs";
    test::WriteWholeFile(folder, "a file, not a folder");
    const std::string file = folder + "/baseml.ctl";
    const std::string box = ExpectRetryAfterMending([&] { WriteFileContent(file, "seqfile = a.phy\n"); },
                                                    FolderInPlaceOfFile(folder), errnum::PathNotFound, file);
    EXPECT_TRUE(test::SaysOnce(box, StandardErrorText(errnum::PathNotFound)));
    EXPECT_EQ(GetFileText(file), "seqfile = a.phy\n");
}

TEST(FileErrorBoxes, ASequenceFileThatCannotBeReadIsReadAgainOnRetry) {
    test::TempFolder temp;
    const std::string file = temp / "seqs.fas";
    std::filesystem::create_directory(file);
    std::vector<std::string> seqs, names;
    std::int32_t count = 0, length = 0;
    const std::string box = ExpectRetryAfterMending(
        [&] {
            seqio::ReadSeqFile(file, static_cast<std::int16_t>(seqio::InFmt::FASTA), seqs, names, count, length,
                               host().progress());
        },
        FileInPlaceOfFolder(file, ">a\nACGT\n>b\nACGA\n"), errnum::PathFileAccessError, file);
    EXPECT_TRUE(test::SaysOnce(box, StandardErrorText(errnum::PathFileAccessError)));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

TEST(FileErrorBoxes, AMissingSequenceFileIsReadOnceItIsThere) {
    test::TempFolder temp;
    const std::string file = temp / "seqs.nbrf";
    seqio::SeqRecords read;
    ExpectRetryAfterMending([&] { read = seqio::ReadNBRF(file); },
                            [&] { test::WriteWholeFile(file, ">P1;CCHU\ncytochrome c - human\nGDVEK GKKIF*\n"); },
                            errnum::FileNotFound, file);
    EXPECT_EQ(read.sSeq, (std::vector<std::string>{"GDVEKGKKIF"}));
}

TEST(FileErrorBoxes, AFolderPickedAsAProteomeKeepsThePlatformErrorSaidOnce) {
    test::TempFolder temp;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> letter(0, 19);
    const auto proteome = [&] {
        std::string text;
        for (int p = 0; p < 5; ++p) {
            text += ">p" + std::to_string(p) + "\n";
            for (int k = 0; k < 60; ++k) text += "ARNDCQEGHILKMFPSTWYV"[letter(rng)];
            text += "\n";
        }
        return text;
    };
    test::WriteWholeFile(temp / "a.faa", proteome());
    const std::string picked = temp / "b.faa";
    std::filesystem::create_directory(picked);
    numeric::DistMatrix d;
    const std::string box = ExpectRetryAfterMending([&] { d = distance::CVTreeDist({temp / "a.faa", picked}); },
                                                    FileInPlaceOfFolder(picked, proteome()),
                                                    errnum::PathFileAccessError, picked);
    EXPECT_TRUE(test::SaysOnce(box, StandardErrorText(errnum::PathFileAccessError)));
    EXPECT_EQ(d.names(), (std::vector<std::string>{"a", "b"}));
}

TEST(FileErrorBoxes, SavingTheDisplayIntoAFolderThatCannotTakeItIsWrittenOnRetry) {
    test::EnsureQApplication();
    test::TempFolder temp;
    const std::string folder = temp / "reports";
    test::WriteWholeFile(folder, "a file, not a folder");
    const std::string file = folder + "/display.txt";
    MendingUser user(FolderInPlaceOfFile(folder));
    test::UseHost use(user);
    frmStart window;
    window.RichTextBox1()->setPlainText("Procrustes distances");
    user.answerFile(file);
    user.answerMessage(MsgResult::Retry);
    user.answerMessage(MsgResult::OK);
    window.runCommand("FileSaveBuffer");
    ASSERT_EQ(user.messages.size(), 2u);
    const MessageBoxRequest& box = user.messages[0];
    EXPECT_EQ(box.buttons, MsgButtons::AbortRetryIgnore) << box.text;
    EXPECT_EQ(box.title, "System file error number " + std::to_string(errnum::PathNotFound) + "!");
    EXPECT_TRUE(test::SaysOnce(box.text, file));
    EXPECT_TRUE(test::SaysOnce(box.text, StandardErrorText(errnum::PathNotFound)));
    EXPECT_EQ(user.messages[1].text, "Buffer has been saved to " + file + " in text format.");
    EXPECT_EQ(GetFileText(file), "Procrustes distances\r\n");
}

// The roads below run whole menu commands on the main window: the step that
// failed runs again on Retry, without asking for the file anew.
class MenuFileErrors : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }

    // The one error box of the number, naming the file once; then the rest.
    void ExpectRetriedOnce(const MendingUser& user, int number, const std::string& file) {
        ASSERT_GE(user.messages.size(), 1u);
        const MessageBoxRequest& box = user.messages[0];
        EXPECT_EQ(box.buttons, MsgButtons::AbortRetryIgnore) << box.text;
        EXPECT_EQ(box.title, "System file error number " + std::to_string(number) + "!");
        EXPECT_TRUE(test::SaysOnce(box.text, file));
        EXPECT_TRUE(test::SaysOnce(box.text, StandardErrorText(number)));
    }

    test::TempFolder temp;
};

TEST_F(MenuFileErrors, AlignColumnsReadsItsTableAgainOnRetry) {
    const std::string first = temp / "first.txt", second = temp / "second.txt";
    std::filesystem::create_directory(first);
    test::WriteWholeFile(second, "g1\t0.5\ng2\t0.7\n");
    MendingUser user(FileInPlaceOfFolder(first, "g1\t120\ng2\t340\n"));
    test::UseHost use(user);
    frmStart window;
    user.answerMessage(MsgResult::Retry);
    test::WhenShown<frmAlignArray>([&](frmAlignArray& w) {
        test::Control<QLineEdit>(w, "txtFile1")->setText(QString::fromStdString(first));
        test::Control<QLineEdit>(w, "txtFile2")->setText(QString::fromStdString(second));
        test::Click(w, "cmdRun");
    });
    window.runCommand("ToolAlignCol");
    ASSERT_EQ(user.messages.size(), 1u);
    ExpectRetriedOnce(user, errnum::PathFileAccessError, first);
    const std::string shown = window.RichTextBox1()->toPlainText().toStdString();
    EXPECT_NE(shown.find("g1\t120\tg1\t0.5"), std::string::npos) << shown;
}

TEST_F(MenuFileErrors, EvaluateAlignmentReadsItsTreeAgainOnRetry) {
    const std::string tree = temp / "four.nwk";
    std::filesystem::create_directory(tree);
    MendingUser user(FileInPlaceOfFolder(tree, "((a:0.1,b:0.1):0.1,c:0.1,d:0.2);\n"));
    test::UseHost use(user);
    frmStart window;
    sequence::tSeq() = test::MakeBuffer({"a", "b", "c", "d"}, {"ACGTACGTACGTAC", "ACGTACGTACGTAA", "ACGTTCGTACGAAC",
                                                               "ACCTTCGTACGAAG"});
    user.answerFile(tree);
    user.answerMessage(MsgResult::Retry);
    window.runCommand("AlignEval");
    sequence::tSeq() = sequence::SeqBuffer{};
    ASSERT_EQ(user.messages.size(), 1u);
    ExpectRetriedOnce(user, errnum::PathFileAccessError, tree);
    const std::string shown = window.RichTextBox1()->toPlainText().toStdString();
    EXPECT_NE(shown.find("lnL:"), std::string::npos) << shown;
}

}  // namespace
}  // namespace korvi::app
