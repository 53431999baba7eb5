// The genetic codes, translation and codon counts against independent
// programs: Biopython's code tables and translation, EMBOSS transeq and cusp.
// Codes 1..17 are the published tables 1-6, 9-16 and 21-23; code 18 is the
// program's own table and has no oracle. Only clean codons are compared: the
// oracles resolve ambiguity codes (GCN as A) where this program writes X.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "sequence/CodonCount.h"
#include "sequence/GenCode.h"
#include "sequence/SequenceTestSupport.h"
#include "sequence/Translate.h"
#include "support/TempFolder.h"

namespace korvi::sequence {
namespace {

using testing::RunOracle;

// Keeps the loops below to the codes an oracle knows; code 18 is left out.
constexpr std::int16_t kPublishedCodes = 17;

GenCodeTable Code(std::int16_t id) {
    GenCodeTable code;
    std::string name;
    GetGenCode(id, code, name);
    return code;
}

// Works on its own copy, so the RNA sequences stay as they are for this program's functions.
std::string ToDNA(std::string s) {
    std::replace(s.begin(), s.end(), 'U', 'T');
    return s;
}

// Random sequences of whole random codons, stops included.
std::vector<std::string> RandomCodingSequences(std::mt19937& rng, int count) {
    // Both ends of each range are included, so a sequence has at least one codon and no record is
    // empty.
    std::uniform_int_distribution<int> codons(1, 200), codon(0, 63);
    std::vector<std::string> sequences;
    for (int i = 0; i < count; ++i) {
        std::string s;
        // Drawing from the codon list gives clean codons only, which the comparison needs.
        for (int k = codons(rng); k > 0; --k) s += CodonTexts()[codon(rng)];
        sequences.push_back(s);
    }
    return sequences;
}

// FASTA records: name -> sequence, lines joined.
std::map<std::string, std::string> ReadFasta(const std::string& text) {
    std::map<std::string, std::string> records;
    std::istringstream in(text);
    std::string line, name;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == '>')
            name = line.substr(1, line.find(' ') - 1);
        else
            records[name] += line;
    }
    return records;
}

TEST(OracleCrossCheck, CodeTablesAndStopsEqualBiopython) {
    // Python walks the bases in the order A, C, G, U, so its letters come out by codon index as in
    // AAByCodon. A codon absent from the forward table is printed as a stop.
    std::vector<std::string> arguments = {
        "/usr/bin/python3", "-c",
        "import sys\n"
        "from Bio.Data import CodonTable\n"
        "b='ACGU'\n"
        "for n in sys.argv[1:]:\n"
        "  t=CodonTable.unambiguous_rna_by_id[int(n)]\n"
        "  print(n, ''.join(t.forward_table.get(x+y+z,'*') for x in b for y in b for z in b),\n"
        "        ','.join(sorted(t.stop_codons)))\n"};
    for (std::int16_t id = 1; id <= kPublishedCodes; ++id)
        arguments.push_back(std::to_string(Code(id).lTransTableID));
    std::istringstream bio(RunOracle(arguments));

    for (std::int16_t id = 1; id <= kPublishedCodes; ++id) {
        const GenCodeTable code = Code(id);
        std::string table, letters, stops;
        bio >> table >> letters >> stops;
        // The output is read in the order the numbers were passed. A missing line would shift all
        // the later ones, so the test stops at the first number that does not fit.
        ASSERT_EQ(table, std::to_string(code.lTransTableID));
        EXPECT_EQ(std::string(code.AAByCodon.begin(), code.AAByCodon.end()), letters) << "code " << id;
        std::string ours;
        // Stops in codon index order are also in alphabetical order, which matches the sorted list
        // from Python.
        for (const auto& stop : GetStopCodons(code)) ours += (ours.empty() ? "" : ",") + std::string(stop.data(), 3);
        EXPECT_EQ(ours, stops) << "code " << id;
    }
}

