/*
 * Aligns sets of sequences by running an outside program on files, and puts codons back under
 * their aligned translations. AlignSetExternally strips gaps, translates codon data, writes FASTA
 * under placeholder names, has RunAligner start the program and checks what comes back.
 * AlignDataSets repeats this for each set, and AlignDataSetsWithClustal takes a similar path
 * through AlignQuiet; both work on copies and hand them over through CommitSets once the last set
 * has succeeded. The argument builders turn the window's choices into command lines.
 */
#include "align/external/ExternalAlign.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "align/clustal/AlignedReadBack.h"
#include "align/clustal/ClustalDLL.h"
#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/StrUtil.h"
#include "foundation/WorkerLease.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/Translate.h"
#include "tree/build/KORVIDLL.h"

namespace korvi::align {

namespace {

// Only the gaps of their aligned rows matter: the codons fill them.
std::vector<std::string> Translations(const std::vector<std::string>& codons, const std::array<char, 64>& code) {
    std::vector<std::string> out;
    out.reserve(codons.size());
    for (const std::string& s : codons) out.push_back(sequence::TranslateSeq(s, 1, code));
    return out;
}

// Tells three failures apart, in this order: the command could not be executed, it ended with a
// status other than success, or it left no usable alignment in output. The first that applies
// fills error; an empty text from NoAlignmentProblem means success.
bool RunAligner(const ExternalAlignJob& job, const tree::PrivateFolder& folder, const std::string& input,
                const std::string& output, std::string& error) {
    ConsoleCommand command;
    command.workingFolder = folder.path();
    command.arguments = {job.programPath};
    // The aligners' own threads count against the lease; MAFFT refines on
    // one thread, as a run without threads does, so that the alignment
    // stays the same.
    const std::string threads = std::to_string(LeasedThreads());
    std::vector<std::string> rest;
    if (job.program == ExternalProgram::MAFFT) {
        // The thread options go in ahead of rest, because MafftArguments ends with the input file.
        command.arguments.insert(command.arguments.end(), {"--thread", threads, "--threadit", "0"});
        rest = MafftArguments(job.choice, job.aminoAcids || job.asCodons, input);
        command.standardOutput = output;
    } else {
        rest = MuscleArguments(job.choice, input, output);
        rest.insert(rest.end(), {"-threads", threads});
    }
    command.arguments.insert(command.arguments.end(), rest.begin(), rest.end());
    DOSOutput runner;
    std::string why, printed;
    const std::string name = ExternalProgramName(job.program);
    if (!runner.ExecuteCommand(command, why, true, printed)) {
        error = name + ": " + why;
        return false;
    }
    if (!runner.lastRun().succeeded()) {
        error = name + " ended with status " + std::to_string(runner.lastRun().exitCode) + ": " + LastWords(printed);
        return false;
    }
    error = NoAlignmentProblem(output, name, printed);
    return error.empty();
}

}  // namespace

std::string ExternalProgramName(ExternalProgram program) {
    return program == ExternalProgram::MAFFT ? "MAFFT" : program == ExternalProgram::MUSCLE ? "MUSCLE" : "CLUSTAL";
}

std::string ExternalProgramPackage(ExternalProgram program) {
    return program == ExternalProgram::MAFFT ? "mafft" : program == ExternalProgram::MUSCLE ? "muscle" : "clustalw";
}

// An entry's position is the strategy index that MafftStrategyOptions and
// MafftStrategyTakesMaxIterate work on, so the three have to change together;
// kDefaultMafftStrategy, 4, is the L-INS-i entry.
const std::vector<std::string>& MafftStrategyList() {
    static const std::vector<std::string> list{"auto",
                                               "FFT-NS-1 (fast, progressive+rough guide tree)",
                                               "FFT-NS-2 (a bit slower)",
                                               "G-INS-i (accurate but slow)",
                                               "L-INS-i (accurate but slow)",
                                               "E-INS-i (accurate but slow)"};
    return list;
}

// Indexes 1 and 2 fix --maxiterate at 0 here, while for 3 to 5 MafftArguments adds the typed
// count. An index outside the list, such as -1, adds no option.
std::vector<std::string> MafftStrategyOptions(int strategyIndex) {
    switch (strategyIndex) {
        case 0: return {"--auto"};
        case 1: return {"--retree", "1", "--maxiterate", "0"};
        case 2: return {"--retree", "2", "--maxiterate", "0"};
        case 3: return {"--globalpair"};
        case 4: return {"--localpair"};
        case 5: return {"--genafpair"};
        default: return {};
    }
}

std::string MaxIterateText(const std::string& typed) {
    return std::to_string(RequireTypedWhole(typed, "Max Iterate", 0, std::numeric_limits<std::int32_t>::max()));
}

bool MafftStrategyTakesMaxIterate(int strategyIndex) { return strategyIndex < 0 || strategyIndex > 2; }

// Strategy 4 with count "16", input order kept and amino acids gives --localpair --maxiterate 16
// --inputorder --amino and then the input file. The count is parsed only when the strategy takes
// it, so text left in the hidden box cannot stop a run with strategies 0 to 2.
std::vector<std::string> MafftArguments(const ExternalAlignChoice& choice, bool aminoAcids, const std::string& input) {
    std::vector<std::string> args = MafftStrategyOptions(choice.strategy);
    if (MafftStrategyTakesMaxIterate(choice.strategy)) {
        args.push_back("--maxiterate");
        args.push_back(MaxIterateText(choice.maxIterate));
    }
    args.push_back(choice.inputOrder ? "--inputorder" : "--reorder");
    args.push_back(aminoAcids ? "--amino" : "--nuc");
    args.push_back(input);
    return args;
}

std::vector<std::string> MuscleArguments(const ExternalAlignChoice& choice, const std::string& input,
                                         const std::string& output) {
    return {"-align", input, "-output", output, "-refineiters", MaxIterateText(choice.maxIterate)};
}

// Works on a gap-free copy of each sequence and leaves seqs as it is, so a caller that goes on to
// AlignCodToAA has to strip the gaps itself.
std::string CodonDataProblem(const std::vector<std::string>& seqs, const std::array<char, 64>& AAByCodon) {
    for (std::size_t k = 0; k < seqs.size(); ++k) {
        const std::string bare = WithoutGaps(seqs[k]);
        const std::string number = "Sequence " + std::to_string(k + 1);
        // An empty sequence has to be caught first, since 0 % 3 is 0 and the next test would let
        // it through.
        if (bare.empty()) return number + " is empty.";
        if (bare.size() % 3 != 0)
            return number + " ends in a partial codon: codon sequences aligned through their translations must "
                            "hold whole codons.";
        const std::string aa = sequence::TranslateSeq(bare, 1, AAByCodon);
        // A stop is accepted as the last codon only. In a translation of 3 residues, a first "*"
        // at index 1 gives 2 < 3 and is reported as codon 2; at index 2, 3 < 3 is false and the
        // sequence passes.
        const std::size_t stop = aa.find('*');
        if (stop != std::string::npos && stop + 1 < aa.size())
            return number + " has a stop codon at codon " + std::to_string(stop + 1) +
                   ". Please align such sequences as nucleotide sequences.";
    }
    return {};
}

bool AlignSetExternally(const ExternalAlignJob& job, std::vector<std::string>& seqs, std::string& error,
                        std::vector<std::size_t>* order) {
    // Holds the sequences without any earlier gaps. For codon data these are the very codons that
    // are put back under the aligned translations at the end.
    std::vector<std::string> inputs;
    inputs.reserve(seqs.size());
    for (const std::string& s : seqs) inputs.push_back(WithoutGaps(s));
    for (std::size_t k = 0; k < inputs.size(); ++k)
        if (inputs[k].empty()) {
            error = "Sequence " + std::to_string(k + 1) + " is empty.";
            return false;
        }
    if (job.asCodons) {
        error = CodonDataProblem(inputs, job.AAByCodon);
        if (!error.empty()) return false;
    }
    // The aligned rows are checked against sent when they come back, while the program reads the
    // separate set that AlignerInputs returns.
    const std::vector<std::string> sent = job.asCodons ? Translations(inputs, job.AAByCodon) : inputs;
    const bool aminoAcids = job.aminoAcids || job.asCodons;
    const std::optional<std::vector<std::string>> toAligner = AlignerInputs(sent, aminoAcids, error);
    if (!toAligner) return false;
    const std::vector<std::string> names = PlaceholderNames(sent.size(), true);
    // Has to stay in scope until output has been read, since both files lie in it.
    tree::PrivateFolder folder;
    const std::string input = folder / "qel_in.fas", output = folder / "qel_out.fas";
    seqio::WriteFASTA(input, *toAligner, names, static_cast<long>(sent.size()), !aminoAcids);
    if (!RunAligner(job, folder, input, output, error)) return false;
    AlignedBack back;
    seqio::SeqRecords records;
    // An exception while reading becomes the ordinary false with a reason, so that AlignDataSets
    // can name the set it happened in.
    try {
        // Read without the name of its private file, which is gone once the
        // run is over: the message names the program instead.
        records = seqio::ParseFASTA(GetFileText(output), "");
    } catch (const std::exception& e) {
        error = ExternalProgramName(job.program) + "'s output cannot be read as an alignment: " + e.what();
        return false;
    }
    if (!TakeAlignmentBack(records, names, sent, aminoAcids, back, error)) return false;
    if (order) *order = back.order;
    if (job.asCodons) {
        // This width is in residues; AlignCodToAA makes the rows three times as wide.
        const auto length = static_cast<std::int32_t>(back.aligned.front().size());
        AlignCodToAA(inputs, back.aligned, static_cast<std::int32_t>(inputs.size()), length);
        seqs = std::move(inputs);
    } else {
        seqs = std::move(back.aligned);
    }
    return true;
}

// Walks each protein row and moves next forward only at residues. For codons "AUGGCC" under "M-A",
// M takes characters 0 to 2, the gap leaves columns 3 to 5 alone, and A puts characters 3 to 5
// into columns 6 to 8: "AUG---GCC". The codon sequences must be free of gaps, which would be
// copied as if they were bases. Both vectors need at least lNumSeq entries, or at() throws.
void AlignCodToAA(std::vector<std::string>& sSeqCod, const std::vector<std::string>& sSeqAA, std::int32_t lNumSeq,
                  std::int32_t lSeqLenAA) {
    const auto width = static_cast<std::size_t>(std::max<std::int32_t>(lSeqLenAA, 0));
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        const std::string& aa = sSeqAA.at(static_cast<std::size_t>(i));
        const std::string& codons = sSeqCod.at(static_cast<std::size_t>(i));
        // Filled with gaps from the start, so gap columns and residues without codons need no
        // writing. It is a separate string because codons refers to the element that is replaced
        // at the end.
        std::string out(3 * width, '-');
        std::size_t next = 0;
        for (std::size_t j = 0; j < width && j < aa.size(); ++j) {
            if (aa[j] == '-') continue;
            // Takes no more than what is left, and the inner min keeps the unsigned subtraction
            // from wrapping. With 5 characters and next at 3, take is 2 and the third column stays
            // "-"; once next reaches 5, take is 0. Replacing take characters by as many keeps the
            // row's width.
            const std::size_t take = std::min<std::size_t>(3, codons.size() - std::min(next, codons.size()));
            out.replace(3 * j, take, codons, next, take);
            next += take;
        }
        sSeqCod[static_cast<std::size_t>(i)] = std::move(out);
    }
}

