// The multiple aligners' share of the work: "Align by external MAFFT" (auto
// strategy) and "Align Sequences Using Clustalw" (the window's defaults) on
// the same sequences through the whole run (placeholders, files, the program,
// the checked read-back), beside mafft and clustalw started by hand on the
// same file: the target is a ratio of at most 1.05. Then the nucleotides of
// coding sequences placed under their aligned proteins, beside EMBOSS
// tranalign on the same files: the target is at most 0.5.
// Arguments: sequences and sites of the alignment, genes and codons of the
// back-alignment (default 500 1000 2000 1000).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ApePeer.h"
#include "CodonGenes.h"
#include "align/clustal/AlignedReadBack.h"
#include "align/clustal/ClustalDLL.h"
#include "align/external/AlignCod2AA.h"
#include "align/external/ExternalAlign.h"
#include "sequence/GenCode.h"
#include "sequence/Translate.h"

namespace {

using namespace korvi;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Reads the steady clock, so a change of the system time during a long run can't distort the
// result.
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Each sequence goes on one unwrapped line under its name. names is indexed by the position in
// seqs, so it must be at least as long. With tForU, U becomes T in a copy, and the caller's
// sequences keep their letters. The stream closes on return, so the file is complete before a
// command started afterwards reads it.
void WriteFasta(const fs::path& file, const std::vector<std::string>& names, const std::vector<std::string>& seqs,
                bool tForU) {
    std::ofstream out(file);
    for (std::size_t k = 0; k < seqs.size(); ++k) {
        std::string s = seqs[k];
        if (tForU) std::replace(s.begin(), s.end(), 'U', 'T');
        out << ">" << names[k] << "\n" << s << "\n";
    }
}

// The ratio is our time divided by the peer's: 2.10 s against 2.00 s prints 1.050. A peer time of
// zero or less prints -1.000 instead of dividing. The target is only printed beside the ratio, not
// checked.
void Report(const char* what, double ours, double peer, double target) {
    std::printf("%-40s ours %8.2f s   by hand %8.2f s   ratio %.3f (target %.2f)\n", what, ours, peer,
                peer > 0 ? ours / peer : -1.0, target);
}

}  // namespace

