// The FTP, retrieval and species look-up windows and the main window's two
// FTP commands, driven by clicks against servers on 127.0.0.1.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/commands/NetworkCommands.h"
#include "app/frmStart.h"
#include "foundation/FileUtil.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "seqio/formats/AbifBuilder.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "seqio/databases/EntrezQuery.h"
#include "seqio/databases/NetworkSettings.h"
#include "seqio/databases/ui/frmEUtilities.h"
#include "seqio/databases/ui/frmEntrez.h"
#include "seqio/databases/ui/frmFTP.h"
#include "sequence/SeqBuffer.h"
#include "support/LoopbackServers.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/FtpWindow.h"
#include "support/ui/WindowDriving.h"

namespace korvi::seqio {
namespace {

using namespace sequence;
using test::Click;
using test::Control;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Each test has settings, a served folder and the Host of its own.
class NetworkWindows : public ::testing::Test {
protected:
    // Points the settings folder at a temporary one, then closes the ini, so that settings opened
    // under the old folder are not used here. The sequence buffer and its undo copies are shared
    // by the whole process and are cleared for the same reason.
    NetworkWindows() {
        test::EnsureQApplication();
        // The value is copied into a string because setenv may invalidate the pointer that getenv
        // returned. An empty optional records that the variable was not set, which differs from
        // being set to nothing.
        oldConfig_ = std::getenv("XDG_CONFIG_HOME") ? std::optional<std::string>(std::getenv("XDG_CONFIG_HOME")) : std::nullopt;
        setenv("XDG_CONFIG_HOME", (config / "c").c_str(), 1);
        CloseIni();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        fs::create_directories(served / "genomes");
        test::WriteWholeFile(served / "a.fas", ">p\nCCCCGGGG\n>q\nCCCCAAAA\n");
        test::WriteWholeFile(served / "genomes/g.fas", ">g\nGGGG\n");
        // A name without an extension matches no file type, so the folder listings must leave it
        // out.
        test::WriteWholeFile(served / "notes", "no extension");
        // Copied before the timeout is changed, so the destructor can undo that and whatever
        // server addresses a test sets.
        settings_ = networkSettings();
        networkSettings().timeoutSeconds = 60;
    }
    // Undoes the constructor. The ini is closed while the variable still names the temporary
    // folder, and the members, that folder included, are destroyed after this body has run.
    ~NetworkWindows() override {
        networkSettings() = settings_;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        CloseIni();
        oldConfig_ ? setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    }

    // Logs in to `server` with what the boxes hold after setting the server.
    static void Login(frmFTP& w, const std::string& server) {
        // The user and password boxes are left alone, so this logs in with the defaults unless a
        // test filled them first.
        Control<QLineEdit>(w, "txtServer")->setText(QString::fromStdString(server));
        Click(w, "cmdLogin");
    }

