// Three timings of the codon-usage reports beside codonw, run on the same
// genes written as FASTA, in the same run:
//   1. the effective number of codons (default options) on 20,000 random
//      genes of 1,000 codons, beside codonw's Nc (seconds; target: at most
//      half codonw's time);
//   2. RSCU and Nc with details on, as the two commands report them, on
//      seqinr's ec999 (999 E. coli genes) written ten times over, beside
//      codonw -enc -gc3s -rscu on the same file, each in turn five times
//      (the medians of the CPU seconds, and the first run's; target: at
//      most 1.0 x codonw's); large blocks are kept for reuse, as the program
//      keeps them;
//   3. (first) the same as whole processes, as a user pays for them: this program
//      started again with "--whole FASTA REPORT" reads the file with the
//      program's FASTA reader, writes both reports into REPORT and ends, in
//      turn with codonw -enc -gc3s -rscu -nomenu -silent -nowarn writing its
//      own files (CPU seconds of each whole process, its start and exit
//      included, and the CPU of our first run alone; target: at most 1.0 x
//      codonw's).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AlternatingPeer.h"
#include "CodonGenes.h"
#include "CpuSeconds.h"
#include "MissingPeer.h"
#include "WholeProcess.h"
#include "analysis/codonusage/CodSeqUtil.h"
#include "analysis/codonusage/mGPR.h"
#include "foundation/Host.h"
#include "foundation/LargeMemory.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/GenCode.h"

namespace {

constexpr int kGenes = 20000;

void NcOfRandomGenes(benchmark::State& state) {
    const std::vector<std::string> genes = korvi::bench::RandomSenseGenes(kGenes, 1000, 7);
    const std::vector<std::string> names(kGenes, "gene");
    for (auto _ : state) {
        std::string out;
        korvi::analysis::codonusage::ComputeNc(genes, names, kGenes, false, 1, true, true, out,
                                               korvi::silentHost().progress());
        benchmark::DoNotOptimize(out);
    }
    state.counters["codonw_seconds"] = korvi::bench::PeerSeconds(genes, "codonw genes.fa -enc -nomenu -silent");
}
BENCHMARK(NcOfRandomGenes)->Unit(benchmark::kSecond)->Iterations(1);

struct Genes {
    std::vector<std::string> seqs, names;
};

// seqinr's ec999 (999 E. coli genes) written ten times over as FASTA, in T.
void WriteEcoliTenTimes(const std::filesystem::path& file) {
    const std::string script =
        "suppressMessages(library(seqinr)); data(ec999); "
        "x <- paste0('>', names(ec999), '\\n', toupper(sapply(ec999, paste, collapse = '')), '\\n'); "
        "cat(rep(x, 10), sep = '', file = '" + file.string() + "')";
    if (std::system(("/usr/bin/Rscript -e \"" + script + "\" >/dev/null 2>&1").c_str()) != 0)
        korvi::bench::PeerDidNotRun("R's seqinr", "r-cran-seqinr");
}

// The same genes as the buffer holds them (capitals, U).
Genes EcoliTenTimes() {
    const auto file = std::filesystem::temp_directory_path() / "korvi_bench_ec999.fa";
    WriteEcoliTenTimes(file);
    Genes ten;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        if (line[0] == '>') {
            ten.names.push_back(line.substr(1));
            ten.seqs.emplace_back();
        } else {
            for (char c : line) ten.seqs.back() += c == 'T' ? 'U' : c;
        }
    }
    std::filesystem::remove(file);
    if (ten.seqs.size() != 9990) korvi::bench::PeerDidNotRun("R's seqinr", "r-cran-seqinr", "no 999 genes");
    return ten;
}

// codonw's CPU seconds on the genes; the benchmark ends when it does not run.
double CodonwCpuSeconds(const std::vector<std::string>& genes, const std::string& options) {
    const double before = korvi::bench::ChildrenCpuSeconds();
    if (korvi::bench::PeerSeconds(genes, "codonw genes.fa " + options) < 0)
        korvi::bench::PeerDidNotRun("codonw", "codonw");
    return korvi::bench::ChildrenCpuSeconds() - before;
}

