// MAFFT and MUSCLE runs: the argument lists, the output taken back only when
// it matches what was sent, the codon placement, and the buffer compared with
// mafft, muscle, EMBOSS tranalign and pal2nal run by hand on the same files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "align/RealAlignmentData.h"
#include "align/clustal/AlignedReadBack.h"
#include "align/clustal/ClustalDLL.h"
#include "align/external/ExternalAlign.h"
#include "foundation/DOSOutput.h"
#include "foundation/WorkerLease.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/GenCode.h"
#include "sequence/Translate.h"
#include "support/Leases.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF, which a plain char above 127 may be.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Only the capital U is replaced, so the text must be in capitals already.
std::string TForU(std::string s) {
    std::replace(s.begin(), s.end(), 'U', 'T');
    return s;
}

TEST(ExternalAlign, ArgumentListsFollowTheWindowsChoices) {
    ExternalAlignChoice c;
    // An untouched choice means L-INS-i, 16 refinement rounds and the input order; the flag picks
    // --amino or --nuc.
    EXPECT_EQ(MafftArguments(c, false, "IN"),
              Strings({"--localpair", "--maxiterate", "16", "--inputorder", "--nuc", "IN"}));
    // The strategies without refinement, and auto, keep theirs: the box is not read.
    c.strategy = 2;
    // This text would be refused if it were read, as the loop below shows, so getting a list back
    // proves that the strategy does not look at it.
    c.maxIterate = "abc";
    EXPECT_EQ(MafftArguments(c, true, "IN"),
              Strings({"--retree", "2", "--maxiterate", "0", "--inputorder", "--amino", "IN"}));
    c.strategy = 0;
    c.inputOrder = false;
    // A path with a blank stays one element without quotes, as the arguments are a list and not a
    // shell line.
    EXPECT_EQ(MafftArguments(c, false, "a b"), Strings({"--auto", "--reorder", "--nuc", "a b"}));
    // With no strategy chosen no strategy option is written, but the iterations are read. "2.0" is
    // a whole number and is passed on as 2.
    c.strategy = -1;
    c.maxIterate = "2.0";
    EXPECT_EQ(MafftArguments(c, false, "I"), Strings({"--maxiterate", "2", "--reorder", "--nuc", "I"}));
    EXPECT_EQ(MuscleArguments(c, "I", "O"), Strings({"-align", "I", "-output", "O", "-refineiters", "2"}));
    // The strategy is still -1 here, so the box is read. A fraction, a negative number, trailing
    // letters, an empty box and nan are each refused, and the message must name the box; MUSCLE's
    // list refuses the same texts.
    for (const char* typed : {"abc", "2.5", "-1", "", "16x", "nan"}) {
        c.maxIterate = typed;
        const CaughtError refused = test::Raised([&] { MafftArguments(c, false, "I"); });
        EXPECT_TRUE(refused.refusal) << typed;
        EXPECT_NE(refused.description.find("\"Max Iterate\""), std::string::npos) << refused.description;
        EXPECT_REFUSAL(MuscleArguments(c, "I", "O"));
    }
    // The default is an index into the list, so inserting a strategy before it would silently
    // select another one.
    EXPECT_EQ(MafftStrategyList().at(kDefaultMafftStrategy), "L-INS-i (accurate but slow)");
}

TEST(ExternalAlign, CodonsFallUnderTheirAlignedResidues) {
    Strings codons{"AUGAAA", "AUGCCCAAA", "AUGAA"};
    // Each residue takes the next three letters and each gap becomes three: M-K over AUGAAA gives
    // AUG, ---, AAA. The last gene has only AA left for its K, so one gap fills the codon and the
    // rows stay equally long.
    AlignCodToAA(codons, {"M-K", "MPK", "M-K"}, 3, 3);
    EXPECT_EQ(codons, Strings({"AUG---AAA", "AUGCCCAAA", "AUG---AA-"}));  // a short one is never read past its end
    const auto& code = sequence::tGenCode().AAByCodon;
    // A stop as the last codon and whole codons of gaps are no problem, and an empty text means
    // that the data are fit.
    EXPECT_EQ(CodonDataProblem({"AUGAAAUAA", "AUG---AAG"}, code), "");
    // Eight letters leave two over after two codons.
    EXPECT_NE(CodonDataProblem({"AUGAAAUA"}, code).find("partial codon"), std::string::npos);
    // UAA is followed by another codon here, so it counts as an internal stop. Sequences and
    // codons are numbered from 1 in the message.
    EXPECT_NE(CodonDataProblem({"AUGAAA", "AUGUAAAAA"}, code).find("Sequence 2 has a stop codon at codon 2"),
              std::string::npos);
    EXPECT_EQ(CodonDataProblem({"AUG", "---"}, code), "Sequence 2 is empty.");
}

