// Feeds arbitrary bytes to the BLAST+ hit-table writer as a search's output
// ("-outfmt '7 delim=,'"): the output is either refused as unreadable (error
// 62), or the table has a header and one whole row for each line of the
// output that is no comment.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "align/search/LocalBlast.h"
#include "foundation/RunError.h"

namespace {

// The lines of the output that are neither empty nor comments, a line
// ending at CR, LF or CR LF.
std::size_t HitLineCount(std::string_view output) {
    std::size_t count = 0;
    for (std::size_t start = 0; start < output.size();) {
        std::size_t end = output.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = output.size();
        if (end > start && output[start] != '#') ++count;
        start = end + (output.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return count;
}

std::size_t TableRowCount(const std::string& table) {
    const std::size_t headerEnd = table.find("\r\n");
    korvi::fuzz::Check(headerEnd != std::string::npos);
    std::size_t rows = 0;
    for (std::size_t start = headerEnd + 2; start < table.size(); ++rows) {
        const std::size_t end = table.find("\r\n", start);
        korvi::fuzz::Check(end != std::string::npos);
        start = end + 2;
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view output(reinterpret_cast<const char*>(data), size);
    std::string table;
    try {
        table = korvi::align::BlastHitTable(output, "hits.csv");
    } catch (const korvi::RunError& error) {
        korvi::fuzz::Check(error.number() == 62);
        return 0;
    }
    korvi::fuzz::Check(TableRowCount(table) == HitLineCount(output));
    return 0;
}
