// Feeds arbitrary bytes to the readers of what servers answer: FTP listings
// (both forms), search answers and identifier lists. A listing entry is
// always a plain name; a read fails only with a RunError or a message.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/RunError.h"
#include "seqio/databases/EntrezQuery.h"
#include "seqio/databases/FTPClient.h"

using namespace korvi::seqio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool mlsd : {true, false}) {
        for (const std::string& entry : ParseFTPListing(text, mlsd)) {
            const std::string name = entry.back() == '/' ? entry.substr(0, entry.size() - 1) : entry;
            if (!FTPNameProblem(name).empty()) __builtin_trap();
        }
    }
    std::string ids;
    std::int32_t count = 0;
    ParseIdList(text, ids, count);
    if (count < 0) __builtin_trap();
    try {
        ExpandUIDRanges(text);
    } catch (const korvi::RunError&) {
    }
    return 0;
}