    test::TempFolder config;
    test::TempFolder served;
    test::ScriptedHost ui;
    // Declared after `ui` so that it is destroyed before it.
    test::UseHost use{ui};

private:
    std::optional<std::string> oldConfig_;
    NetworkSettings settings_;
};

TEST_F(NetworkWindows, FTPOpenModeWalksFoldersAndHandsOverTheFile) {
    test::LoopbackFTP server(served.path());
    // The exchange carries the request in and the result out: it opens the window in its
    // file-choosing form and afterwards holds the local copy, its source and its format.
    FTPExchange exchange = FTPOpenExchange();
    test::WhenModal<frmFTP>([&](frmFTP& w) {
        EXPECT_EQ(w.windowTitle(), "Choose file on FTP server");
        EXPECT_EQ(Control<QLineEdit>(w, "txtServer")->text().toStdString(), "ftp.ncbi.nlm.nih.gov");
        EXPECT_EQ(Control<QLineEdit>(w, "txtUserID")->text(), "anonymous");
        EXPECT_EQ(Control<QLineEdit>(w, "txtPassword")->text().size(), 16);
        // The list is hidden before login and the server box after it, so visibility tells which
        // of the two states the window is in.
        EXPECT_FALSE(Control<QListWidget>(w, "lstDir")->isVisible());
        Login(w, server.server());
        EXPECT_FALSE(Control<QLineEdit>(w, "txtServer")->isVisible());
        EXPECT_TRUE(Control<QPushButton>(w, "cmdOpen")->isVisible());
        EXPECT_FALSE(Control<QPushButton>(w, "cmdSave")->isVisible());
        EXPECT_EQ(Control<QComboBox>(w, "cboFileType")->currentIndex(), 3);
        // Folders and the two dot entries are listed whatever the file type; the type filters
        // plain files alone.
        EXPECT_EQ(test::FtpItems(w), (Strings{"./", "../", "genomes/"}));  // nothing of the EMBL type here
        test::ChooseFtpFileType(w, 0);  // FASTA
        Strings shown = test::FtpItems(w);
        // The folder listing has no promised order. In byte order '.' comes before '/', which puts
        // "../" ahead of "./".
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (Strings{"../", "./", "a.fas", "genomes/"}));

        // The answer is queued before the click because the box opens, and is answered, inside it.
        ui.answerMessage(MsgResult::OK);
        test::ClickFtpItem(w, "../");
        EXPECT_EQ(ui.messages.back().text, "Already at your home directory.");
        ui.answerMessage(MsgResult::OK);
        test::ClickFtpItem(w, "./");
        EXPECT_EQ(ui.messages.back().text,
                  "./ means the current directory, which is what you are looking at. Hence no change.");
        test::ClickFtpItem(w, "genomes/");
        EXPECT_EQ(test::FtpItems(w), (Strings{"./", "../", "g.fas"}));
        test::ClickFtpItem(w, "../");
        // Back in the home folder the FASTA choice still holds, so the same four entries return.
        EXPECT_EQ(test::FtpItems(w).size(), 4u);

        // Clicking a file fetches it and shows its text; cmdOpen then closes the window with that
        // copy as the result.
        test::ClickFtpItem(w, "a.fas");
        EXPECT_TRUE(Control<QTextEdit>(w, "RichTextBox1")->toPlainText().startsWith(">p\nCCCCGGGG"));
        Click(w, "cmdOpen");
    });
    frmFTP::Show(exchange);
    // The two dot entries account for both boxes, so moving between folders and fetching raised
    // none.
    EXPECT_EQ(ui.messages.size(), 2u);
    ASSERT_FALSE(exchange.sFTPLocalFile.empty());
    EXPECT_EQ(test::ReadWholeFile(exchange.sFTPLocalFile), ">p\nCCCCGGGG\n>q\nCCCCAAAA\n");
    // The source names the server and the path from the home folder, not the local copy.
    EXPECT_EQ(exchange.sFTPSource, server.server() + ": ~/a.fas");
    EXPECT_EQ(exchange.sFTPRemoteFile, "a.fas");
    EXPECT_EQ(exchange.lFTPInFormat, 0);
    // The fetched file outlives the window, and its folder is removed here by whoever received the
    // exchange.
    RemoveFetchFolder(fs::path(exchange.sFTPLocalFile).parent_path().string());
    EXPECT_FALSE(fs::exists(exchange.sFTPLocalFile));
}

TEST_F(NetworkWindows, FTPLoginChecksAndRefusals) {
    test::LoopbackFTP server(served.path(), "alice", "s3cret");
    FTPExchange exchange = FTPOpenExchange();
    test::WhenModal<frmFTP>([&](frmFTP& w) {
        // Blanks count as no name at all, and the button is disabled until something changes.
        Control<QLineEdit>(w, "txtServer")->setText("  ");
        ui.answerMessage(MsgResult::OK);
        Click(w, "cmdLogin");
        EXPECT_EQ(ui.messages.back().text.rfind("You have to type in the name of the server computer", 0), 0u);
        EXPECT_FALSE(Control<QPushButton>(w, "cmdLogin")->isEnabled());

        Control<QLineEdit>(w, "txtUserID")->setText("alice");
        Control<QLineEdit>(w, "txtPassword")->setText("wrong");
        Control<QLineEdit>(w, "txtServer")->setText(QString::fromStdString(server.server()));
        ui.answerMessage(MsgResult::OK);
        // The button waits after a refusal; Enter in the password box logs in.
        QTest::keyClick(Control<QLineEdit>(w, "txtPassword"), Qt::Key_Return);
        EXPECT_NE(ui.messages.back().text.find("refused the login"), std::string::npos) << ui.messages.back().text;
        EXPECT_TRUE(Control<QLineEdit>(w, "txtServer")->isVisible());
        // A login refused by the server leaves the boxes in view and the button enabled, so the
        // next attempt can use a click.
        EXPECT_TRUE(Control<QPushButton>(w, "cmdLogin")->isEnabled());

        Control<QLineEdit>(w, "txtPassword")->setText("s3cret");
        Click(w, "cmdLogin");
        EXPECT_TRUE(Control<QListWidget>(w, "lstDir")->isVisible());
        ui.answerMessage(MsgResult::OK);
        // Logging in is not enough to open: without a clicked file the window says so and hands
        // nothing over.
        Click(w, "cmdOpen");  // nothing fetched yet
        EXPECT_EQ(ui.messages.back().text.rfind("Please click a file first", 0), 0u);
    });
    frmFTP::Show(exchange);
    EXPECT_TRUE(exchange.sFTPLocalFile.empty());
}

TEST_F(NetworkWindows, RememberKeepsTheLoginScrambled) {
    FTPExchange exchange = FTPOpenExchange();
    test::WhenModal<frmFTP>([&](frmFTP& w) {
        // The blanks around the server name are trimmed, but the one that ends the password is
        // kept, since it may be part of it.
        Control<QLineEdit>(w, "txtServer")->setText(" host.example ");
        Control<QLineEdit>(w, "txtUserID")->setText("bob");
        Control<QLineEdit>(w, "txtPassword")->setText("Pa55word ");
        Click(w, "cmdRemember");
    });
    frmFTP::Show(exchange);
    EXPECT_EQ(oIni().FTPLogin(), "host.example|bob|Pa55word ");
    // Writes the settings out so that the files on disk, and not just the values in memory, can be
    // searched.
    oIni().WriteIni();
    std::string settings;
    // Reads every file under the folder, so the test does not depend on the name or place of the
    // settings file.
    for (const auto& file : fs::recursive_directory_iterator(config.path()))
        if (file.is_regular_file()) settings += test::ReadWholeFile(file.path());
    // Finding the server name proves that the right file was read; without this check the missing
    // password would prove nothing.
    EXPECT_NE(settings.find("host.example|"), std::string::npos);
    EXPECT_EQ(settings.find("Pa55word"), std::string::npos);

    // A new window must turn the stored form back into the exact password, trailing blank
    // included.
    test::WhenModal<frmFTP>([&](frmFTP& w) {
        EXPECT_EQ(Control<QLineEdit>(w, "txtServer")->text(), "host.example");
        EXPECT_EQ(Control<QLineEdit>(w, "txtUserID")->text(), "bob");
        EXPECT_EQ(Control<QLineEdit>(w, "txtPassword")->text(), "Pa55word ");
    });
    frmFTP::Show(exchange);
}

// Fills the shared buffer with two RNA sequences. Aligned ones are both 8 long; the others are 8
// and 4, and lSeqLen is the longest in either case.
void FillBuffer(bool aligned) {
    SeqBuffer& b = tSeq();
    b.sSeqName = {"x", "y"};
    b.sSeq = aligned ? Strings{"ACGUACGU", "ACGAACGA"} : Strings{"ACGUACGU", "ACGA"};
    b.lNumSeq = 2;
    b.lSeqLen = 8;
    b.bAligned = aligned;
    b.bIsRNA = true;
    b.sSeqType = "NonProtein";
}

TEST_F(NetworkWindows, OpenCommandReadsTheFetchedFileIntoTheBuffer) {
    test::LoopbackFTP server(served.path());
    networkSettings().ftpServer = server.server();
    app::frmStart main;
    FillBuffer(true);
    // A copy, because tSeq() gives access to the shared buffer that the command is about to
    // change.
    const SeqBuffer before = tSeq();
    ui.answerMessage(MsgResult::No);  // add to the buffer
    test::WhenModal<frmFTP>([&](frmFTP& w) {
        Click(w, "cmdLogin");
        test::ChooseFtpFileType(w, 0);
        test::ClickFtpItem(w, "a.fas");
        // Registered before cmdOpen, since reading the fetched file raises this second window.
        test::WhenModal<frmGetSeqType>([](frmGetSeqType& t) { Click(t, "cmdDone"); });
        Click(w, "cmdOpen");
    });
    app::FileOpenUNIX_Click(main, true);
    // Two fetched sequences and two already held make four. The fetched ones go in front, so x
    // moves from index 0 to index 2.
    ASSERT_EQ(tSeq().lNumSeq, 4);
    EXPECT_EQ(tSeq().sSeq[0], "CCCCGGGG");
    EXPECT_EQ(tSeq().sSeqName[2], "x");
    // The panel and the current file name show where the file came from, not the path of the
    // temporary copy.
    EXPECT_EQ(main.panelText(1).toStdString(), server.server() + ": ~/a.fas");
    EXPECT_EQ(sSeqFile(), server.server() + ": ~/a.fas");

    // Closing the window keeps the buffer as it was.
    tSeq() = before;
    // Yes answers the question about the buffer and OK the notice of cancellation. Even after Yes
    // the old sequences must survive when no file is chosen.
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::OK);
    test::WhenModal<frmFTP>([](frmFTP&) {});
    app::FileOpenUNIX_Click(main, true);
    EXPECT_EQ(ui.messages.back().text, "Operation cancelled.");
    EXPECT_EQ(tSeq(), before);