int main(int argc, char* argv[]) {
    // argc counts the program name, so the arguments take effect only when all four are given;
    // with fewer, all four defaults apply.
    const int count = argc > 4 ? std::atoi(argv[1]) : 500, length = argc > 4 ? std::atoi(argv[2]) : 1000;
    const int genes = argc > 4 ? std::atoi(argv[3]) : 2000, codons = argc > 4 ? std::atoi(argv[4]) : 1000;
    const fs::path dir = fs::temp_directory_path() / "korvi_bench_multiple_align";
    fs::create_directories(dir);
    std::vector<std::string> seqs = bench::DriftFromRoot(count, length, 49, 0.2);
    // Gaps are stripped before in.fas is written, so our runs and the commands by hand start from
    // the same unaligned sequences.
    for (std::string& s : seqs) s = align::WithoutGaps(s);
    const std::vector<std::string> placeholders = align::PlaceholderNames(seqs.size(), true);
    WriteFasta(dir / "in.fas", placeholders, seqs, false);

    // MAFFT.
    align::ExternalAlignJob job;
    job.program = align::ExternalProgram::MAFFT;
    job.programPath = align::ProgramOnPath("mafft");
    job.choice.strategy = 0;
    // The aligner works on a copy, because seqs is needed unaligned again for the clustalw request
    // below.
    std::vector<std::string> aligned = seqs;
    std::string error;
    auto start = Clock::now();
    // A failure is printed but doesn't stop the run, so the ratio reported below means something
    // only when no such message came before it.
    if (!align::AlignSetExternally(job, aligned, error)) std::printf("MAFFT failed: %s\n", error.c_str());
    const double oursMafft = Seconds(start);
    const double mafft = bench::SecondsOfCommand("mafft --auto --maxiterate 16 --inputorder --nuc " +
                                                 (dir / "in.fas").string() + " > " + (dir / "out.fas").string() +
                                                 " 2> /dev/null");
    Report("Align by external MAFFT", oursMafft, mafft, 1.05);

    // clustalw.
    align::ClustalRequest request;
    request.seqs = seqs;
    request.names = placeholders;
    start = Clock::now();
    const align::ClustalResult result = align::RunClustalAlignment(request);
    const double oursClustal = Seconds(start);
    if (result.outcome != align::ClustalOutcome::Aligned) std::printf("clustalw failed: %s\n", result.error.c_str());
    // The request above sets only sequences and names and leaves the rest at its defaults. The
    // options here are spelled out, so they have to follow those defaults if they change, or the
    // two times no longer measure the same work.
    const double clustalw = bench::SecondsOfCommand(
        "clustalw -INFILE=" + (dir / "in.fas").string() + " -OUTFILE=" + (dir / "out.aln").string() +
        " -TYPE=DNA -PWDNAMATRIX=iub -DNAMATRIX=iub -TRANSWEIGHT=0.5 -OUTORDER=INPUT -PWGAPOPEN=10 -PWGAPEXT=0.1"
        " -GAPOPEN=10 -GAPEXT=0.2 -MAXDIV=30 > /dev/null");
    Report("Align Sequences Using Clustalw", oursClustal, clustalw, 1.05);

    // Back-alignment: the proteins with a gap column every 50 residues.
    const std::vector<std::string> dna = bench::RandomSenseGenes(genes, codons, 106);
    sequence::SeqBuffer protein, nuc;
    for (int k = 0; k < genes; ++k) {
        const std::string name = "g" + std::to_string(k);
        std::string rna = dna[static_cast<std::size_t>(k)];
        // The back-alignment works on U, and WriteFasta turns it back into T for tranalign.
        std::replace(rna.begin(), rna.end(), 'T', 'U');
        const std::string aa = sequence::TranslateSeq(rna, 1, sequence::tGenCode().AAByCodon);
        std::string gapped;
        // The gap goes in front of residues 50, 100 and so on, at the same places in every
        // protein, so equally long proteins stay aligned. A protein of 1000 residues gets 20 gaps
        // and becomes 1020 columns wide.
        for (std::size_t j = 0; j < aa.size(); ++j) gapped += (j % 50 == 49 ? "-" : "") + std::string(1, aa[j]);
        protein.sSeq.push_back(gapped);
        protein.sSeqName.push_back(name);
        nuc.sSeq.push_back(rna);
        nuc.sSeqName.push_back(name);
    }
    protein.lNumSeq = nuc.lNumSeq = genes;
    // The width is taken from the first protein, gaps included, so at least one gene is needed.
    protein.lSeqLen = static_cast<std::int32_t>(protein.sSeq[0].size());
    nuc.lSeqLen = 3 * codons;
    protein.bAligned = true;
    protein.sSeqType = "AA";
    nuc.sSeqType = "Standard";
    nuc.bIsRNA = true;
    WriteFasta(dir / "nuc.fas", nuc.sSeqName, nuc.sSeq, true);
    WriteFasta(dir / "prot.fas", protein.sSeqName, protein.sSeq, false);
    start = Clock::now();
    // Uses the same codon table that made the proteins, so each codon agrees with the residue it
    // is placed under. Both buffers are filled before the clock starts.
    const align::Cod2AAResult placed =
        align::AlignNucToAlignedAA(protein, nuc, "nuc.fas", sequence::tGenCode().AAByCodon);
    const double oursBack = Seconds(start);
    if (placed.refusal) std::printf("back-alignment refused: %s\n", placed.refusal->text.c_str());
    const double tranalign = bench::SecondsOfCommand("tranalign -asequence " + (dir / "nuc.fas").string() +
                                                     " -bsequence " + (dir / "prot.fas").string() + " -outseq " +
                                                     (dir / "tran.fas").string() + " -auto");
    Report("Back-alignment of coding sequences", oursBack, tranalign, 0.5);
    // Comes last because the commands above read and write their files in this folder.
    fs::remove_all(dir);
    return 0;
}
