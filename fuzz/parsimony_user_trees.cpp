// Feeds arbitrary bytes to the parsimony library as a user-tree file (count
// line, then rooted Newick trees) and, through the window's reader, as a file
// of trees the user picked. Either is refused, or every tree is scored: its
// length is the sum of its steps per site, and a difference from the
// shortest tree is never negative.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/RunError.h"
#include "tree/build/DNAParsDLL.h"
#include "tree/build/MPBlocks.h"
#include "tree/build/MPRuns.h"

using namespace korvi::tree;

namespace {

const MPSequences kSeqs{{"AAAUUUU", "AAAUUUA", "GGGUUUA", "GGGCCCA", "GGGCCCA"}, {"A", "B", "C", "D", "E"}, 5, 7};

std::string TempFile(const std::uint8_t* data, std::size_t size) {
    char name[] = "/tmp/qelfuzzXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) __builtin_trap();
    if (size && write(fd, data, size) != static_cast<ssize_t>(size)) __builtin_trap();
    close(fd);
    return name;
}

void ScoreFile(const std::string& path) {
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) names.push_back("xzxz" + std::to_string(i));
    std::string block = MakeSeqBlock(kSeqs.sSeq, 5, 7);
    constexpr std::size_t kRoom = 8;
    std::vector<double> se(kRoom), z(kRoom), diff(kRoom), steps(kRoom);
    std::vector<std::int32_t> sites(7);
    double length = 0;
    std::int32_t count = 0, chars = 0;
    if (DNAParsDLLWithProgress(0, 1, 0, 1, block, MakeNameBlock(names, 5, 20), 5, 7, 1, path, se, z, diff, steps, 1,
                               sites, length, count, chars, 0) != 0)
        return;
    double sum = 0;
    for (const std::int32_t s : sites) sum += s;
    if (count < 1 || count > static_cast<std::int32_t>(kRoom) || sum != length) __builtin_trap();
    for (std::int32_t k = 0; k < count; ++k)
        if (diff[static_cast<std::size_t>(k)] < 0 || steps[static_cast<std::size_t>(k)] < length) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = TempFile(data, size);
    ScoreFile(path);
    std::string written;
    std::int32_t count = 0;
    try {
        if (PrepareUserTreeFile(path, kSeqs, written, count)) {
            ScoreFile(written);
            std::remove(written.c_str());
        }
    } catch (const korvi::RunError&) {
        // a comment that is never closed
    }
    std::remove(path.c_str());
    return 0;
}
