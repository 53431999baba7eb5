// "Sequence manipulation" on a large buffer beside its peers on the same data,
// in one run: sorting by length beside `seqkit sort -l` (which also reads and
// writes the FASTA file), keeping the polymorphic sites beside ape's
// seg.sites with the subsetting, and deleting all-gap columns beside ape's
// del.colgapsonly (R's times exclude reading the file). Prints the seconds
// and each ratio (ours / peer); the target is at most 0.3.
// Arguments: sequences and sites (default 2,000 x 100,000).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "ApePeer.h"
#include "MissingPeer.h"
#include "sequence/editing/SeqManipulate.h"

using namespace korvi::sequence;

namespace {

double SecondsOf(SeqBuffer b, DoWhat what, RidWhat rid = RidWhat::AllGaps) {
    SeqManipulateChoice choice;
    choice.doWhat = what;
    choice.ridWhat = rid;
    bool identical = false;
    const auto start = std::chrono::steady_clock::now();
    RunSeqManipulation(b, choice, identical, korvi::host().progress());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

SeqBuffer Record(std::vector<std::string> seqs) {
    SeqBuffer b;
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = static_cast<std::int32_t>(seqs[0].size());
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) b.sSeqName.push_back("s" + std::to_string(i));
    b.sSeq = std::move(seqs);
    b.bAligned = true;
    b.sSeqType = "NonProtein";
    return b;
}

void Ratio(const char* what, double ours, double peer) {
    std::printf("%-40s ours %8.3f s   peer %8.3f s   ratio %.3f\n", what, ours, peer, peer > 0 ? ours / peer : -1);
}

}  // namespace

int main(int argc, char* argv[]) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int L = argc > 2 ? std::atoi(argv[2]) : 100000;
    std::vector<std::string> seqs = korvi::bench::DriftFromRoot(n, L, 45, 0.1);
    std::mt19937 random(45);
    for (int k = 0; k < L / 100; ++k) {
        const std::size_t col = random() % static_cast<std::size_t>(L);
        for (std::string& s : seqs) s[col] = '-';
    }
    const SeqBuffer aligned = Record(seqs);

    // Unaligned for sorting: each sequence cut to a length of its own.
    SeqBuffer unaligned = aligned;
    unaligned.bAligned = false;
    for (std::string& s : unaligned.sSeq) s.resize(static_cast<std::size_t>(L / 2 + random() % (L / 2)));
    const std::filesystem::path fasta = std::filesystem::temp_directory_path() / "korvi_bench_sort.fa";
    {
        std::ofstream out(fasta);
        for (std::int32_t i = 0; i < unaligned.lNumSeq; ++i) out << ">" << unaligned.sSeqName[i] << "\n" << unaligned.sSeq[i] << "\n";
    }
    const double oursSort = SecondsOf(unaligned, DoWhat::SortByLength);
    const double seqkitSort =
        korvi::bench::SecondsOfCommand("seqkit sort -l -w 0 " + fasta.string() + " > /dev/null 2>&1");
    std::filesystem::remove(fasta);
    Ratio("sort by length / seqkit sort -l", oursSort, seqkitSort);

    const double oursPoly = SecondsOf(aligned, DoWhat::Polymorphic);
    const double oursGaps = SecondsOf(aligned, DoWhat::Delete, RidWhat::SharedGaps);
    std::string error;
    const std::string r = korvi::bench::RunApeOnAlignment(
        "manipulate", seqs,
        "x <- as.matrix(x)\n"
        "a <- system.time(y <- x[, seg.sites(x, strict = TRUE)])[['elapsed']]\n"
        "b <- system.time(z <- del.colgapsonly(x, threshold = 1))[['elapsed']]\n"
        "cat(a, b, '\\n')\n",
        error);
    double apePoly = -1, apeGaps = -1;
    std::istringstream(r) >> apePoly >> apeGaps;
    if (apePoly < 0) korvi::bench::PeerDidNotRun("R with ape", "r-cran-ape", error);
    Ratio("polymorphic sites / ape seg.sites", oursPoly, apePoly);
    Ratio("all-gap columns / ape del.colgapsonly", oursGaps, apeGaps);
    return 0;
}
