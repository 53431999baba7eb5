// Feeds arbitrary bytes to the ABIF trace reader as a file: every read
// either succeeds with base calls, peaks and channels of the sizes it
// reports, or fails with an error text; it never reads past the file's end.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundation/RaiseError.h"
#include "seqio/formats/ABITrace.h"

using namespace korvi::seqio;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

const std::string& FuzzPath() {
    static const std::string path = "/tmp/korvi-fuzz-abif-" + std::to_string(getpid()) + ".ab1";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (std::FILE* f = std::fopen(FuzzPath().c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    clsABI reader;
    std::string error;
    std::int16_t largest = 0;
    if (reader.ReadTrace(FuzzPath(), error, nullptr, size % 2 == 0, largest)) {
        Check(reader.GetPeakLocations().size() == static_cast<std::size_t>(reader.GetNumBases()));
        Check(reader.GetChannel('T').size() == static_cast<std::size_t>(reader.GetTraceLength()));
        Check(static_cast<std::size_t>(reader.GetTraceLength()) * 2 <= size);
    } else {
        Check(!error.empty());
    }
    std::string bases;
    if (reader.ReadBaseCalls(FuzzPath(), bases, error)) Check(bases.size() <= size);
    return 0;
}
