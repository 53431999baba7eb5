// Feeds arbitrary bytes to the column join of the Tools menu: as two table
// files (split at the first NUL, the first byte giving both key columns) and
// as a marked pair of tables in the display. The tables are either refused
// with a reason, or joined, or their join is refused with a reason.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "foundation/TableJoin.h"

namespace {

void CheckJoin(bool read, korvi::ColumnJoinTables& tables, const std::string& problem) {
    if (!read) {
        korvi::fuzz::Check(!problem.empty());
        return;
    }
    std::string joined, why;
    if (!korvi::JoinTables(tables, joined, why)) korvi::fuzz::Check(!why.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto [first, second] = korvi::fuzz::SplitAtNul(bytes);
    korvi::ColumnJoinTables tables;
    std::string problem;
    CheckJoin(korvi::TablesFromFiles(korvi::fuzz::WriteTempInput("table1.txt", first),
                                     korvi::fuzz::WriteTempInput("table2.txt", second), data[0] % 8, data[0] / 32,
                                     tables, problem),
              tables, problem);
    const std::string display(bytes);
    if (korvi::HoldsMarkedTables(display)) {
        korvi::ColumnJoinTables marked;
        problem.clear();
        CheckJoin(korvi::TablesFromMarkedText(display, marked, problem), marked, problem);
    }
    return 0;
}
