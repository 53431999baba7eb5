// Feeds arbitrary bytes as a GenBank file to the gene and pseudogene tables
// of the Genomics menu, and to its check that a file holds a record. Each
// table either fails with a RunError or gives its heading and rows that each
// end in CR LF; the pseudogene flags count the CDSs the table lists.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/CatchError.h"
#include "foundation/Host.h"
#include "seqio/databases/GBGeneTable.h"

using namespace korvi::seqio;

using korvi::fuzz::Check;

namespace {

bool EndsInCrLf(const std::string& text) { return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string path =
        korvi::fuzz::WriteTempInput("genes.gb", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    korvi::ProgressSink& bar = korvi::host().progress();
    korvi::CatchRunError([&] {
        std::string table;
        ListGeneInfo(path, data[0] & 1, table, bar);
        Check(EndsInCrLf(table));
    });
    korvi::CatchRunError([&] {
        std::vector<bool> pseudo;
        std::int64_t count = -1;
        std::string list;
        ListPseudoCDS(path, pseudo, count, data[0] & 2, bar, list);
        Check(count == static_cast<std::int64_t>(pseudo.size()));
        Check(!(data[0] & 2) || EndsInCrLf(list));
    });
    // The check for a record that the Genomics menu makes first says what a
    // plain look at the lines says.
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool lineStartsWithLocus = text.starts_with("LOCUS") || text.find("\nLOCUS") != std::string_view::npos;
    korvi::CatchRunError([&] { Check(HoldsGenBankRecord(path) == lineStartsWithLocus); });
    return 0;
}