    // With false as its second argument the command stops at a message, so no handler for the
    // window is registered.
    ui.answerMessage(MsgResult::OK);
    app::FileOpenUNIX_Click(main, false);
    EXPECT_EQ(ui.messages.back().text, "Your computer is not networked");
}

// A trace file is previewed through the trace reader and opens as one read
// named after the file on the server.
TEST_F(NetworkWindows, OpenCommandTakesATraceFile) {
    // A default Abif holds the five bases ACGTN, which are the five that the preview and the
    // buffer show below.
    test::WriteWholeFile(served / "read1.abi", test::Abif{}.bytes());
    test::LoopbackFTP server(served.path());
    networkSettings().ftpServer = server.server();
    app::frmStart main;
    // A temp folder of its own shows what the road leaves behind.
    test::TempFolder temp;
    // Copied for the same reason as in the fixture. The variable is changed after `temp` is
    // created, so the folder starts empty and anything left in it comes from the command.
    const char* oldTemp = std::getenv("TMPDIR");
    const std::optional<std::string> savedTemp = oldTemp ? std::optional<std::string>(oldTemp) : std::nullopt;
    setenv("TMPDIR", temp.path().c_str(), 1);
    ui.answerInput("2");  // the question on unresolved bases
    test::WhenModal<frmFTP>([&](frmFTP& w) {
        Click(w, "cmdLogin");
        test::ChooseFtpFileType(w, 21);
        test::ClickFtpItem(w, "read1.abi");
        const QString preview = Control<QTextEdit>(w, "RichTextBox1")->toPlainText();
        EXPECT_TRUE(preview.contains("Sequence length = 5\nACGTN")) << preview.toStdString();
        EXPECT_FALSE(preview.contains("qelftp"));
        Click(w, "cmdOpen");
    });
    app::FileOpenUNIX_Click(main, true);
    ASSERT_EQ(tSeq().lNumSeq, 1);
    EXPECT_EQ(tSeq().sSeqName[0], "read1");
    // T becomes U because the buffer holds RNA, and N becomes the mark for an unresolved base.
    EXPECT_EQ(tSeq().sSeq[0], "ACGU?");  // N is unresolved either way
    // The fetched copy and its folder are gone.
    EXPECT_TRUE(fs::is_empty(temp.path()));
    savedTemp ? setenv("TMPDIR", savedTemp->c_str(), 1) : unsetenv("TMPDIR");
}

