/*
 * Keeps the index of a GenBank file on disk, so that it can be loaded again without scanning the
 * file. An entry is a flat run of bytes: mark, version, path, file identity, LOCUS count, offsets
 * and flags, and writer and reader must keep to the same order. Reading takes the file's present
 * identity first and accepts an entry only if that, the path, the sizes and the offsets all agree.
 * Failed checks and caught errors are answered with false, not raised.
 */
#include "seqio/databases/GBIndexCache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "foundation/FileIdentity.h"
#include "foundation/FileUtil.h"

namespace korvi::seqio {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'K', 'O', 'R', 'V', 'I', 'G', 'B', 'X'};
// Raise this whenever the layout changes: the reader turns down entries of another version instead
// of misreading their bytes.
constexpr std::uint32_t kVersion = 2;
constexpr int kNumFlags = 6;

// The position here is the flag's byte position in an entry, so reordering changes the format.
bool GBIndex::*const kFlagOrder[kNumFlags] = {&GBIndex::bHasCDS,           &GBIndex::bHasrRNA,
                                              &GBIndex::bHasExonInFeature, &GBIndex::bHasIntronInFeature,
                                              &GBIndex::bHasmRNA,          &GBIndex::bHastRNA};

// A relative XDG_CACHE_HOME is passed over. With HOME=/home/u the folder is /home/u/.cache/korvi,
// and without a HOME it lies under /tmp.
fs::path CacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return fs::path(xdg) / "korvi";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".cache" / "korvi";
}

// Writes the value's bytes as they lie in memory, in the machine's own byte order, so T must be
// trivially copyable.
template <typename T>
void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Takes the value off the front of the view. When too few bytes are left, both the view and the
// value stay as they were.
template <typename T>
bool Get(std::string_view& in, T& value) {
    if (in.size() < sizeof(T)) return false;
    std::memcpy(&value, in.data(), sizeof(T));
    in.remove_prefix(sizeof(T));
    return true;
}

// Offsets must rise strictly and lie inside the file. Starting from -1 admits a first offset of 0;
// {0, 40, 40} fails at the repeat.
bool OffsetsValid(const GBIndex& index) {
    std::int64_t previous = -1;
    for (std::int64_t pos : index.lLocusPos) {
        if (pos <= previous || pos >= index.lFileLen) return false;
        previous = pos;
    }
    return true;
}

// The file as the path names it now; nothing when it cannot be told.
std::optional<FileIdentity> IdentityNow(const std::string& sFile) {
    try {
        return IdentityAtPath("ReadGBIndexCache", sFile);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Fields go out one by one, so no padding gets into the entry. GetIdentity must read them in this
// same order.
void PutIdentity(std::string& out, const FileIdentity& identity) {
    Put(out, identity.device);
    Put(out, identity.inode);
    Put(out, identity.size);
    Put(out, identity.modifiedNs);
    Put(out, identity.changedNs);
}

bool GetIdentity(std::string_view& in, FileIdentity& identity) {
    return Get(in, identity.device) && Get(in, identity.inode) && Get(in, identity.size) &&
           Get(in, identity.modifiedNs) && Get(in, identity.changedNs);
}

}  // namespace

std::string GBIndexCachePath(const std::string& sFile) {
    std::ostringstream name;
    // The hash covers the whole path, which separates files of the same name in different folders.
    // Should two paths still share a name, the path stored in the entry tells them apart.
    name << FileNamePart(sFile, false) << '-' << std::hex << std::hash<std::string>{}(sFile) << ".gbindex";
    return (CacheFolder() / name.str()).string();
}

bool ReadGBIndexCache(const std::string& sFile, GBIndex& tIndex) {
    const std::optional<FileIdentity> now = IdentityNow(sFile);
    if (!now) return false;
    const auto length = static_cast<std::int64_t>(now->size);
    // The entry may claim anything: it is read only when it is no larger than
    // an index of a file of this length can be (a LOCUS line takes at least
    // 8 bytes; the head takes 64 besides the path).
    const std::string cachePath = GBIndexCachePath(sFile);
    std::error_code error;
    const auto entrySize = static_cast<std::int64_t>(fs::file_size(cachePath, error));
    // For a path of 20 bytes and a file of 8000 this gives 64 + 20 + 1001 * 8 + 6 = 8098 bytes.
    const std::int64_t limit = 64 + static_cast<std::int64_t>(sFile.size()) + (length / 8 + 1) * 8 + kNumFlags;
    if (error || entrySize > limit) return false;
    std::ifstream in(cachePath, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(entrySize), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    std::string_view view = bytes;
    char magic[8];
    std::uint32_t version = 0;
    std::uint32_t pathLen = 0;
    // Since pathLen must equal the path's size and the bytes must match, the view surely holds the
    // prefix removed next.
    if (!Get(view, magic) || std::memcmp(magic, kMagic, 8) != 0 || !Get(view, version) || version != kVersion ||
        !Get(view, pathLen) || pathLen != sFile.size() || view.substr(0, pathLen) != sFile)
        return false;
    view.remove_prefix(pathLen);
    GBIndex read;
    read.sFileName = sFile;
    if (!GetIdentity(view, read.identity) || !Get(view, read.lNumLocus)) return false;
    read.lFileLen = length;
    // The count is bounded before it is multiplied or used to size the vector. Three records must
    // leave exactly 3 * 8 + 6 = 30 bytes, which is why the results of Get below need no check.
    if (read.identity != *now || read.lNumLocus < 1 ||
        read.lNumLocus > length / 8 + 1 ||
        view.size() != static_cast<std::size_t>(read.lNumLocus) * 8 + kNumFlags)
        return false;
    read.lLocusPos.resize(static_cast<std::size_t>(read.lNumLocus));
    for (std::int64_t& pos : read.lLocusPos) Get(view, pos);
    for (bool GBIndex::*flag : kFlagOrder) {
        std::uint8_t value = 0;
        Get(view, value);
        if (value > 1) return false;
        read.*flag = value == 1;
    }
    if (!OffsetsValid(read)) return false;
    // The caller's index is replaced only here, after every check has passed.
    tIndex = std::move(read);
    return true;
}

bool WriteGBIndexCache(const GBIndex& tIndex) {
    std::string out(kMagic, 8);
    Put(out, kVersion);
    Put(out, static_cast<std::uint32_t>(tIndex.sFileName.size()));
    out += tIndex.sFileName;
    PutIdentity(out, tIndex.identity);
    Put(out, tIndex.lNumLocus);
    for (std::int64_t pos : tIndex.lLocusPos) Put(out, pos);
    for (bool GBIndex::*flag : kFlagOrder) Put(out, static_cast<std::uint8_t>(tIndex.*flag ? 1 : 0));
    try {
        std::error_code error;
        // The error code only keeps this call from throwing when the folder cannot be made; the
        // result hangs on the write that follows.
        fs::create_directories(CacheFolder(), error);
        ReplaceFileContent(GBIndexCachePath(tIndex.sFileName), out);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace korvi::seqio
