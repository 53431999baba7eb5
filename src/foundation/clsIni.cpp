#include "foundation/clsIni.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "foundation/RunError.h"

namespace korvi {

namespace fs = std::filesystem;

namespace {

// A record the program writes is far below both limits; they keep a damaged
// or foreign file from making the reader allocate without bound.
constexpr std::size_t kMaxRecordBytes = 64u << 20;
constexpr std::int32_t kMaxRecentEntries = 65535;
constexpr std::size_t kMaxTextBytes = 0xFFFF;

class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    bool u8(std::uint8_t& out) {
        if (left() < 1) return false;
        out = static_cast<std::uint8_t>(bytes_[pos_++]);
        return true;
    }
    bool u16(std::uint16_t& out) {
        std::uint32_t v;
        if (!little(2, v)) return false;
        out = static_cast<std::uint16_t>(v);
        return true;
    }
    bool i32(std::int32_t& out) {
        std::uint32_t v;
        if (!little(4, v)) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    bool text(std::string& out) {
        std::uint16_t length;
        const std::size_t start = pos_;
        if (!u16(length) || left() < length) {
            pos_ = start;
            return false;
        }
        out.assign(bytes_.substr(pos_, length));
        pos_ += length;
        return true;
    }

private:
    std::size_t left() const { return bytes_.size() - pos_; }
    bool little(int count, std::uint32_t& out) {
        if (left() < static_cast<std::size_t>(count)) return false;
        out = 0;
        for (int i = 0; i < count; ++i)
            out |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[pos_ + i])) << (8 * i);
        pos_ += count;
        return true;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

class ByteWriter {
public:
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) { little(v, 2); }
    void i32(std::int32_t v) { little(static_cast<std::uint32_t>(v), 4); }
    // A text longer than its 16-bit length can tell is cut to fit, so that
    // the file stays readable.
    void text(const std::string& s) {
        const std::size_t length = std::min(s.size(), kMaxTextBytes);
        u16(static_cast<std::uint16_t>(length));
        out_.append(s, 0, length);
    }
    std::string take() { return std::move(out_); }

private:
    void little(std::uint32_t v, int count) {
        for (int i = 0; i < count; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    std::string out_;
};

bool ReadEntry(ByteReader& in, RecentEntry& entry) {
    return in.text(entry.path) && in.u8(entry.format) && in.text(entry.seqType);
}

// Reads field 11. An entry list cut short keeps the entries read whole.
bool ReadRecentList(ByteReader& in, IniRecord& r) {
    std::uint16_t dimensions;
    if (!in.u16(dimensions)) return false;
    if (dimensions == 0) {
        r.recent.clear();
        r.recentDimensioned = false;
        return true;
    }
    std::int32_t count, lowerBound;
    if (dimensions != 1 || !in.i32(count) || !in.i32(lowerBound)) return false;
    if (count < 0 || count > kMaxRecentEntries || lowerBound != 0) return false;
    std::vector<RecentEntry> entries;
    RecentEntry entry;
    bool whole = true;
    while (static_cast<std::int32_t>(entries.size()) < count) {
        if (!ReadEntry(in, entry)) {
            whole = false;
            break;
        }
        entries.push_back(entry);
    }
    r.recent = std::move(entries);
    r.recentDimensioned = true;
    return whole;
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// Two copies of the program that write the settings at the same moment take
// turns: each reads the file afresh under the lock, so neither undoes the
// other's change. The lock is held on the file's folder, as the file itself
// is replaced by every write.
class FolderLock {
public:
    explicit FolderLock(const std::string& file)
        : fd_(::open(fs::path(file).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // A folder that cannot be locked (or opened) is still written: the
        // write reports what is wrong with it.
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// The fields `now` holds changed from `before`, put over `fresh`. The recent
// list, its count and its form are one setting.
void TakeChanges(IniRecord& fresh, const IniRecord& before, const IniRecord& now) {
    const auto take = [&](auto field) {
        if (now.*field != before.*field) fresh.*field = now.*field;
    };
    take(&IniRecord::defaultSaveDir);
    take(&IniRecord::defaultOpenDir);
    take(&IniRecord::maxRecent);
    take(&IniRecord::maxSeqDisplay);
    take(&IniRecord::maxSeqLenDisplay);
    take(&IniRecord::lastInFormat);
    take(&IniRecord::lastOutFormat);
    take(&IniRecord::ftpLogin);
    take(&IniRecord::reserved);
    if (now.recent != before.recent || now.recentCount != before.recentCount ||
        now.recentDimensioned != before.recentDimensioned) {
        fresh.recent = now.recent;
        fresh.recentCount = now.recentCount;
        fresh.recentDimensioned = now.recentDimensioned;
    }
}

// The file's bytes as far as a record can reach; "" when there is no file to
// read (none yet, or a folder in its place).
std::string RecordBytes(const std::string& path) {
    return IsFile(path) ? GetFileTextPart(path, 1, static_cast<long>(kMaxRecordBytes)) : "";
}

}  // namespace

bool IniRecord::Parse(std::string_view bytes) {
    ByteReader in(bytes);
    const bool whole = in.text(defaultSaveDir) && in.text(defaultOpenDir) && in.u8(maxRecent) &&
                       in.i32(recentCount) && in.i32(maxSeqDisplay) && in.i32(maxSeqLenDisplay) &&
                       in.u8(lastInFormat) && in.u8(lastOutFormat) && in.text(ftpLogin) && in.text(reserved) &&
                       ReadRecentList(in, *this);
    recentCount = std::clamp<std::int32_t>(recentCount, 0, static_cast<std::int32_t>(recent.size()));
    return whole;
}

std::string IniRecord::Bytes() const {
    ByteWriter out;
    out.text(defaultSaveDir);
    out.text(defaultOpenDir);
    out.u8(maxRecent);
    out.i32(recentCount);
    out.i32(maxSeqDisplay);
    out.i32(maxSeqLenDisplay);
    out.u8(lastInFormat);
    out.u8(lastOutFormat);
    out.text(ftpLogin);
    out.text(reserved);
    if (!recentDimensioned) {
        out.u16(0);
    } else {
        out.u16(1);
        out.i32(static_cast<std::int32_t>(recent.size()));
        out.i32(0);
        for (const RecentEntry& e : recent) {
            out.text(e.path);
            out.u8(e.format);
            out.text(e.seqType);
        }
    }
    return out.take();
}

clsIni::clsIni(std::string path, std::string homeFolder) : path_(std::move(path)), homeFolder_(std::move(homeFolder)) {
    if (!IsFile(path_)) {
        madeThisSession_ = true;
        rec_.defaultSaveDir = homeFolder_;
        rec_.defaultOpenDir = homeFolder_;
        Save();
        return;
    }
    ReadIni();
    RemoveDuplicateRecents();
    DropVanishedRecents();
    CheckFolders();
    Save();
}

clsIni::~clsIni() { Save(); }

void clsIni::RemoveDuplicateRecents() {
    for (int i = 1; i < rec_.recentCount; ++i)
        for (int j = 0; j < i; ++j)
            if (rec_.recent[j].path == rec_.recent[i].path) rec_.recent[i].path.clear();
}

// Keeps entries whose file is still there, moving them to the front; the list
// keeps its length. A kept path must be absolute.
void clsIni::DropVanishedRecents() {
    int kept = 0;
    for (int i = 0; i < rec_.recentCount; ++i) {
        const std::string& p = rec_.recent[i].path;
        if (p.empty() || p[0] != '/' || !IsFile(p)) continue;
        if (kept != i) rec_.recent[kept] = rec_.recent[i];
        ++kept;
    }
    rec_.recentCount = kept;
}

void clsIni::CheckFolders() {
    if (!IsFolder(rec_.defaultOpenDir)) rec_.defaultOpenDir = homeFolder_;
    if (!IsFolder(rec_.defaultSaveDir)) rec_.defaultSaveDir = homeFolder_;
}

bool clsIni::Save() noexcept {
    try {
        WriteIni();
        return true;
    } catch (...) {
        // Settings that cannot be kept must not stop the program; the user
        // hears of it once.
        TellSettingsNotKept(std::current_exception());
        return false;
    }
}

void clsIni::TellSettingsNotKept(std::exception_ptr failure) noexcept {
    if (toldNotKept_) return;
    toldNotKept_ = true;
    try {
        const std::string why =
            IsFolder(path_) ? "a folder stands in its place" : ToRunError(failure).description();
        host().message("The settings file " + path_ + " cannot be written (" + why +
                           "). The settings of this session (default folders, recent files, last formats) will "
                           "not be kept after the program ends.",
                       MsgButtons::OK, MsgIcon::Exclamation, "Settings not kept");
    } catch (...) {
        // Nothing more can be said.
    }
}

// Only what this copy changed since it last read or wrote the file is
// written, over the file as it is now: another copy's changes made
// meanwhile stay. The new record replaces the file whole (a symbolic link
// stays and its file is written), and nothing of a longer old record is
// left after it.
void clsIni::WriteIni() {
    FolderLock lock(LinkedFile(path_));
    IniRecord now = rec_;
    now.Parse(RecordBytes(path_));
    TakeChanges(now, lastStored_, rec_);
    ReplaceFileContent(path_, now.Bytes(), FileOwner::Program);
    rec_ = lastStored_ = std::move(now);
}

bool clsIni::ReadIni() {
    const bool whole = rec_.Parse(RecordBytes(path_));
    lastStored_ = rec_;
    return whole;
}

std::string clsIni::FTPLogin() const { return UnscrambleLogin(rec_.ftpLogin); }

void clsIni::StoreFTPLogin(const std::string& login) { rec_.ftpLogin = ScrambleLogin(login); }

// Each byte c of user and password becomes r + 33 and c - r, r drawn from
// 0..5 so that c - r stays above 32. Bytes of 32 or below (blanks, control
// characters) leave no such r: they are stored with r = 0, which the reverse
// reads back the same way.
std::string clsIni::ScrambleLogin(const std::string& login) {
    const std::size_t bar = login.find('|');
    if (bar == std::string::npos) RaiseError(errnum::InvalidCall, "ScrambleLogin");
    std::string out = login.substr(0, bar + 1);
    for (std::size_t i = bar + 1; i < login.size(); ++i) {
        const int c = static_cast<unsigned char>(login[i]);
        const int r = c > 32 ? static_cast<int>(Random::global().between(0, std::min(5, c - 33))) : 0;
        out += static_cast<char>(r + 33);
        out += static_cast<char>(c - r);
    }
    return out;
}

std::string clsIni::UnscrambleLogin(const std::string& stored) {
    const std::size_t bar = stored.find('|');
    const std::size_t headLength = bar == std::string::npos ? 0 : bar + 1;
    std::string out = stored.substr(0, headLength);
    for (std::size_t i = headLength; i + 1 < stored.size(); i += 2) {
        const int a = static_cast<unsigned char>(stored[i]);
        const int b = static_cast<unsigned char>(stored[i + 1]);
        out += static_cast<char>(static_cast<std::uint8_t>(a + b - 33));
    }
    return out;
}

const std::string& clsIni::RecentFile(std::uint8_t index) const {
    if (index >= rec_.recent.size()) RaiseError(errnum::SubscriptOutOfRange, "RecentFile");
    return rec_.recent[index].path;
}

std::uint8_t clsIni::RecentFormat(std::uint8_t index) const {
    if (index >= rec_.recent.size()) RaiseError(errnum::SubscriptOutOfRange, "RecentFormat");
    return rec_.recent[index].format;
}

const std::string& clsIni::RecentSeqType(std::uint8_t index) const {
    if (index >= rec_.recent.size()) RaiseError(errnum::SubscriptOutOfRange, "RecentSeqType");
    return rec_.recent[index].seqType;
}

void clsIni::RefreshRecentMenu(RecentMenu& menu) const {
    if (rec_.recentCount == 0) {
        menu.setItem(0, "", false, true);
        return;
    }
    for (int i = menu.itemCount(); i < rec_.recentCount; ++i) menu.loadItem(i);
    for (int i = 0; i < rec_.recentCount; ++i)
        menu.setItem(i, std::to_string(i + 1) + ". " + rec_.recent[i].path, true, true);
}

void clsIni::AddRecentFile(RecentMenu& menu, const std::string& path, std::uint8_t format,
                           const std::string& seqType) {
    const auto first = rec_.recent.begin();
    const auto last = first + rec_.recentCount;
    const auto found = std::find_if(first, last, [&](const RecentEntry& e) { return e.path == path; });
    if (found == last)
        InsertRecentAtTop({path, format, seqType});
    else if (found == first)
        return;
    else
        std::rotate(first, found, found + 1);
    RefreshRecentMenu(menu);
}

void clsIni::InsertRecentAtTop(const RecentEntry& entry) {
    if (rec_.recentCount == 0) {
        rec_.recent.assign(1, RecentEntry{});
        rec_.recentCount = 1;
    } else if (rec_.recentCount < rec_.maxRecent) {
        rec_.recent.resize(static_cast<std::size_t>(rec_.recentCount) + 1);
        ++rec_.recentCount;
    }
    for (int i = rec_.recentCount - 2; i >= 0; --i) rec_.recent[i + 1] = rec_.recent[i];
    rec_.recent[0] = entry;
    rec_.recentDimensioned = true;
}

bool clsIni::SetRecentSeqType(const std::string& path, const std::string& seqType) {
    bool found = false;
    for (int i = 0; i < rec_.recentCount; ++i) {
        if (rec_.recent[i].path != path) continue;
        rec_.recent[i].seqType = seqType;
        found = true;
    }
    return found;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

namespace {

std::string IniFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base = config && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config";
    return base + "/korvi";
}

std::unique_ptr<clsIni>& IniInstance() {
    // Settings still open when the program ends are written then, and may
    // have to say that they cannot be: the silent Host, made first, outlives
    // them.
    static std::unique_ptr<clsIni> instance = (silentHost(), nullptr);
    return instance;
}

}  // namespace

clsIni& oIni() {
    auto& instance = IniInstance();
    if (!instance) {
        const std::string folder = IniFolder();
        std::error_code ec;
        fs::create_directories(folder, ec);
        instance = std::make_unique<clsIni>(folder + "/KORVI.INI", HomeFolder());
    }
    return *instance;
}

void CloseIni() { IniInstance().reset(); }

}  // namespace korvi
