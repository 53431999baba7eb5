#include "tree/build/FastMEDriver.h"

#include "foundation/RaiseError.h"
#include "tree/build/mktree2.h"
#include "tree/model/Phylogeny.h"

namespace korvi::tree {

namespace {

int Digits(std::int64_t k)
{
    int d = 1;
    for (; k >= 10; k /= 10)
        ++d;
    return d;
}

}  // namespace

void GetFastMEParam(std::int32_t lNumOTU, const std::vector<std::string>& SpNameSi, std::int32_t SpPrefixLen,
                    std::int32_t& lSpNameStrLen, std::string& SpaceDelimitedSpName, std::int32_t& OutTreeLen)
{
    const std::int64_t n = lNumOTU, p = SpPrefixLen;
    if (n < 1 || n > 99999 || static_cast<std::int64_t>(SpNameSi.size()) < n)
        Refuse(errnum::InvalidCall, "GetFastMEParam",
               "FastME takes 1 to 99,999 OTUs, not " + std::to_string(n) + ".");
    // As if the names were numbered 1 to n: the list proper is shorter by
    // (digits of n) - 1, and that many blanks end the string.
    std::int64_t length = n - 1;
    for (std::int64_t k = 1; k <= n; ++k)
        length += p + Digits(k);
    lSpNameStrLen = static_cast<std::int32_t>(length);
    SpaceDelimitedSpName.assign(static_cast<std::size_t>(length), ' ');
    std::size_t at = 0;
    for (std::int64_t i = 0; i < n && at < SpaceDelimitedSpName.size(); ++i) {
        const std::string& name = SpNameSi[static_cast<std::size_t>(i)];
        SpaceDelimitedSpName.replace(at, std::min(name.size(), SpaceDelimitedSpName.size() - at), name, 0,
                                     std::min(name.size(), SpaceDelimitedSpName.size() - at));
        at += static_cast<std::size_t>(p + Digits(i) + 1);
    }
    // Names, 2n-4 parentheses and n-1 commas of a tree with a three-way root,
    // 30 characters per branch length. One or two OTUs hang from a root of
    // their own, one branch length each.
    OutTreeLen = static_cast<std::int32_t>(n >= 3 ? length + 63 * n - 95 : length + 31 * n + 3);
}

LibraryNames::LibraryNames(std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        placeholders.push_back(sTmpNamePrefix() + std::to_string(i));
    std::int32_t listLength = 0;
    GetFastMEParam(n, placeholders, static_cast<std::int32_t>(sTmpNamePrefix().size()), listLength, nameList,
                   treeBufferLength);
}

bool FastME1DistMatUpto1Tree(const numeric::DistMatrix& DistMatCol, std::int32_t lInitialTree,
                             std::int32_t lBranchSwap, std::int32_t lTreeEval, const std::string& sUserTree,
                             std::string& sNHTree, double& dTreeLen)
{
    const std::int32_t lNumOTU = DistMatCol.count();
    const std::vector<std::string>& sSeqName = DistMatCol.names();
    const std::string& prefix = sTmpNamePrefix();
    const LibraryNames library(lNumOTU);

    std::string userTree;
    if (lInitialTree == 0) {
        userTree = sUserTree;
        ReplaceOTUNameByIndex(userTree, sSeqName, lNumOTU, true, prefix);
    }
    sNHTree.assign(static_cast<std::size_t>(library.treeBufferLength), ' ');
    std::string msg(2048, ' ');
    if (fastmeMainDll(library.nameList, DistMatCol.packed().data(), lNumOTU, lInitialTree, userTree,
                      static_cast<std::int32_t>(userTree.size()), lBranchSwap, lTreeEval, msg, sNHTree,
                      dTreeLen) == 0)
        return false;

    const std::size_t end = sNHTree.find(';');
    if (end == std::string::npos) {
        sNHTree.clear();
        return false;
    }
    sNHTree.resize(end + 1);
    std::erase(sNHTree, ' ');
    // The caller's names stay as they are; the tree gets "_" for reserved characters.
    std::vector<std::string> names(sSeqName);
    ReplaceIndexByOTUName(lNumOTU, sNHTree, names, true, 1, prefix);
    return true;
}

}  // namespace korvi::tree