TEST(OracleCrossCheck, TranslationsEqualBiopythonAndTranseq) {
    test::TempFolder dir;
    std::mt19937 rng(20261212);
    std::map<std::int16_t, std::vector<std::string>> sequences;
    {
        // The enclosing braces close this file before Python opens it; otherwise its last lines
        // might still be in the buffer.
        std::ofstream bioInput(dir / "bio.txt", std::ios::binary);
        for (std::int16_t id = 1; id <= kPublishedCodes; ++id) {
            sequences[id] = RandomCodingSequences(rng, 200);
            std::ofstream fasta(dir / ("code" + std::to_string(id) + ".fa"), std::ios::binary);
            for (std::size_t i = 0; i < sequences[id].size(); ++i) {
                // Biopython gets the RNA text with the published table number on each line,
                // transeq the same sequences as DNA.
                bioInput << Code(id).lTransTableID << " " << sequences[id][i] << "\n";
                fasta << ">s" << i << "\n" << ToDNA(sequences[id][i]) << "\n";
            }
        }
    }
    std::istringstream bio(RunOracle({"/usr/bin/python3", "-c",
                                "import sys\n"
                                "from Bio.Seq import Seq\n"
                                "for line in open(sys.argv[1]):\n"
                                "  n,s=line.split()\n"
                                "  print(Seq(s).translate(table=int(n)))\n",
                                dir / "bio.txt"}));

    int compared = 0;
    for (std::int16_t id = 1; id <= kPublishedCodes; ++id) {
        const GenCodeTable code = Code(id);
        const auto transeq = ReadFasta(RunOracle({"transeq", "-sequence", dir / ("code" + std::to_string(id) + ".fa"),
                                            "-outseq", "stdout", "-table", std::to_string(code.lTransTableID),
                                            "-frame", "1", "-auto"}));
        // Checked before the lookups by name, so that a lost record is reported as a wrong count.
        ASSERT_EQ(transeq.size(), sequences[id].size()) << "code " << id;
        for (std::size_t i = 0; i < sequences[id].size(); ++i) {
            const std::string ours = TranslateSeq(sequences[id][i], 1, code.AAByCodon);
            std::string theirs;
            // One stream holds the answers for all codes, so these loops must run in the order in
            // which the input was written.
            std::getline(bio >> std::ws, theirs);
            EXPECT_EQ(ours, theirs) << "Biopython, code " << id << ", sequence " << i;
            // The records of transeq carry the frame after the name, so s0 comes back as s0_1.
            EXPECT_EQ(ours, transeq.at("s" + std::to_string(i) + "_1")) << "transeq, code " << id << ", sequence " << i;
            ++compared;
        }
    }
    // Guards against loops that compare nothing.
    EXPECT_EQ(compared, 17 * 200);
}

TEST(OracleCrossCheck, CodonCountsEqualCusp) {
    test::TempFolder dir;
    std::mt19937 rng(7);
    // Lengths need not be multiples of three, so the handling of one or two bases left at the end
    // is compared too.
    std::uniform_int_distribution<int> length(0, 900), base(0, 3);
    std::vector<std::string> sequences;
    {
        std::ofstream fasta(dir / "cds.fa", std::ios::binary);
        for (int i = 0; i < 300; ++i) {
            std::string s(length(rng), ' ');
            for (auto& c : s) c = "ACGU"[base(rng)];
            if (s.empty()) continue;  // the reader would drop an empty record
            sequences.push_back(s);
            fasta << ">c" << i << "\n" << ToDNA(s) << "\n";
        }
    }
    // Left unset on purpose of the check: CountCodons must write all 64 counts itself and not add
    // to them.
    std::array<std::int64_t, 64> ours;
    CountCodons(sequences, static_cast<std::int32_t>(sequences.size()), ours);

    std::istringstream cusp(RunOracle({"cusp", "-sequence", dir / "cds.fa", "-outfile", "stdout", "-auto"}));
    std::map<std::string, std::int64_t> theirs;
    for (std::string line; std::getline(cusp, line);) {
        // Comment and blank lines carry no codon.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string codon, aa, fraction, frequency;
        std::int64_t number = -1;
        // The count is the fifth field. On a shorter line the number stays -1, which equals no
        // count.
        fields >> codon >> aa >> fraction >> frequency >> number;
        // Back to U, so that the keys match CodonTexts().
        std::replace(codon.begin(), codon.end(), 'T', 'U');
        theirs[codon] = number;
    }
    // All 64 codons must be listed, or the lookups below would throw for a missing one.
    ASSERT_EQ(theirs.size(), 64u);
    std::int64_t total = 0;
    for (int x = 0; x < 64; ++x) {
        EXPECT_EQ(ours[x], theirs.at(CodonTexts()[x])) << CodonTexts()[x];
        total += ours[x];
    }
    // Some 300 sequences of 450 bases on average give about 45000 codons, so 40000 leaves room for
    // the draw.
    EXPECT_GT(total, 40000);  // the counts compared are not all zero
}

}  // namespace
}  // namespace korvi::sequence