TEST_F(NetworkWindows, SaveCommandUploadsTheBuffer) {
    test::LoopbackFTP server(served.path());
    networkSettings().ftpServer = server.server();
    app::frmStart main;
    // Unequal lengths, so that a format for aligned sequences has to be refused.
    FillBuffer(false);
    // The suggested name takes its stem from here and its extension from the chosen type:
    // primates.fas gives primates.PHY, then primates.MEG.
    sSeqFile() = "/data/primates.fas";
    test::WhenModal<frmFTP>([&](frmFTP& w) {
        Click(w, "cmdLogin");
        EXPECT_TRUE(Control<QPushButton>(w, "cmdSave")->isVisible());
        EXPECT_EQ(Control<QComboBox>(w, "cboFileType")->currentText(), "PHYLIP: *.PHY");
        EXPECT_EQ(Control<QLineEdit>(w, "txtFileName")->text(), "primates.PHY");
        test::ChooseFtpFileType(w, 0);  // MEGA
        EXPECT_EQ(Control<QLineEdit>(w, "txtFileName")->text(), "primates.MEG");
        ui.answerMessage(MsgResult::OK);
        // The check on alignment comes before the upload, and the button then stays disabled until
        // another type is chosen.
        Click(w, "cmdSave");
        EXPECT_EQ(ui.messages.back().text,
                  "MEGA format requires aligned sequences, but your sequences are not aligned. Operation aborted.");
        EXPECT_FALSE(Control<QPushButton>(w, "cmdSave")->isEnabled());
        // With the name cleared there is no stem to keep, so the next type change puts "*" in its
        // place.
        Control<QLineEdit>(w, "txtFileName")->clear();
        test::ChooseFtpFileType(w, 1);  // FASTA: another type may be saved
        EXPECT_EQ(Control<QLineEdit>(w, "txtFileName")->text(), "*.FAS");
        EXPECT_TRUE(Control<QPushButton>(w, "cmdSave")->isEnabled());
        // Typed after the type is chosen, because choosing a type rewrites this box.
        Control<QLineEdit>(w, "txtFileName")->setText("up.fas");
        // The upload goes to the folder on display, so entering genomes/ changes the target path.
        test::ClickFtpItem(w, "genomes/");
        ui.answerMessage(MsgResult::OK);
        Click(w, "cmdSave");
    });
    app::FileSaveUNIX_Click(main, true);
    EXPECT_EQ(ui.messages.back().text, "File has been saved to ~/genomes/up.fas on " + server.server());
    EXPECT_FALSE(fs::exists(served / "primates.MEG"));
    // The server's copy is what the FASTA writer writes, T for U, LF line ends.
    test::TempFolder local;
    // The writer's number for FASTA is 0, while the window lists FASTA at index 1: the two
    // numberings differ and must not be mixed.
    ASSERT_TRUE(WriteSeqFileByFormat(local / "w.fas", 0, {"ACGTACGT", "ACGA"}, {"x", "y"}, 2, true, "NonProtein", 8,
                                     false));
    // The local file may have CRLF line ends, and the comparison is made on LF alone.
    const std::string expected = ReplaceAll(test::ReadWholeFile(local / "w.fas"), "\r\n", "\n");
    EXPECT_EQ(test::ReadWholeFile(served / "genomes/up.fas"), expected);
    EXPECT_EQ(main.RichTextBox1()->toPlainText().toStdString(), expected);
}

