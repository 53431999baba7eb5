// Feeds arbitrary bytes to the reading of a GenBank index cache entry: the
// entry lives in the user's cache folder and may be cut, stale or forged.
// Half of the inputs get a valid head (magic, version, path and identity of
// the indexed file) so that the fuzzer reaches the offsets and flags. An
// entry that is read must describe an index of the file as it is.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "foundation/FileIdentity.h"
#include "seqio/databases/GBIndex.h"
#include "seqio/databases/GBIndexCache.h"

using namespace korvi::seqio;
namespace fs = std::filesystem;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

template <typename T>
void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

constexpr std::int64_t kIndexedLength = 4096;

struct Scene {
    fs::path folder;
    std::string indexed;
    std::string head;  // a valid entry's head for the indexed file
};

const Scene& TheScene() {
    static const Scene scene = [] {
        Scene s;
        s.folder = fs::temp_directory_path() / ("korvi-fuzz-gbcache-" + std::to_string(getpid()));
        fs::create_directories(s.folder / "cache" / "korvi");
        setenv("XDG_CACHE_HOME", (s.folder / "cache").c_str(), 1);
        s.indexed = (s.folder / "big.gb").string();
        std::ofstream(s.indexed, std::ios::binary) << std::string(kIndexedLength, 'A');
        s.head = "KORVIGBX";
        Put(s.head, std::uint32_t{2});
        Put(s.head, static_cast<std::uint32_t>(s.indexed.size()));
        s.head += s.indexed;
        const korvi::FileIdentity identity = *korvi::IdentityAtPath("fuzz", s.indexed);
        Put(s.head, identity.device);
        Put(s.head, identity.inode);
        Put(s.head, identity.size);
        Put(s.head, identity.modifiedNs);
        Put(s.head, identity.changedNs);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(TheScene().folder, ignored);
        });
        return s;
    }();
    return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Scene& scene = TheScene();
    std::string entry = (data[0] & 1) ? scene.head : std::string();
    entry.append(reinterpret_cast<const char*>(data + 1), size - 1);
    std::ofstream(GBIndexCachePath(scene.indexed), std::ios::binary | std::ios::trunc) << entry;

    GBIndex index;
    if (!ReadGBIndexCache(scene.indexed, index)) return 0;
    Check(index.sFileName == scene.indexed);
    Check(index.identity == *korvi::IdentityAtPath("fuzz", scene.indexed));
    Check(index.lFileLen == kIndexedLength);
    Check(index.lNumLocus >= 1 && static_cast<std::size_t>(index.lNumLocus) == index.lLocusPos.size());
    for (std::size_t k = 0; k < index.lLocusPos.size(); ++k) {
        Check(index.lLocusPos[k] >= 0 && index.lLocusPos[k] < kIndexedLength);
        Check(k == 0 || index.lLocusPos[k] > index.lLocusPos[k - 1]);
    }
    return 0;
}
