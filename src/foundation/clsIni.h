#pragma once
// The settings record KORVI.INI: default folders, recent-file list, display
// limits, last format choices and the remembered FTP login. One instance,
// created at the first use of any setting through oIni().

#include <cstdint>
#include <string>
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
};

class clsIni {
public:
    // Reads (or creates) the record at `path`, checks it and writes it back.
    // `homeFolder` stands in for missing folders.
    clsIni(std::string path, std::string homeFolder);
    // Writes the record; a failure is ignored.
    ~clsIni();

    std::uint8_t MaxRecent() const { return maxRecent_; }
    void setMaxRecent(std::uint8_t v) { maxRecent_ = v; }
    std::int32_t MaxSeqDisplay() const { return maxSeqDisplay_; }
    void setMaxSeqDisplay(std::int32_t v) { maxSeqDisplay_ = v; }
    std::int32_t MaxSeqLenDisplay() const { return maxSeqLenDisplay_; }
    void setMaxSeqLenDisplay(std::int32_t v) { maxSeqLenDisplay_ = v; }
    std::uint8_t LastInFormat() const { return lastInFormat_; }
    void setLastInFormat(std::uint8_t v) { lastInFormat_ = v; }
    std::uint8_t LastOutFormat() const { return lastOutFormat_; }
    void setLastOutFormat(std::uint8_t v) { lastOutFormat_ = v; }
    const std::string& DefaultOpenDir() const { return defaultOpenDir_; }
    void setDefaultOpenDir(std::string v) { defaultOpenDir_ = std::move(v); }
    const std::string& DefaultSaveDir() const { return defaultSaveDir_; }
    void setDefaultSaveDir(std::string v) { defaultSaveDir_ = std::move(v); }

    std::string FTPLogin() const;
    void StoreFTPLogin(const std::string& login);

    // Entry accessors; an index outside the list raises error 9.
    const std::string& RecentFile(std::uint8_t index) const;
    std::uint8_t RecentFormat(std::uint8_t index) const;
    const std::string& RecentSeqType(std::uint8_t index) const;
    int RecentCount() const { return recentCount_; }

    void RefreshRecentMenu(RecentMenu& menu) const;
    void AddRecentFile(RecentMenu& menu, const std::string& path, std::uint8_t format, const std::string& seqType);
    bool SetRecentSeqType(const std::string& path, const std::string& seqType);

    // Writes the record; a failure raises the file error to the caller.
    void WriteIni();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string homeFolder_;
    std::string defaultSaveDir_;
    std::string defaultOpenDir_;
    std::uint8_t maxRecent_ = 4;
    std::int32_t recentCount_ = 0;
    std::int32_t maxSeqDisplay_ = 500;
    std::int32_t maxSeqLenDisplay_ = 3000;
    std::uint8_t lastInFormat_ = 0;
    std::uint8_t lastOutFormat_ = 0;
    std::string ftpLogin_;
    std::string reserved_;
    std::vector<RecentEntry> recent_;
    bool recentDimensioned_ = false;
};

// The program's settings, created at first use from
// $XDG_CONFIG_HOME/korvi/KORVI.INI (default ~/.config/korvi/KORVI.INI).
clsIni& oIni();

}  // namespace korvi
