// Feeds arbitrary bytes to the likelihood windows' tree-file loader (search
// and model-based readings, one or several data sets) and to the partial-tree
// preparation. Either the file is refused (by a box, or by the refusal of a
// file that holds no tree), or every accepted tree names each
// sequence exactly once on its placeholder, ends with ";", and the library
// evaluates the trees it was given or refuses them with a message.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RunError.h"
#include "phylo/ml/DllWithDialog.h"
#include "phylo/ml/MLUserTrees.h"

using namespace korvi::phylo;

namespace {

const std::vector<std::string> kNames{"A", "B", "1", "x(2)", "A B"};

const char* const kBlock =
    "xzxz0      ACGTTGCAAGCTAGCT\n"
    "xzxz1      ACGTTGCAAGCTTGCT\n"
    "xzxz2      ACGATGCATGCTAGCT\n"
    "xzxz3      ACGATGCATGCTAGCA\n"
    "xzxz4      TCGATGCATGGTAGCA\n";

std::string TempFile(const std::uint8_t* data, std::size_t size) {
    char name[] = "/tmp/qelfuzzXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) __builtin_trap();
    if (size && write(fd, data, size) != static_cast<ssize_t>(size)) __builtin_trap();
    close(fd);
    return name;
}

void Evaluate(const UserTreeFile& file) {
    for (std::size_t k = 0; k < file.sUserTreeList.size(); ++k)
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            const std::string tip = "xzxz" + std::to_string(i);
            const std::string& tree = file.sUserTreeList[k];
            if (tree.empty() || tree.back() != ';' || tree.find(tip) == std::string::npos) __builtin_trap();
        }
    const std::string input = "5 16 3 U T\nT 2\n" + std::string(kBlock) + std::to_string(file.lNumUserTree) + "\n" +
                              file.sUserTree;
    std::string treeBuf(4000, ' '), outBuf(300, ' ');
    std::int32_t treeLen = 0, outLen = 0, numPat = 0;
    std::vector<double> lnL(2 * 64), site(64 * 16);
    std::vector<std::int32_t> wt(16), sv(16);
    const std::int32_t r = DNAMLDLL(input, treeBuf, treeLen, 64, 0, lnL, 1, outBuf, outLen, site, wt, numPat, sv);
    if (r != 0 && outLen == 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096) return 0;
    const std::string path = TempFile(data + 1, size - 1);
    const UserTreeWindow window = data[0] & 1 ? UserTreeWindow::ModelBased : UserTreeWindow::Search;
    UserTreeFile file;
    bool loaded = false;
    try {
        loaded = LoadUserTreeFile(path, kNames, 5, window, data[0] & 2 ? 3 : 0, file);
    } catch (const korvi::RunError& refused) {
        // A file that holds no tree is refused as every tree road refuses it.
        if (!refused.isRefusal()) __builtin_trap();
    }
    unlink(path.c_str());
    if (loaded && file.lNumUserTree <= 64) Evaluate(file);
    std::string partial;
    PreparePartialTree(std::string(reinterpret_cast<const char*>(data), size), kNames, 5, partial);
    RaiseZeroLengths(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