namespace {

std::string InSet(std::size_t k, const std::string& why) { return "Data set " + std::to_string(k + 1) + ": " + why; }

// The lengths have to be read before aligned is moved into sets. Each is the size of the set's
// first row, or 0 for a set without rows.
void CommitSets(std::vector<std::vector<std::string>>& sets, std::vector<std::vector<std::string>>& aligned,
                std::vector<std::int32_t>& lengths) {
    lengths.assign(aligned.size(), 0);
    for (std::size_t k = 0; k < aligned.size(); ++k)
        lengths[k] = aligned[k].empty() ? 0 : static_cast<std::int32_t>(aligned[k].front().size());
    sets = std::move(aligned);
}

}  // namespace

bool AlignDataSets(const ExternalAlignJob& job, std::vector<std::vector<std::string>>& sets,
                   std::vector<std::int32_t>& lengths, std::string& error,
                   const std::function<void(std::size_t)>& progress) {
    std::vector<std::vector<std::string>> aligned = sets;
    for (std::size_t k = 0; k < aligned.size(); ++k) {
        std::string why;
        if (!AlignSetExternally(job, aligned[k], why)) {
            error = InSet(k, why);
            return false;
        }
        // Called once the set is done, with an index from 0, whereas the messages of InSet count
        // from 1.
        if (progress) progress(k);
    }
    CommitSets(sets, aligned, lengths);
    return true;
}