void RSCUAndNcOfEcoliDetailed(benchmark::State& state) {
    korvi::KeepLargeBlocksForReuse();  // as the program does at start-up
    const Genes genes = EcoliTenTimes();
    const long n = static_cast<long>(genes.seqs.size());
    // Each side in turn, so that both see the same load.
    std::vector<double> ours, codonw;
    for (auto _ : state) {
        const double before = korvi::bench::SelfCpuSeconds();
        std::string rscu, nc;
        korvi::analysis::codonusage::ReportRSCU(genes.seqs, genes.names, n, korvi::sequence::tGenCode().AAByCodon,
                                                true, rscu);
        korvi::analysis::codonusage::ComputeNc(genes.seqs, genes.names, n, true, 1, true, true, nc,
                                               korvi::silentHost().progress());
        ours.push_back(korvi::bench::SelfCpuSeconds() - before);
        benchmark::DoNotOptimize(rscu);
        benchmark::DoNotOptimize(nc);
        state.PauseTiming();
        codonw.push_back(CodonwCpuSeconds(genes.seqs, "-enc -gc3s -rscu -nomenu -silent"));
        state.ResumeTiming();
    }
    // The first run fills fresh memory, which costs more than the work on a
    // virtual machine; the later ones reuse it, as the program does.
    state.counters["first_cpu_seconds"] = ours.front();
    state.counters["first_ratio"] = ours.front() / codonw.front();
    state.counters["cpu_seconds"] = korvi::bench::MedianOf(ours);
    state.counters["codonw_cpu_seconds"] = korvi::bench::MedianOf(codonw);
    state.counters["ratio"] = korvi::bench::MedianOf(ours) / korvi::bench::MedianOf(codonw);  // target: at most 1.0
}
BENCHMARK(RSCUAndNcOfEcoliDetailed)->Unit(benchmark::kSecond)->Iterations(5);

// One run in a fresh process, as a user starts it: the FASTA file read, T
// made U as the buffer holds genes, both reports written to a file.
int WholeRun(const std::string& fasta, const std::string& reportFile) {
    korvi::KeepLargeBlocksForReuse();  // as the program does at start-up
    const double start = korvi::bench::SelfCpuSeconds();
    korvi::seqio::SeqRecords genes = korvi::seqio::ReadFASTAFile(fasta);
    for (std::string& g : genes.sSeq)
        for (char& c : g)
            if (c == 'T') c = 'U';
    std::string rscu, nc;
    korvi::analysis::codonusage::ReportRSCU(genes.sSeq, genes.sSeqName, genes.lNumSeq,
                                            korvi::sequence::tGenCode().AAByCodon, true, rscu);
    korvi::analysis::codonusage::ComputeNc(genes.sSeq, genes.sSeqName, genes.lNumSeq, true, 1, true, true, nc,
                                           korvi::silentHost().progress());
    std::ofstream(reportFile, std::ios::binary) << rscu << "\n" << nc;
    std::printf("first %.4f\n", korvi::bench::SelfCpuSeconds() - start);
    return genes.lNumSeq > 0 && !rscu.empty() && !nc.empty() ? 0 : 1;
}

// Run before anything else: a process started from this one counts this
// one's peak memory in its own, which must still be that of a fresh one.
void WholeProcessesBesideCodonw() {
    const auto folder = std::filesystem::temp_directory_path() / "korvi_bench_codon_whole";
    std::filesystem::create_directories(folder);
    WriteEcoliTenTimes(folder / "genes.fa");
    const auto result = korvi::bench::WholeProcessesInTurn(
        {korvi::bench::SelfPath(), "--whole", "genes.fa", "report.txt"},
        {"codonw", "genes.fa", "cw.out", "cw.blk", "-enc", "-gc3s", "-rscu", "-nomenu", "-silent", "-nowarn"},
        folder.string(), "codonw", "codonw", 7);
    std::filesystem::remove_all(folder);
    result.print("RSCU and Nc with details, ec999 x 10 (9,990 genes)", "codonw", "first", 1.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--whole") return WholeRun(argv[2], argv[3]);
    WholeProcessesBesideCodonw();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
