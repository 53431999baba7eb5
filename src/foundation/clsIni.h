#pragma once
// The settings record KORVI.INI: default folders, recent-file list, display
// limits, last format choices and the remembered FTP login. One instance,
// created at the first use of any setting through oIni().

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvi {

// The main window's recent-file menu items, seen from plain code. Item 0
// always exists; further items are loaded on demand.
class RecentMenu {
public:
    virtual ~RecentMenu() = default;
    virtual int itemCount() const = 0;
    virtual void loadItem(int index) = 0;
    virtual void setItem(int index, const std::string& caption, bool visible, bool enabled) = 0;
};

struct RecentEntry {
    std::string path;
    std::uint8_t format = 0;  // input-format code of the sequence-format registry
    std::string seqType;      // "NonProtein", "AA", "Binary" or a genetic code's short name

    bool operator==(const RecentEntry&) const = default;
};

// The record as it is stored: its fields in file order. The file is these
// fields one after another, little-endian, texts as a 16-bit length and their
// bytes, the recent list as a dimension count (0 when never filled, else 1,
// the entry count and the lower bound 0) and then its entries.
struct IniRecord {
    std::string defaultSaveDir;
    std::string defaultOpenDir;
    std::uint8_t maxRecent = 4;
    std::int32_t recentCount = 0;  // valid entries at the front of `recent`
    std::int32_t maxSeqDisplay = 500;
    std::int32_t maxSeqLenDisplay = 3000;
    std::uint8_t lastInFormat = 0;
    std::uint8_t lastOutFormat = 0;
    std::string ftpLogin;  // scrambled
    std::string reserved;  // not used; kept as read
    std::vector<RecentEntry> recent;
    bool recentDimensioned = false;  // false: written as "never filled"

    // Reads the record from the first byte of `bytes`; anything after it is
    // ignored. Reading stops at the first field that is damaged or cut short:
    // the fields before it keep what was read, it and the ones after it keep
    // the values they had. The recent count is kept within the entries read.
    // Returns whether the whole record was read.
    bool Parse(std::string_view bytes);
    // The record in file layout.
    std::string Bytes() const;

    bool operator==(const IniRecord&) const = default;
};

// Several copies of the program may share one file: each writes back only
// the settings it changed, over the file as it finds it then.
class clsIni {
public:
    // Reads (or creates) the record at `path`, checks it and writes it back
    // (as Save does). `homeFolder` stands in for missing folders.
    clsIni(std::string path, std::string homeFolder);
    // Writes the record as Save does.
    ~clsIni();
    clsIni(const clsIni&) = delete;
    clsIni& operator=(const clsIni&) = delete;

    std::uint8_t MaxRecent() const { return rec_.maxRecent; }
    void setMaxRecent(std::uint8_t v) { rec_.maxRecent = v; }
    std::int32_t MaxSeqDisplay() const { return rec_.maxSeqDisplay; }
    void setMaxSeqDisplay(std::int32_t v) { rec_.maxSeqDisplay = v; }
    std::int32_t MaxSeqLenDisplay() const { return rec_.maxSeqLenDisplay; }
    void setMaxSeqLenDisplay(std::int32_t v) { rec_.maxSeqLenDisplay = v; }
    std::uint8_t LastInFormat() const { return rec_.lastInFormat; }
    void setLastInFormat(std::uint8_t v) { rec_.lastInFormat = v; }
    std::uint8_t LastOutFormat() const { return rec_.lastOutFormat; }
    void setLastOutFormat(std::uint8_t v) { rec_.lastOutFormat = v; }
    const std::string& DefaultOpenDir() const { return rec_.defaultOpenDir; }
    void setDefaultOpenDir(std::string v) { rec_.defaultOpenDir = std::move(v); }
    const std::string& DefaultSaveDir() const { return rec_.defaultSaveDir; }
    void setDefaultSaveDir(std::string v) { rec_.defaultSaveDir = std::move(v); }

    // The login as server, "|", user, "|", password; empty when none is kept.
    std::string FTPLogin() const;
    // Keeps the login with user and password scrambled. A login without "|"
    // raises error 5.
    void StoreFTPLogin(const std::string& login);

    // Entry accessors; an index outside the list raises error 9.
    const std::string& RecentFile(std::uint8_t index) const;
    std::uint8_t RecentFormat(std::uint8_t index) const;
    const std::string& RecentSeqType(std::uint8_t index) const;
    int RecentCount() const { return rec_.recentCount; }

    void RefreshRecentMenu(RecentMenu& menu) const;
    void AddRecentFile(RecentMenu& menu, const std::string& path, std::uint8_t format, const std::string& seqType);
    void InsertRecentAtTop(const RecentEntry& entry);
    bool SetRecentSeqType(const std::string& path, const std::string& seqType);

    // Writes the settings changed since the file was last read or written
    // over a fresh reading of the file, under a lock that makes a second
    // copy wait, and then holds the record written (other copies' changes
    // included). A failure raises the file error, naming the file, to the
    // caller.
    void WriteIni();
    // WriteIni; when the file cannot be written, the user is told once in
    // the object's life (through the Host, naming the file) that the
    // settings will not be kept. Returns whether the record was written.
    bool Save() noexcept;
    // Reads the record from the file (see IniRecord::Parse); returns whether
    // the whole record was there.
    bool ReadIni();
    const std::string& path() const { return path_; }
    // True when there was no settings file to read: this copy made it.
    bool MadeThisSession() const { return madeThisSession_; }
    const IniRecord& record() const { return rec_; }

    // The stored form of a login: the server stays readable, every byte of
    // user and password becomes two.
    static std::string ScrambleLogin(const std::string& login);
    static std::string UnscrambleLogin(const std::string& stored);

private:
    void RemoveDuplicateRecents();
    void DropVanishedRecents();
    void CheckFolders();
    void TellSettingsNotKept(std::exception_ptr failure) noexcept;

    std::string path_;
    std::string homeFolder_;
    IniRecord rec_;
    // The record as this copy last read or wrote it: what rec_ holds beyond
    // it is what this copy changed.
    IniRecord lastStored_;
    bool toldNotKept_ = false;
    bool madeThisSession_ = false;
};

// The program's settings, created at first use from
// $XDG_CONFIG_HOME/korvi/KORVI.INI (default ~/.config/korvi/KORVI.INI). The
// session is the object's life: a user is told once that settings cannot be
// kept.
clsIni& oIni();
// Ends the settings object if it was created, writing the record; the next
// oIni() reads the file again.
void CloseIni();
// The user's home folder: $HOME, else the password database's entry.
std::string HomeFolder();

}  // namespace korvi
