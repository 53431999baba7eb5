/*
 * Puts settings bytes on disk with small layout builders, creates a clsIni object over them,
 * changes it through its setters and reads the file back as raw bytes or through IniRecord. The
 * object writes when it is created, on Save or WriteIni, and again when it is destroyed, so inner
 * blocks and reset calls decide what the file holds when it is read. The fixture gives each test a
 * fresh folder with a home folder and no settings file. The last two tests use the shared object
 * behind oIni and CloseIni, steered by environment variables.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/HostRequests.h"
#include "foundation/clsIni.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
namespace fs = std::filesystem;

namespace {

// The file layout written out by hand, independently of the writer.
std::string U8(int v) { return std::string(1, static_cast<char>(v)); }
// Four bytes, lowest first: 500 is 0x1F4 and gives F4 01 00 00. Going through the unsigned type
// keeps the bits of a negative value, so -5 gives FB FF FF FF.
std::string I32(std::int32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}
std::string U16(int v) { return U8(v & 0xFF) + U8((v >> 8) & 0xFF); }
// A text is its length in two bytes, lowest first, then its characters with no end mark: "AA" is
// 02 00 41 41. Texts must stay within 65535 characters for the length to hold.
std::string T(const std::string& s) { return U16(static_cast<int>(s.size())) + s; }

// Fields 1 to 10 of a record.
std::string Head(const std::string& saveDir, const std::string& openDir, int maxRecent, std::int32_t count,
                 const std::string& login = "") {
    // Apart from the characters of its texts the head takes 23 bytes: 2 + 2 + 1 + 4 + 4 + 4 + 1 +
    // 1 + 2 + 2. The recent count is independent of the list that follows, and some tests make the
    // two disagree.
    return T(saveDir) + T(openDir) + U8(maxRecent) + I32(count) + I32(500) + I32(3000) + U8(0) + U8(0) + T(login) +
           T("");
}

// The list opens with the number of dimensions, the entry count and the lower bound, ten bytes in
// all. A record without a list ends in U16(0) instead, which means no dimensions.
std::string List(const std::vector<RecentEntry>& entries) {
    std::string s = U16(1) + I32(static_cast<std::int32_t>(entries.size())) + I32(0);
    for (const auto& e : entries) s += T(e.path) + U8(e.format) + T(e.seqType);
    return s;
}

// Whether a file the writing made beside the record is still there.
bool TemporaryLeftIn(const std::string& folder) {
    // The iterator leaves out the . and .. entries itself, so a leading dot comes from a real
    // entry. Subfolders are not searched.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().front() == '.') return true;
    return false;
}

// Stands in for the menu with a list that starts with one hidden item and grows one item at a
// time. Both kinds of change are counted, so a test can show that the menu was left alone.
class FakeMenu : public RecentMenu {
public:
    struct Item {
        std::string caption;
        bool visible = true;
        bool enabled = true;
    };
    std::vector<Item> items{Item{"", false, true}};
    int calls = 0;

    int itemCount() const override { return static_cast<int>(items.size()); }
    void loadItem(int index) override {
        ++calls;
        // A new item must go right behind the last one. It starts as a copy of that one, caption
        // and visibility included, until setItem is called for it.
        ASSERT_EQ(index, itemCount());
        items.push_back(items.back());
    }
    void setItem(int index, const std::string& caption, bool visible, bool enabled) override {
        ++calls;
        // at() throws for an index that was not loaded first.
        items.at(index) = {caption, visible, enabled};
    }
};

class SettingsRecord : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(home_); }

    // An existing data file of the test folder.
    std::string DataFile(const std::string& name) {
        const std::string path = dir_ + "/" + name;
        test::WriteWholeFile(path, "data");
        return path;
    }

    // temp_ comes first because the paths below are built from it, and members are initialised in
    // the order of their declaration.
    test::TempFolder temp_;
    const std::string dir_ = temp_.path();
    const std::string home_ = temp_ / "home";
    const std::string ini_ = temp_ / "KORVI.INI";
};


TEST_F(SettingsRecord, FirstRunWritesTheDefaults) {
    { clsIni ini(ini_, home_); }
    const std::string bytes = test::ReadWholeFile(ini_);
    // 23 bytes of head, the home folder twice, and 2 bytes for the absent list.
    EXPECT_EQ(bytes.size(), 2 * home_.size() + 25);
    EXPECT_EQ(bytes, Head(home_, home_, 4, 0) + U16(0));
    // It may hold a login: only its owner reads it.
    EXPECT_EQ(fs::status(ini_).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    clsIni again(ini_, home_);
    EXPECT_EQ(again.DefaultOpenDir(), home_);
    EXPECT_EQ(again.DefaultSaveDir(), home_);
    EXPECT_EQ(again.MaxRecent(), 4);
    EXPECT_EQ(again.MaxSeqDisplay(), 500);
    EXPECT_EQ(again.MaxSeqLenDisplay(), 3000);
    EXPECT_EQ(again.RecentCount(), 0);
    EXPECT_EQ(again.FTPLogin(), "");
}

TEST_F(SettingsRecord, AStoredRecordRoundTripsByteForByte) {
    const std::string a = DataFile("a.fas"), b = DataFile("b.txt");
    // The numbers differ from the defaults (7 for 4, 250 for 500, 1234 for 3000), so a field that
    // fell back would show. Behind the bar of the login each plain character takes two stored
    // bytes: the four there read as "ab". Both listed files exist, since a vanished one would be
    // dropped and change the bytes.
    const std::string bytes = T(dir_) + T(home_) + U8(7) + I32(2) + I32(250) + I32(1234) + U8(3) + U8(9) +
                              T("ftp.example.org|\"`\"a") + T("kept as read") +
                              List({{a, 3, "NonProtein"}, {b, 17, "AA"}});
    test::WriteWholeFile(ini_, bytes);
    {
        clsIni ini(ini_, home_);
        EXPECT_EQ(ini.DefaultSaveDir(), dir_);
        EXPECT_EQ(ini.DefaultOpenDir(), home_);
        EXPECT_EQ(ini.MaxRecent(), 7);
        EXPECT_EQ(ini.MaxSeqDisplay(), 250);
        EXPECT_EQ(ini.MaxSeqLenDisplay(), 1234);
        EXPECT_EQ(ini.LastInFormat(), 3);
        EXPECT_EQ(ini.LastOutFormat(), 9);
        EXPECT_EQ(ini.FTPLogin(), "ftp.example.org|ab");
        ASSERT_EQ(ini.RecentCount(), 2);
        EXPECT_EQ(ini.RecentFile(1), b);
        EXPECT_EQ(ini.RecentFormat(1), 17);
        EXPECT_EQ(ini.RecentSeqType(0), "NonProtein");
        EXPECT_EQ(test::ReadWholeFile(ini_), bytes);  // rewritten at creation
    }
    EXPECT_EQ(test::ReadWholeFile(ini_), bytes);  // and at the end
}

TEST_F(SettingsRecord, DuplicatesAndVanishedOrRelativePathsAreDroppedAtStart) {
    const std::string a = DataFile("a"), b = DataFile("b"), c = DataFile("c");
    // The count of 5 covers the entries up to b. The relative path, the second a and the vanished
    // file go, and b moves up to index 1. The first of two equal paths wins, so a keeps format 1
    // and not 3. c lies at index 5, outside the count, and is not taken in although its file
    // exists.
    const std::vector<RecentEntry> stored = {{a, 1, "AA"},           {"relative/b", 2, "AA"}, {a, 3, "Binary"},
                                             {dir_ + "/gone", 4, ""}, {b, 5, "NonProtein"},  {c, 6, "stale"}};
    test::WriteWholeFile(ini_, Head(home_, home_, 9, 5) + List(stored));
    clsIni ini(ini_, home_);
    ASSERT_EQ(ini.RecentCount(), 2);
    EXPECT_EQ(ini.RecentFile(0), a);
    EXPECT_EQ(ini.RecentFormat(0), 1);
    EXPECT_EQ(ini.RecentFile(1), b);
    EXPECT_EQ(ini.RecentFormat(1), 5);
    // The list keeps its length; the entries past the count are stale.
    EXPECT_EQ(ini.record().recent.size(), 6u);
    // The accessor is bound by the length of the list, not by the count: index 5 can be read while
    // RecentCount() is 2.
    EXPECT_EQ(ini.RecentFile(5), c);
}

TEST_F(SettingsRecord, MissingFoldersFallBackToTheHomeFolder) {
    test::WriteWholeFile(ini_, Head(dir_ + "/no-such", dir_, 4, 0) + U16(0));
    clsIni ini(ini_, home_);
    EXPECT_EQ(ini.DefaultSaveDir(), home_);
    EXPECT_EQ(ini.DefaultOpenDir(), dir_);
}

TEST_F(SettingsRecord, TheFileEndsWhereTheRecordEnds) {
    const std::string a = DataFile("a");
    const std::vector<std::pair<const char*, std::string>> cases = {
        // The vanished entry leaves the count, not the list: the record is as
        // long as before until a shorter folder text makes it shorter.
        {"a longer record before", Head(home_, home_, 4, 2) + List({{a, 1, "AA"}, {dir_ + "/gone", 2, "AA"}})},
        {"bytes after a whole record", Head(home_, home_, 4, 1) + List({{a, 1, "AA"}}) + "left over"},
        {"a damaged record", Head(home_, home_, 4, 1) + U16(1) + I32(1) + I32(0) + T(a) + U8(1) + U16(900) + "x"},
    };
    for (const auto& [name, old] : cases) {
        SCOPED_TRACE(name);
        test::WriteWholeFile(ini_, old);
        {
            clsIni ini(ini_, home_);
            // Shorter than the home folder it replaces, so a write that did not cut the file could
            // leave old bytes behind the record.
            ini.setDefaultSaveDir("/");
            ini.WriteIni();
        }
        IniRecord record;
        const std::string now = test::ReadWholeFile(ini_);
        EXPECT_TRUE(record.Parse(now));
        EXPECT_EQ(record.defaultSaveDir, "/");
        EXPECT_EQ(now, record.Bytes());
    }
}

TEST_F(SettingsRecord, ALinkedFileIsWrittenAndTheLinkStays) {
    fs::create_directories(dir_ + "/dotfiles");
    const std::string kept = dir_ + "/dotfiles/KORVI.INI";
    // One target is absolute, the other relative to the folder of the link. Putting a new file in
    // place of the link would leave the kept file at its old limit of 4.
    for (const std::string& target : {kept, std::string("dotfiles/KORVI.INI")}) {
        SCOPED_TRACE(target);
        // Removes the link of the round before, not its target. In the first round nothing is
        // there, which is no error.
        fs::remove(ini_);
        test::WriteWholeFile(kept, Head(home_, home_, 4, 0) + U16(0));
        fs::create_symlink(target, ini_);
        {
            clsIni ini(ini_, home_);
            ini.setMaxRecent(7);
        }
        EXPECT_TRUE(fs::is_symlink(ini_));
        EXPECT_EQ(fs::read_symlink(ini_), target);
        IniRecord record;
        EXPECT_TRUE(record.Parse(test::ReadWholeFile(kept)));
        EXPECT_EQ(record.maxRecent, 7);
    }
}

// Copy B is open before copy A changes the settings and exits; B exits later.
TEST_F(SettingsRecord, ACopyWritesOnlyWhatItChangedOverTheFileAsItIsNow) {
    const std::string a = DataFile("a"), b = DataFile("b");
    const std::string longFolder = dir_ + "/a-much-longer-folder-name";
    fs::create_directories(longFolder);
    test::WriteWholeFile(ini_, Head(home_, home_, 4, 1) + List({{a, 1, "AA"}}));
    // Held by pointer so that the test picks the moment of its last write. It has read the folder
    // and display values as they were before copy A changed them.
    auto copyB = std::make_unique<clsIni>(ini_, home_);
    {
        clsIni copyA(ini_, home_);
        copyA.setDefaultSaveDir(longFolder);
        copyA.setMaxSeqDisplay(77);
    }
    copyB->setMaxRecent(9);
    FakeMenu menu;
    // B's own changes are the limit of 9 and the list b, a. The save folder and the 77 must come
    // from the file that A left.
    copyB->AddRecentFile(menu, b, 2, "NonProtein");
    copyB->WriteIni();
    // B now holds what A wrote, and later writes keep it.
    EXPECT_EQ(copyB->DefaultSaveDir(), longFolder);
    EXPECT_EQ(copyB->MaxSeqDisplay(), 77);
    copyB.reset();

    const std::string now = test::ReadWholeFile(ini_);
    IniRecord record;
    EXPECT_TRUE(record.Parse(now));
    EXPECT_EQ(now, record.Bytes());
    EXPECT_EQ(record.defaultSaveDir, longFolder);
    EXPECT_EQ(record.defaultOpenDir, home_);
    EXPECT_EQ(record.maxSeqDisplay, 77);
    EXPECT_EQ(record.maxRecent, 9);
    ASSERT_EQ(record.recentCount, 2);
    EXPECT_EQ(record.recent[0].path, b);
    EXPECT_EQ(record.recent[1].path, a);
}

// A fault planned for the user's file is not spent on the settings, which
// may be written first on the way to that file.
TEST_F(SettingsRecord, AFaultPlannedForTheUsersFileLeavesTheSettingsAlone) {
    // This fault names no path, while the planned ones in the next test carry ini_. Declared
    // before the object, it is still in force when the object ends.
    PlannedFileFault full({FileStep::Write, ENOSPC, 0});
    clsIni ini(ini_, home_);
    ini.setMaxRecent(6);
    EXPECT_TRUE(ini.Save());
}

// Settings that cannot be kept are said once, naming the file, and the
// program goes on with them for the session. The read-only folder and the
// full disk are planned faults: a test may run as root, whom no folder
// refuses.
TEST_F(SettingsRecord, SettingsThatCannotBeKeptAreSaidOnceNamingTheFile) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::optional<FileFault> fault;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"a folder in the file's place", [&] { fs::create_directories(ini_); }, std::nullopt,
         "a folder stands in its place"},
        {"a read-only folder", [] {}, FileFault{FileStep::Create, EACCES, 0, ini_}, "Permission denied"},
        {"a read-only disk", [] {}, FileFault{FileStep::Create, EROFS, 0, ini_}, "Permission denied"},
        {"a full disk", [] {}, FileFault{FileStep::Write, ENOSPC, 3, ini_}, "Disk full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a folder at this path, which would block the cases after it.
        fs::remove_all(ini_);
        c.prepare();
        test::ScriptedHost ui;
        test::UseHost use(ui);
        // One answer is enough, although writing is asked for at creation, by Save and by
        // WriteIni.
        ui.answerMessage(MsgResult::OK);
        {
            std::optional<PlannedFileFault> fault;
            // The fault must be planned before the object is created, since creation already
            // writes. Declared first, it also outlasts the object.
            if (c.fault) fault.emplace(*c.fault);
            clsIni ini(ini_, home_);
            ini.setMaxRecent(8);
            EXPECT_FALSE(ini.Save());
            EXPECT_EQ(ini.MaxRecent(), 8);  // kept for the session
            // Save tells of the failure by its result, WriteIni by raising, even when the message
            // has already been shown.
            EXPECT_TRUE_ERROR(ini.WriteIni(), c.fault ? FileErrorNumber(c.fault->err, true)
                                                      : errnum::PathFileAccessError);
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "The settings file " + ini_ + " cannot be written (" + c.why +
                                           "). The settings of this session (default folders, recent files, last "
                                           "formats) will not be kept after the program ends.");
        EXPECT_FALSE(TemporaryLeftIn(dir_));
    }
}

TEST_F(SettingsRecord, AddRecentFileMovesKeepsAndDrops) {
    clsIni ini(ini_, home_);
    FakeMenu menu;
    // The paths are made up: adding does not ask whether the file exists, while loading at the
    // start drops vanished files.
    ini.AddRecentFile(menu, "/d/1", 1, "AA");
    ini.AddRecentFile(menu, "/d/2", 2, "AA");
    ini.AddRecentFile(menu, "/d/3", 3, "Binary");
    ASSERT_EQ(ini.RecentCount(), 3);
    EXPECT_EQ(ini.RecentFile(0), "/d/3");
    ASSERT_EQ(menu.items.size(), 3u);
    // Captions count from 1 and indexes from 0. The menu began with one item, so three entries
    // needed two more.
    EXPECT_EQ(menu.items[2].caption, "3. /d/1");
    EXPECT_TRUE(menu.items[2].visible);

    // The first path again: nothing changes, the menu is not touched.
    const int calls = menu.calls;
    ini.AddRecentFile(menu, "/d/3", 9, "NonProtein");
    EXPECT_EQ(menu.calls, calls);
    EXPECT_EQ(ini.RecentFormat(0), 3);

    // The third path moves to the top with its old format and type.
    ini.AddRecentFile(menu, "/d/1", 9, "NonProtein");
    EXPECT_EQ(ini.RecentFile(0), "/d/1");
    EXPECT_EQ(ini.RecentFormat(0), 1);
    EXPECT_EQ(ini.RecentSeqType(0), "AA");
    EXPECT_EQ(ini.RecentFile(1), "/d/3");
    EXPECT_EQ(ini.RecentFile(2), "/d/2");
    EXPECT_EQ(menu.items[0].caption, "1. /d/1");

    // A full list of four drops the oldest.
    ini.AddRecentFile(menu, "/d/4", 4, "AA");
    ini.AddRecentFile(menu, "/d/5", 5, "AA");
    // From 1, 3, 2 the list goes to 4, 1, 3, 2 and then to 5, 4, 1, 3, so /d/2 falls off the end.
    ASSERT_EQ(ini.RecentCount(), 4);
    EXPECT_EQ(ini.RecentFile(0), "/d/5");
    EXPECT_EQ(ini.RecentFile(3), "/d/3");
    EXPECT_EQ(menu.items.size(), 4u);

    EXPECT_TRUE(ini.SetRecentSeqType("/d/4", "Binary"));
    EXPECT_EQ(ini.RecentSeqType(1), "Binary");
    EXPECT_FALSE(ini.SetRecentSeqType("/d/2", "Binary"));  // dropped
}

TEST_F(SettingsRecord, ZeroMaxRecentKeepsOneEntryAndAnEmptyListHidesTheMenu) {
    clsIni ini(ini_, home_);
    FakeMenu menu;
    // Shown first, because the item starts hidden and the check after the refresh would otherwise
    // prove nothing.
    menu.items[0].visible = true;
    ini.RefreshRecentMenu(menu);
    EXPECT_FALSE(menu.items[0].visible);

    ini.setMaxRecent(0);
    ini.AddRecentFile(menu, "/d/1", 1, "AA");
    ini.AddRecentFile(menu, "/d/2", 1, "AA");
    // A limit of 0 still leaves room for one entry, and the newer path takes it.
    EXPECT_EQ(ini.RecentCount(), 1);
    EXPECT_EQ(ini.RecentFile(0), "/d/2");
}

TEST_F(SettingsRecord, AnIndexOutsideTheListRaisesSubscriptOutOfRange) {
    clsIni ini(ini_, home_);
    // The plus turns each lambda into a plain function pointer, which gives the three a common
    // type for the loop. The list is empty, so even index 0 is outside.
    for (const auto& access : {+[](clsIni& i) { (void)i.RecentFile(0); },
                               +[](clsIni& i) { (void)i.RecentFormat(0); },
                               +[](clsIni& i) { (void)i.RecentSeqType(0); }}) {
        EXPECT_TRUE_ERROR(access(ini), errnum::SubscriptOutOfRange);
    }
}

TEST_F(SettingsRecord, TheLoginIsKeptScrambledAndComesBackAsGiven) {
    clsIni ini(ini_, home_);
    EXPECT_EQ(ini.FTPLogin(), "");
    const std::vector<std::string> logins = {"ftp.example.org|anna|s3cr!t~", "h||", "h|with blank|tab\there\x01\xff"};
    for (const auto& login : logins) {
        ini.StoreFTPLogin(login);
        EXPECT_EQ(ini.FTPLogin(), login);
        const std::string& stored = ini.record().ftpLogin;
        // Only the first bar splits the login. The part up to it is stored as given, and each byte
        // after it, later bars included, takes two: "h||" is stored in 2 + 2 = 4 bytes.
        const std::size_t head = login.find('|') + 1;
        EXPECT_EQ(stored.substr(0, head), login.substr(0, head));
        EXPECT_EQ(stored.size(), head + 2 * (login.size() - head));
    }
    // Every scrambled pair keeps its second byte above 32 when it can.
    ini.StoreFTPLogin("h|!!!!");
    // The pairs start behind "h|", and four characters give eight bytes, so i takes 2, 4, 6 and 8.
    for (std::size_t i = 2; i < ini.record().ftpLogin.size(); i += 2) {
        EXPECT_EQ(ini.record().ftpLogin[i], '!');
        EXPECT_EQ(ini.record().ftpLogin[i + 1], '!');
    }
    EXPECT_TRUE_ERROR(ini.StoreFTPLogin("no bar"), errnum::InvalidCall);
}

TEST_F(SettingsRecord, AFailedWriteRaisesToTheCallerButNotAtCreation) {
    const std::string nowhere = dir_ + "/missing/KORVI.INI";
    clsIni ini(nowhere, home_);  // creation goes on without the file
    EXPECT_TRUE_ERROR(ini.WriteIni(), errnum::PathNotFound);
    EXPECT_FALSE(fs::exists(dir_ + "/missing"));
}

// Damaged records: reading never fails; what was read before the damage
// stays, the rest takes the defaults (folders fall back to the home folder),
// and the record is written back whole.
TEST_F(SettingsRecord, DamagedRecordsLoadWhatTheyCanAndAreRewritten) {
    const std::string a = DataFile("a");
    const std::string headOneEntry = Head(dir_, dir_, 6, 1);
    struct Case {
        const char* name;
        std::string bytes;
        std::string saveDir;
        int maxRecent;
        int count;
    };
    // Where reading stops decides what survives. A bad length in the second folder keeps the first
    // folder but leaves MaxRecent at 4, while a cut right after MaxRecent keeps the 6. The recent
    // count is held to the entries really read: two billion over one entry gives 1, and -5 gives
    // 0. An entry count of 3 with one whole entry keeps that entry, but a count of two billion
    // keeps none.
    const std::vector<Case> cases = {
        {"empty", "", home_, 4, 0},
        {"cut inside the first text", U16(40) + "/tm", home_, 4, 0},
        {"text length past the end", T(dir_) + U16(0xFFFF) + "xyz", dir_, 4, 0},
        {"cut after MaxRecent", T(dir_) + T(dir_) + U8(6), dir_, 6, 0},
        {"recent count of two billion", Head(dir_, dir_, 6, 2000000000) + List({{a, 1, "AA"}}), dir_, 6, 1},
        {"negative recent count", Head(dir_, dir_, 6, -5) + List({{a, 1, "AA"}}), dir_, 6, 0},
        {"two dimensions", headOneEntry + U16(2) + I32(1) + I32(0) + T(a) + U8(1) + T("AA"), dir_, 6, 0},
        {"entry count of two billion", headOneEntry + U16(1) + I32(2000000000) + I32(0) + T(a) + U8(1) + T("AA"),
         dir_, 6, 0},
        {"entry count cut short", headOneEntry + U16(1) + I32(3) + I32(0) + T(a) + U8(1) + T("AA") + T("/x"), dir_,
         6, 1},
        {"lower bound not 0", headOneEntry + U16(1) + I32(1) + I32(5) + T(a) + U8(1) + T("AA"), dir_, 6, 0},
        {"garbage", std::string("\xff\xff\x01\x02\x03garbage\x00\x00", 14), home_, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteWholeFile(ini_, c.bytes);
        {
            clsIni ini(ini_, home_);
            EXPECT_EQ(ini.DefaultSaveDir(), c.saveDir);
            EXPECT_EQ(ini.MaxRecent(), c.maxRecent);
            EXPECT_EQ(ini.RecentCount(), c.count);
            if (c.count > 0) {
                EXPECT_EQ(ini.RecentFile(0), a);
            }
            EXPECT_EQ(ini.MaxSeqDisplay(), 500);
        }
        IniRecord rewritten;
        EXPECT_TRUE(rewritten.Parse(test::ReadWholeFile(ini_)));
        EXPECT_EQ(rewritten.recentCount, c.count);
    }
}

namespace {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // Copied into a string before the change, since setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // An empty old_ means the variable was not set before, so it is removed rather than left as an
    // empty text.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(oIni, LivesInTheUsersConfigFolderAndIsWrittenAtItsEnd) {
    test::TempFolder home;
    const std::string config = home / "config";
    ScopedEnv xdg("XDG_CONFIG_HOME", config);
    ScopedEnv userHome("HOME", home.path());

    // Ends a shared object that an earlier test may have left, so that the next oIni() builds one
    // from the variables just set.
    CloseIni();
    // XDG_CONFIG_HOME decides where the file lives, and HOME gives the default folder. The config
    // folder did not exist yet, so it is made on the way.
    EXPECT_EQ(oIni().path(), config + "/korvi/KORVI.INI");
    EXPECT_EQ(oIni().DefaultOpenDir(), home.path());
    EXPECT_TRUE(fs::exists(oIni().path()));
    oIni().setMaxRecent(9);
    CloseIni();
    IniRecord record;
    EXPECT_TRUE(record.Parse(test::ReadWholeFile(config + "/korvi/KORVI.INI")));
    EXPECT_EQ(record.maxRecent, 9);
}

TEST(oIni, AnUnreachableConfigFolderIsSaidAtStartAndOnlyThen) {
    test::TempFolder home;
    const std::string config = home / "config";
    // With a plain file in this place no korvi folder can be made below it, not even by root.
    test::WriteWholeFile(config, "a file where the folder should be");
    ScopedEnv xdg("XDG_CONFIG_HOME", config);
    ScopedEnv userHome("HOME", home.path());
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::OK);

    CloseIni();
    oIni().setMaxRecent(9);
    EXPECT_FALSE(oIni().Save());
    CloseIni();
    // Save has failed and the object has been closed since the first message, yet no second one
    // was added.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("The settings file " + config + "/korvi/KORVI.INI cannot be written"),
              std::string::npos)
        << ui.messages[0].text;
}

}  // namespace