TEST_F(NetworkWindows, EntrezWindowChoicesAndAddress) {
    test::TempFolder folder;
    test::LoopbackEUtilities server(folder / "log");
    networkSettings().eutilsBaseURL = server.base() + "/entrez/eutils/";
    test::WhenModal<frmEntrez>([&](frmEntrez& w) {
        EXPECT_EQ(w.windowTitle(), "Entrez options");
        auto* db = Control<QComboBox>(w, "cboDB");
        auto* doc = Control<QComboBox>(w, "cboDocType");
        EXPECT_EQ(db->currentText(), "nuccore");
        EXPECT_EQ(doc->currentText(), "GB");
        EXPECT_EQ(Control<QComboBox>(w, "cboQualifier")->currentText(), "[ACCN]");
        EXPECT_EQ(Control<QLineEdit>(w, "txtDispMax")->text(), "100");
        db->setCurrentIndex(1);
        // Setting the index from code does not make a QComboBox emit activated, which it keeps for
        // choices by the user, so the signal is emitted by hand.
        emit db->activated(1);
        // The document types follow the database: the second one leaves a single entry, and the
        // third starts with GenBank.
        EXPECT_EQ(doc->count(), 1);
        EXPECT_EQ(doc->currentText(), "FASTA");
        db->setCurrentIndex(2);
        emit db->activated(2);
        EXPECT_EQ(doc->itemText(0), "GenBank");
        // Goes back to the first database, since the address checked below needs nuccore and GB.
        db->setCurrentIndex(0);
        emit db->activated(0);

        auto* qualifier = Control<QComboBox>(w, "cboQualifier");
        qualifier->setCurrentIndex(12);
        emit qualifier->activated(12);
        // A qualifier has nothing to attach to while the term is empty. Choosing the same one
        // again after typing "Homo" gives "Homo[ORGN]".
        EXPECT_TRUE(Control<QPlainTextEdit>(w, "txtTerm")->toPlainText().isEmpty());
        Control<QPlainTextEdit>(w, "txtTerm")->setPlainText("Homo");
        emit qualifier->activated(12);
        EXPECT_EQ(Control<QPlainTextEdit>(w, "txtTerm")->toPlainText(), "Homo[ORGN]");

        Control<QPlainTextEdit>(w, "txtTerm")->setPlainText("220967873,194473641");
        // Forms the address from the boxes without contacting the server, as the empty request
        // list confirms.
        Click(w, "cmdFormURL");
        EXPECT_EQ(Control<QPlainTextEdit>(w, "txtURL")->toPlainText().toStdString(),
                  server.base() + "/entrez/eutils/efetch.fcgi?db=nuccore&id=220967873,194473641&rettype=GB");
        EXPECT_TRUE(server.requests().empty());
        EXPECT_TRUE(Control<QPushButton>(w, "cmdRetrieve")->isEnabled());
        Click(w, "optGeneral");
        Control<QPlainTextEdit>(w, "txtTerm")->setPlainText("ZFX");
        Click(w, "cmdRetrieve");
    });
    frmEntrez::Show();
    // Both requests come from the general search, because forming the address sent none.
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(EntrezRetrieved().bRetrieved);
}

