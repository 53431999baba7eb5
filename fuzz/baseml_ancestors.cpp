// Feeds arbitrary bytes as baseml's ancestral reconstruction report to the
// reading that replaces the sequence buffer. A read either fails with a
// RunError and leaves the buffer and the names as they were, or gives a
// buffer of as many names as rows, the first rows keeping their names.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/RunError.h"
#include "phylo/ml/BasemlRuns.h"
#include "sequence/SeqBuffer.h"

using korvi::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path =
        korvi::fuzz::WriteTempInput("rst", std::string_view(reinterpret_cast<const char*>(data), size));
    auto& buffer = korvi::sequence::tSeq();
    buffer = {};
    buffer.sSeq = {"ACGU", "ACGA"};
    buffer.sSeqName = {"one", "two"};
    buffer.lNumSeq = 2;
    buffer.lSeqLen = 4;
    const korvi::sequence::SeqBuffer before = buffer;
    std::vector<std::string> names = {"xzxz0", "xzxz1"};
    try {
        korvi::phylo::ml::ReadAncestors(path, names, 2);
    } catch (const korvi::RunError&) {
        Check(buffer == before && names == std::vector<std::string>{"xzxz0", "xzxz1"});
        return 0;
    }
    const auto count = static_cast<std::size_t>(buffer.lNumSeq);
    Check(count >= 1 && buffer.sSeq.size() == count && buffer.sSeqName.size() == count);
    for (std::size_t k = 0; k < std::min<std::size_t>(count, 2); ++k) Check(buffer.sSeqName[k] == before.sSeqName[k]);
    return 0;
}