// Each test gets a fixture and a temporary folder of its own, but calls within one test write to
// the same hand and tool files, so a result must be read before the next run. The expected
// alignments come from the installed programs, which have to be on the path.
class ExternalRuns : public ::testing::Test {
protected:
    // The program itself on the same FASTA file; output read by Biopython's
    // rules: records by title word, letters as written.
    Strings ByHand(std::vector<std::string> args, const Strings& seqs, bool toStdout) {
        const Strings names = PlaceholderNames(seqs.size(), true);
        seqio::WriteFASTA(temp / "hand.fas", seqs, names, static_cast<long>(seqs.size()), true);
        for (std::string& a : args) {
            // Only an argument that is exactly IN or OUT is replaced by a path. The list was taken
            // by value, so the caller's stays as it was.
            if (a == "IN") a = temp / "hand.fas";
            if (a == "OUT") a = temp / "hand.out";
        }
        ConsoleCommand c;
        c.arguments = args;
        // MAFFT writes its alignment to standard output and MUSCLE to the file it is given; both
        // end up in hand.out, so one reading serves them.
        if (toStdout) c.standardOutput = temp / "hand.out";
        DOSOutput dos;
        std::string err, out;
        // A failure is recorded with EXPECT, since gtest's ASSERT returns without a value and
        // cannot stand in a function that returns one.
        EXPECT_TRUE(dos.ExecuteCommand(c, err, true, out)) << err;
        const seqio::SeqRecords r = seqio::ParseFASTA(test::ReadWholeFile(temp / "hand.out"));
        std::map<std::string, std::string> byName;
        // The map puts the rows in the order of their titles whatever order the program wrote them
        // in. That is the input order only as long as the placeholder titles sort as text like
        // their numbers. Capitals are needed because MAFFT writes nucleotides in small letters.
        for (std::size_t k = 0; k < r.sSeq.size(); ++k) byName[r.sSeqName[k]] = Upper(r.sSeq[k]);
        Strings rows;
        for (const auto& [name, row] : byName) rows.push_back(row);
        return rows;
    }
    std::string RunTool(const std::vector<std::string>& args) {
        DOSOutput dos;
        std::string err, out;
        ConsoleCommand c;
        c.arguments = args;
        c.standardOutput = temp / "tool.out";
        EXPECT_TRUE(dos.ExecuteCommand(c, err, true, out)) << err;
        // Starting the program and its ending well are checked apart, as a tool can run and still
        // report an error.
        EXPECT_TRUE(dos.lastRun().succeeded()) << out;
        const std::string text = test::ReadWholeFile(temp / "tool.out");
        EXPECT_NE(text.find('>'), std::string::npos) << args.front() << " wrote no records: " << out;
        // After the failure is recorded, a single empty record keeps the parser supplied with a
        // title; the callers' at(k) then throws for the missing rows.
        return text.find('>') == std::string::npos ? ">none\n" : text;
    }
    // Everything not set here keeps its default, so the lists run by hand must spell out those
    // defaults: --localpair, 16 rounds, the input order.
    ExternalAlignJob Job(ExternalProgram p) {
        ExternalAlignJob j;
        j.program = p;
        j.programPath = ProgramOnPath(p == ExternalProgram::MAFFT ? "mafft" : "muscle");
        j.AAByCodon = sequence::tGenCode().AAByCodon;
        return j;
    }
    test::TempFolder temp;
};