TEST_F(NetworkWindows, EntrezQuitStopsASlowSearch) {
    test::TempFolder folder;
    test::LoopbackEUtilities server(folder / "log");
    networkSettings().eutilsBaseURL = server.base() + "/entrez/eutils/";
    networkSettings().timeoutSeconds = 30;
    // The result is shared by the whole process, and an earlier retrieval would otherwise leave
    // bRetrieved true.
    EntrezRetrieved() = {};
    test::WhenModal<frmEntrez>([&](frmEntrez& w) {
        Click(w, "optGeneral");
        Control<QPlainTextEdit>(w, "txtTerm")->setPlainText("slow");
        // The timer is started first because the click on cmdRetrieve does not return until the
        // search ends. Events must go on running during the search for Quit to be heard. With `w`
        // as context, the call is dropped if the window is destroyed.
        QTimer::singleShot(300, &w, [&w] { Click(w, "cmdQuit"); });
        Click(w, "cmdRetrieve");
    });
    const auto start = std::chrono::steady_clock::now();
    frmEntrez::Show();
    // Well before the server's answer, which takes a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(EntrezRetrieved().bRetrieved);
    // Quitting is no error, so no box may appear.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(NetworkWindows, SpeciesLookupWindowFillsTheTable) {
    test::TempFolder folder;
    test::LoopbackEUtilities server(folder / "log");
    networkSettings().eutilsBaseURL = server.base() + "/entrez/eutils/";
    // Three lines, with HS2 twice, in a file that uses the same CRLF separator that is passed to
    // the look-up.
    test::WriteWholeFile(folder / "acc.txt", "MM1\r\nHS2\r\nHS2\r\n");
    Strings names;
    std::int32_t unique = 0;
    const std::optional<bool> done =
        frmEUtilities::ACCN2SpName(folder / "acc.txt", names, "\r\n", unique, 10, "99999999");
    // An empty result and a false one are different outcomes, and the test accepts neither.
    ASSERT_TRUE(done.has_value() && *done);
    EXPECT_EQ(unique, 2);
    // One name for each distinct accession, in order of first appearance: MM1 comes first although
    // Homo sorts before Mus.
    EXPECT_EQ(names, (Strings{"Mus musculus", "Homo sapiens"}));
    // The look-up uses one shared window, which must be hidden again once the work is done.
    EXPECT_FALSE(frmEUtilities::instance().isVisible());
}

}  // namespace
}  // namespace korvi::seqio
