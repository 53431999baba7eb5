// Feeds arbitrary bytes as the FASTA file of the k-tuple search, against a
// buffer of two sequences (the first byte chooses nucleotides or amino
// acids, the word length, and whether the file holds the queries or the
// targets). A run either reports, or ends after telling the user why, or
// raises a RunError for a file that is not sequence text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "align/search/FastaRun.h"
#include "foundation/RunError.h"

using namespace korvi::align;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FastaParam p;
    p.bIsNuc = data[0] & 1;
    p.iWordLen = static_cast<std::int16_t>(1 + (data[0] >> 1) % 3);
    p.iBetweenTwo0OneToN1File2 = 2;
    p.SeqIndOrAll = (data[0] & 8) ? 0 : 2;
    p.sFileName = korvi::fuzz::WriteTempInput("query.fas", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::vector<std::string> seqs = p.bIsNuc ? std::vector<std::string>{"ACGTTGCAACGT", "ACGTAGCTTGCA"}
                                                   : std::vector<std::string>{"MKVLAWRDEQ", "MKILSWRDEN"};
    std::string report;
    try {
        korvi::fuzz::Check(!RunFastaSearch(p, seqs, {"one", "two"}, 2, report) || !report.empty());
    } catch (const korvi::RunError&) {
    }
    return 0;
}