// pieces stays the same for the whole run, so the sets go through the same two files in turn, and
// the rows of one must be taken back before the next is written.
bool AlignDataSetsWithClustal(const std::vector<std::string>& pieces, const std::string& inputFile,
                              const std::string& alignedFile, bool delGap, bool aminoAcids, bool asCodons,
                              const std::array<char, 64>& AAByCodon, std::vector<std::vector<std::string>>& sets,
                              std::vector<std::int32_t>& lengths, std::string& error,
                              const std::function<void(std::size_t)>& progress) {
    std::vector<std::vector<std::string>> aligned = sets;
    for (std::size_t k = 0; k < aligned.size(); ++k) {
        std::vector<std::string>& set = aligned[k];
        // Codon sequences lose their gaps even without delGap: AlignCodToAA takes the next three
        // characters for each residue, so a gap left in would shift the codons after it.
        // CodonDataProblem would not notice, as it strips a copy of its own.
        if (delGap || asCodons)
            for (std::string& s : set) s = WithoutGaps(s);
        if (asCodons) {
            if (const std::string why = CodonDataProblem(set, AAByCodon); !why.empty()) {
                error = InSet(k, why);
                return false;
            }
        }
        // Goes into AlignQuiet unaligned and comes back as the aligned rows. For codon data, set
        // keeps the codons meanwhile, because they are needed afterwards.
        std::vector<std::string> rows = asCodons ? Translations(set, AAByCodon) : set;
        const bool rowsAreAminoAcids = aminoAcids || asCodons;
        std::string why;
        const std::optional<std::vector<std::string>> toAligner = AlignerInputs(rows, rowsAreAminoAcids, why);
        if (!toAligner) {
            error = InSet(k, why);
            return false;
        }
        const std::vector<std::string> names = PlaceholderNames(rows.size(), false);
        seqio::WriteFASTA(inputFile, *toAligner, names, static_cast<long>(rows.size()), !rowsAreAminoAcids);
        std::int32_t length = 0;
        if (!AlignQuiet(rows, names, length, pieces, alignedFile, rowsAreAminoAcids, why)) {
            error = InSet(k, why);
            return false;
        }
        if (asCodons)
            AlignCodToAA(set, rows, static_cast<std::int32_t>(set.size()), length);
        else
            set = std::move(rows);
        if (progress) progress(k);
    }
    CommitSets(sets, aligned, lengths);
    return true;
}

}  // namespace korvi::align