// The lengths run from 26 to 32, so no alignment is possible without gaps. The first sequence
// reads ACG UAC GUA GCU AGC UAG in codons, a stop at codon 6 that the Clustal test relies on.
const Strings kDna{"ACGUACGUAGCUAGCUAGCAUUGACCAGGA", "ACGUACGAGCUAGCUAGCUUGACCAGGA",
                   "ACGUCGUAGCUAGUAGCAUUGCCAGG", "ACGAACGUAGCUAGCUAGCAUUGACAGGA", "ACGUACGUAGCUAGCUAGCAUUGACCAGGAUU"};

TEST_F(ExternalRuns, BufferEqualsMafftAndMuscleByHand) {
    Strings seqs = kDna;
    std::string error;
    ASSERT_TRUE(AlignSetExternally(Job(ExternalProgram::MAFFT), seqs, error)) << error;
    // The call replaced seqs with the aligned rows, so the run by hand has to start from kDna.
    EXPECT_EQ(seqs, ByHand({"mafft", "--localpair", "--maxiterate", "16", "--inputorder", "--nuc", "IN"}, kDna, true));
    seqs = kDna;
    ASSERT_TRUE(AlignSetExternally(Job(ExternalProgram::MUSCLE), seqs, error)) << error;
    EXPECT_EQ(seqs, ByHand({"muscle", "-align", "IN", "-output", "OUT", "-refineiters", "16"}, kDna, false));
}

TEST_F(ExternalRuns, CodonsThroughTranslationsEqualTranalignAndPal2nal) {
    // tranalign loses its way on a stop codon after a gap: the oracle's genes end before theirs.
    const Strings codons{"AUGAAACCCGGGUUUAAACUGGUGGCGGAAAGCACC", "AUGAAAGGGUUUAAACUGGUGGCGGAUAGCACC",
                         "AUGCCCGGGUUUCCCAAACUGGUGGCGGAAAGCACCGGC", "AUGAAACCCGGGAAACUGGCGGAAAGCACC"};
    // As codons, the set is translated, the proteins are aligned and the codons are laid under
    // them. The loop repeats these steps outside the code under test, with two independent tools
    // for the last one.
    for (ExternalProgram p : {ExternalProgram::MAFFT, ExternalProgram::MUSCLE}) {
        ExternalAlignJob job = Job(p);
        job.asCodons = true;
        Strings seqs = codons;
        std::string error;
        ASSERT_TRUE(AlignSetExternally(job, seqs, error)) << error;
        // The same proteins aligned by hand, then the codons placed by the two tools.
        Strings proteins;
        for (const std::string& c : codons) {
            proteins.push_back(sequence::TranslateSeq(c, 1, job.AAByCodon));
        }
        const Strings aligned =
            p == ExternalProgram::MAFFT
                ? ByHand({"mafft", "--localpair", "--maxiterate", "16", "--inputorder", "--amino", "IN"}, proteins,
                         true)
                : ByHand({"muscle", "-align", "IN", "-output", "OUT", "-refineiters", "16"}, proteins, false);
        const Strings names = PlaceholderNames(codons.size(), true);
        Strings dna;
        // The tools get the genes with T for U, so the rows are brought to T as well before they
        // are compared.
        for (const std::string& c : codons) dna.push_back(TForU(c));
        // pal2nal wants bare titles.
        const auto fasta = [&](const Strings& rows) {
            std::string text;
            for (std::size_t k = 0; k < rows.size(); ++k) text += ">" + names[k] + "\n" + rows[k] + "\n";
            return text;
        };
        test::WriteWholeFile(temp / "nuc.fa", fasta(dna));
        test::WriteWholeFile(temp / "prot.fa", fasta(aligned));
        // tranalign takes the genes first and the aligned proteins second; pal2nal takes them the
        // other way round.
        const seqio::SeqRecords tranalign = seqio::ParseFASTA(RunTool({"tranalign", "-asequence", temp / "nuc.fa",
                                                                       "-bsequence", temp / "prot.fa", "-outseq",
                                                                       "stdout", "-auto"}));
        const seqio::SeqRecords pal2nal =
            seqio::ParseFASTA(RunTool({"pal2nal.pl", temp / "prot.fa", temp / "nuc.fa", "-output", "fasta"}));
        for (std::size_t k = 0; k < codons.size(); ++k) {
            // at(k) throws if a tool returned fewer records than there are genes.
            EXPECT_EQ(TForU(seqs[k]), Upper(tranalign.sSeq.at(k))) << k;
            EXPECT_EQ(TForU(seqs[k]), Upper(pal2nal.sSeq.at(k))) << k;
            // Each protein column, residue or gap, becomes three letters: 13 columns give rows of
            // 39.
            EXPECT_EQ(seqs[k].size(), 3 * aligned[0].size());
        }
    }
}

