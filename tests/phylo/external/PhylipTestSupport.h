#pragma once
// What the PHYLIP tests share: a small DNA alignment, the programs where
// they stand, a run by hand and the keystrokes a run sends.

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/LineBreak.h"
#include "phylo/external/PhylipPlans.h"
#include "phylo/external/PhylipRun.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "support/TempFolder.h"

namespace korvi::phylo::external::testing {

using Strings = std::vector<std::string>;

inline const Strings kDna = {
    "TTCCCCCATGCAATTCGGAATCCTGTCCGTAATGTAGACGAAATAGAAGAGCGTTTTACGGAGGATACCAAATTCCTCCTTATTCAGGGCTTAATCAGAGATAAGCCAGGCCTCTCCGCCCCCTTACAAAAGCAGTTGCACCTAACCACG",
    "CTCCCCCATGCAATTCGGAATCCTGTCCGTAACGAAGGCGAAATAGAAGAGCGTCTTACGGAGGATACCAAATTCCTCCTTATTCAGGGCTTATTCAGAAATAAGCCAGGGCTCTCCACCCCCTTATAAAAGCAGGTGCACCTAACCACG",
    "TTTCCTAATGCAATTCAAAATCATATTCGTAATGTGGCCGAAATAGTAAACCATATTATGGAGGATACTAACTCCCCTCTTATTCAGGAGCTAACCTGAGGTAGGCCAGGTCTCTCAGCCCCCTTATAAAAGCTGTTGCACCCAGCCAAG",
    "TTTCCTAATGCAATTCACAATCATATTCGTAGTGTGGTCAAAGTAGTAAACCATATTATGGAGGATACTAACTCCCCTCTTATCCAGGGGCCAACCTGAGGTAGGCCAGGTCTCGCAGCACCCTTATAAAAGCTGCTGCACCCAGCTAAA",
    "TTTCTTAATGCAACTCACAATCATATTCGTAGTGTGGTCAAAGTAGTAAACCATGTTTTTGAGGATACTAACTCCCCTCTTATCCAGGGGCCAACCTGGGGTAGGCCAGGTCTAGCAGCACCCTTATGAAAGCTGCTGTACCCAGCTAAG",
    "ATTCCTCATGCAATTCAAAATCATGTCTGTAGTGTAGTCGAAATACTAAACTATTCTACGGTGGATGCCGAATTCCTCCTTATTCAGCATCTAACCTGAGGTATAACAGGCCTCTACGCATCCTTATAAAACTTGTTGCACCTAGTCAAG"};
inline const Strings kDnaNames = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"};

inline std::string ProgramPath(PhylipProgram program) { return PhylipDefaultFolder() + PhylipProgramName(program); }

// The program run by hand in a folder of its own: infile, intree and the
// keystroke file as the user would prepare them.
struct HandRun {
    std::string outfile, outtree;
};
inline HandRun RunByHand(PhylipProgram program, const Strings& seqs, const Strings& names, const std::string& intree,
                  const Strings& keys) {
    test::TempFolder folder;
    std::string changes;
    test::WriteWholeFile(folder / "infile", seqio::PhylipInterleavedText(seqs, names, static_cast<long>(names.size()),
                                                                   static_cast<long>(seqs[0].size()), 10, changes));
    if (!intree.empty()) test::WriteWholeFile(folder / "intree", intree + kCrLf);
    test::WriteWholeFile(folder / "keys", KeystrokeText(keys));
    const std::string command =
        "cd '" + folder.path() + "' && " + ProgramPath(program) + " < keys > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return {test::ReadWholeFile(folder / "outfile"), test::ReadWholeFile(folder / "outtree")};
}

inline Strings Keys(const PhylipOptions& o, long seed, double R = 2.0) {
    PhylipRunSettings s;
    std::string focus;
    EXPECT_TRUE(PreparePhylipRun(o, seed, s, focus)) << focus;
    s.R = R;
    Strings keys = s.prefix;
    const Strings tail = MainTail(o, s);
    keys.insert(keys.end(), tail.begin(), tail.end());
    return keys;
}

}  // namespace korvi::phylo::external::testing
