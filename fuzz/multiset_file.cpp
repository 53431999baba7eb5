// Feeds arbitrary bytes to the reader of binary multi-set files. It either
// refuses them with a RunError or returns a record whose counts agree with
// its arrays; such a record, written again, reads back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/RunError.h"
#include "seqio/buffer/MultSetFile.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MultSetData record;
    try {
        record = ParseMultSetBytes(bytes, "fuzz.MultSet");
    } catch (const RunError&) {
        return 0;
    }
    Check(record.vSeqSet.size() == static_cast<std::size_t>(record.lNumSet));
    Check(record.lSetSeqLen.size() == static_cast<std::size_t>(record.lNumSet));
    Check(FirstEmptySet(record) == 0 || record.lNumSet > 0);
    Check(ParseMultSetBytes(MultSetBytes(record), "again") == record);
    return 0;
}