// The options of an untouched choice, with IN left for ByHand to replace by its own file.
std::vector<std::string> MafftByHand(bool aminoAcids) {
    return {"mafft", "--localpair", "--maxiterate", "16", "--inputorder", aminoAcids ? "--amino" : "--nuc", "IN"};
}

TEST_F(ExternalRuns, RealDataAlignAsTheAlignerAlignsWhatItKeepsAndComeBackInTheirOwnLetters) {
    for (const test::RealSet& set : test::RealSets()) {
        // The run by hand starts from the letters as the aligner gets them, because the job may
        // not send the originals unchanged.
        const Strings sent = test::AsAlignerKeepsThem(set.seqs, set.aminoAcids);
        for (ExternalProgram p : {ExternalProgram::MAFFT, ExternalProgram::MUSCLE}) {
            SCOPED_TRACE(std::string(set.what) + " through " + ExternalProgramName(p));
            ExternalAlignJob job = Job(p);
            job.aminoAcids = set.aminoAcids;
            Strings seqs = set.seqs;
            std::string error;
            ASSERT_TRUE(AlignSetExternally(job, seqs, error)) << error;
            for (std::size_t k = 0; k < seqs.size(); ++k) {
                // With the gaps taken out, each row must be the original letter for letter, so a
                // residue changed for the aligner has to be put back.
                EXPECT_EQ(WithoutGaps(seqs[k]), set.seqs[k]) << k;
                EXPECT_EQ(seqs[k].size(), seqs[0].size()) << k;
            }
            const Strings hand = p == ExternalProgram::MAFFT
                                     ? ByHand(MafftByHand(set.aminoAcids), sent, true)
                                     : ByHand({"muscle", "-align", "IN", "-output", "OUT", "-refineiters", "16"},
                                              sent, false);
            // The rows came back in their own letters, so they are reduced in the same way as the
            // input before they can equal the aligner's.
            EXPECT_EQ(test::AsAlignerKeepsThem(seqs, set.aminoAcids), hand);
        }
    }
}

// The aligners' own threads come from the lease of cores (the argument each
// is given), and their alignments are those of the aligner run by hand
// without threads, on one thread as on many.
TEST_F(ExternalRuns, AlignersTakeTheirThreadsFromTheLeaseWithTheSameAlignments) {
    const test::RealSet set = test::RealSets().front();
    const Strings sent = test::AsAlignerKeepsThem(set.seqs, set.aminoAcids);
    for (ExternalProgram p : {ExternalProgram::MAFFT, ExternalProgram::MUSCLE}) {
        const bool mafft = p == ExternalProgram::MAFFT;
        const Strings hand =
            mafft ? ByHand(MafftByHand(set.aminoAcids), sent, true)
                  : ByHand({"muscle", "-align", "IN", "-output", "OUT", "-refineiters", "16"}, sent, false);
        ExternalAlignJob job = Job(p);
        const std::string standIn = temp / "stand-in", asked = temp / "asked";
        // The script notes its arguments and then becomes the real program through exec, so output
        // and exit status are the program's own. The > empties the note on each run, leaving only
        // the latest arguments. The text takes in the real path, so it must be written before
        // programPath is replaced below.
        test::WriteWholeFile(standIn, "#!/bin/sh\necho \"$@\" > '" + asked + "'\nexec '" + job.programPath + "' \"$@\"\n");
        fs::permissions(standIn, fs::perms::owner_all);
        job.programPath = standIn;
        std::vector<test::LeaseWay> ways = test::LeaseWays();
        // A case of exactly one thread is added, so the comparison also covers a run without any
        // parallel work.
        ways.push_back({"one thread", 1, std::nullopt, 1});
        for (const test::LeaseWay& way : ways) {
            SCOPED_TRACE(ExternalProgramName(p) + " on " + way.name);
            // The lease holds until the end of this pass, so LeasedThreads below still gives the
            // number the run was given.
            const test::LeaseOf lease(way.threads, way.cores);
            Strings seqs = set.seqs;
            std::string error;
            ASSERT_TRUE(AlignSetExternally(job, seqs, error)) << error;
            EXPECT_EQ(test::AsAlignerKeepsThem(seqs, set.aminoAcids), hand);
            const std::string threads = std::to_string(LeasedThreads());
            EXPECT_LE(LeasedThreads(), way.most);
            const std::string arguments = test::ReadWholeFile(asked);
            // The space or line end after the number keeps 1 from matching 16. For MUSCLE the line
            // end also shows that the option comes last. MAFFT's --threadit 0 keeps its iterative
            // refinement out of the threads, where the result could depend on their number.
            EXPECT_NE(arguments.find(mafft ? "--thread " + threads + " --threadit 0 " : " -threads " + threads + "\n"),
                      std::string::npos)
                << arguments;
        }
    }
}

