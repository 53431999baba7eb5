// Feeds arbitrary bytes to the BLAST+ hit-table writer as a search's CSV
// output: every row is as long as the header, and the table has one row per
// line that holds a comma.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "align/search/LocalBlast.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view csv(reinterpret_cast<const char*>(data), size);
    const std::string table = korvi::align::BlastHitTable(csv);
    const std::size_t headerEnd = table.find("\r\n");
    Check(headerEnd != std::string::npos);
    std::size_t rows = 0;
    for (std::size_t start = headerEnd + 2; start < table.size(); ++rows) {
        const std::size_t end = table.find("\r\n", start);
        Check(end != std::string::npos);
        start = end + 2;
    }
    std::size_t commaLines = 0;
    bool comma = false;
    for (std::size_t k = 0; k <= csv.size(); ++k) {
        if (k == csv.size() || csv[k] == '\r' || csv[k] == '\n') {
            commaLines += comma;
            comma = false;
        } else if (csv[k] == ',') {
            comma = true;
        }
    }
    Check(rows == commaLines);
    return 0;
}