TEST_F(ExternalRuns, FailingAlignersAndFailingSetsChangeNothing) {
    // Writes a small shell program and makes it executable, as the job starts it directly by its
    // path.
    const auto script = [&](const std::string& name, const std::string& body) {
        const std::string path = temp / name;
        test::WriteWholeFile(path, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    };
    // The cases are a death by signal, an error status with a message, success without output,
    // success with only a message, and an alignment of one sequence where five were sent. Success
    // alone is therefore not enough: the output is held against what was sent.
    struct Case {
        ExternalProgram program;
        std::string path;
        const char* error;
        bool whole;  // the message is all of the error
    } cases[] = {
        {ExternalProgram::MAFFT, script("mafft_crash", "kill -SEGV $$"), "MAFFT:", false},
        {ExternalProgram::MAFFT, script("mafft_fails", "echo bad option >&2; exit 1"),
         "MAFFT ended with status 1: bad option", true},
        {ExternalProgram::MAFFT, script("mafft_silent", "exit 0"), "MAFFT wrote no alignment.", true},
        {ExternalProgram::MUSCLE, script("muscle_silent", "exit 0"), "MUSCLE wrote no alignment.", true},
        {ExternalProgram::MUSCLE, script("muscle_says", "echo out of memory >&2"),
         "MUSCLE wrote no alignment.\r\nout of memory", true},
        {ExternalProgram::MAFFT, script("mafft_fewer", "printf '>S0\\nACGUACGUAGCUAGCUAGCAUUGACCAGGA\\n'"),
         "returned 1 sequences", false},
    };
    for (const Case& c : cases) {
        ExternalAlignJob job = Job(c.program);
        job.programPath = c.path;
        // Each case starts from a fresh copy, so the comparison at the end of the loop shows that
        // this failure left the sequences alone.
        Strings seqs = kDna;
        std::string error;
        EXPECT_FALSE(AlignSetExternally(job, seqs, error));
        if (c.whole)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(seqs, kDna);
    }
    // Binary data: refused before any run.
    Strings binary{"0110100", "011100"};
    std::string why;
    EXPECT_FALSE(AlignSetExternally(Job(ExternalProgram::MUSCLE), binary, why));
    // The message names the first sequence and its first unfit letter.
    EXPECT_EQ(why, "Sequence 1 holds \"0\", which no aligner takes for a residue.");
    // One set that cannot be aligned fails the run; no set changes.
    std::vector<Strings> sets{kDna, {"ACGU", "---"}};
    // Seven is the length of no sequence here, so any write to the lengths would show.
    std::vector<std::int32_t> lengths{7, 7};
    std::string error;
    // The first set could be aligned, yet it must stay as it was: results are handed over only
    // once every set has succeeded.
    EXPECT_FALSE(AlignDataSets(Job(ExternalProgram::MUSCLE), sets, lengths, error));
    EXPECT_EQ(error, "Data set 2: Sequence 2 is empty.");
    EXPECT_EQ(sets[0], kDna);
    EXPECT_EQ(lengths, (std::vector<std::int32_t>{7, 7}));
    // With the second set made fit, the same call goes through, and 7 gives way to the real row
    // length.
    sets[1] = {"ACGUAC", "ACUAC"};
    std::vector<std::size_t> seen;
    ASSERT_TRUE(AlignDataSets(Job(ExternalProgram::MUSCLE), sets, lengths, error,
                              [&](std::size_t k) { seen.push_back(k); }))
        << error;
    EXPECT_EQ(lengths[1], static_cast<std::int32_t>(sets[1][0].size()));
    EXPECT_EQ(WithoutGaps(sets[1][1]), "ACUAC");
    // The callback gets each set's index, counted from 0, once and in order, while the error
    // message above counts from 1.
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1}));
}

TEST_F(ExternalRuns, ClustalAlignsEverySetWithOneArgumentList) {
    ClustalChoices choices;
    // The blank in the input name checks that the path reaches the program as one argument.
    const std::string input = temp / "in put.fas", output = temp / "out.aln";
    // The list is made once and names fixed files, so every set passes through the same input and
    // output in turn.
    const std::vector<std::string> pieces = ClustalArguments(choices, {input, output, {}, true});
    // The genes of the second set end in stop codons, which the codon check allows; only the first
    // set stands in the way of a run as codons.
    std::vector<Strings> sets{kDna, {"AUGAAACCCGGGUUUAAAUGA", "AUGAAAGGGUUUAAAUAA", "AUGCCCGGGUUUCCCAAAUAG",
                                     "AUGAAACCCGGGAAAUGA", "AUGAAAUGA"}};
    // Starts empty, so the call itself has to size it to one length for each set.
    std::vector<std::int32_t> lengths;
    std::string error;
    // The first set is no coding sequence: as codons it is refused, and nothing changes.
    EXPECT_FALSE(AlignDataSetsWithClustal(pieces, input, output, false, false, true, sequence::tGenCode().AAByCodon, sets,
                                          lengths, error));
    EXPECT_NE(error.find("Data set 1: Sequence 1 has a stop codon at codon 6"), std::string::npos) << error;
    // The refusal for codons must leave the sets as they were, because the next call aligns the
    // same ones as plain nucleotides.
    EXPECT_EQ(sets[0], kDna);
    ASSERT_TRUE(AlignDataSetsWithClustal(pieces, input, output, false, false, false, sequence::tGenCode().AAByCodon, sets,
                                         lengths, error))
        << error;
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(lengths[k], static_cast<std::int32_t>(sets[k][0].size()));
        for (const std::string& s : sets[k]) EXPECT_EQ(s.size(), sets[k][0].size());
    }
}

TEST_F(ExternalRuns, ClustalSetsOfRealDataComeBackInTheirOwnLetters) {
    // Nucleotide and protein sets run apart, because one argument list serves a whole call and
    // bIsAA is part of it.
    for (const bool aminoAcids : {false, true}) {
        std::vector<Strings> sets;
        for (const test::RealSet& set : test::RealSets())
            if (set.aminoAcids == aminoAcids) sets.push_back(set.seqs);
        // The call overwrites the sets, so the originals are kept for the comparison.
        const std::vector<Strings> before = sets;
        ClustalChoices choices;
        choices.bIsAA = aminoAcids;
        const std::string input = temp / "in.fas", output = temp / "out.aln";
        std::vector<std::int32_t> lengths;
        std::string error;
        ASSERT_TRUE(AlignDataSetsWithClustal(ClustalArguments(choices, {input, output, {}, true}), input, output,
                                             false, aminoAcids, false, sequence::tGenCode().AAByCodon, sets, lengths,
                                             error))
            << error;
        for (std::size_t j = 0; j < sets.size(); ++j)
            for (std::size_t k = 0; k < sets[j].size(); ++k) {
                // Any letter that Clustal changes or drops would show here, once the gaps are
                // taken out.
                EXPECT_EQ(WithoutGaps(sets[j][k]), before[j][k]) << j << " " << k;
                EXPECT_EQ(static_cast<std::int32_t>(sets[j][k].size()), lengths[j]) << j << " " << k;
            }
    }
}

}  // namespace
}  // namespace korvi::align
