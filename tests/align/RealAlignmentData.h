#pragma once
// Real sequences for the aligner runs, in the letters a user's buffer holds:
// five woodmouse cytochrome b genes (ape's woodmouse as write.dna writes it,
// its unresolved "n" written "?" as the program's load offers to code them),
// ten Chlamydia tRNA genes written with U, and the woodmouse genes translated
// in the standard code, so that every TGA reads as a stop "*" and a codon
// with an unresolved base as "?".

#include <string>
#include <vector>

#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/GenCode.h"
#include "sequence/Translate.h"
#include "support/TempFolder.h"

namespace korvi::test {

inline std::vector<std::string> DataFileSequences(const std::string& relative) {
    const std::string path = std::string(KORVI_TEST_DATA) + "/" + relative;
    return seqio::ParseFASTA(ReadWholeFile(path), path).sSeq;
}

// As the program's load leaves nucleotides: upper case, U for T.
inline std::vector<std::string> AsLoaded(std::vector<std::string> seqs) {
    for (std::string& s : seqs) {
        s = UpperAscii(std::move(s));
        for (char& c : s)
            if (c == 'T') c = 'U';
    }
    return seqs;
}

inline std::vector<std::string> Woodmouse() { return AsLoaded(DataFileSequences("align/woodmouse5.fas")); }

// Every other gene in lower case: case is the buffer's own too.
inline std::vector<std::string> TRnaGenes() {
    std::vector<std::string> seqs = DataFileSequences("structure/ct_trna.fasta");
    for (std::size_t k = 1; k < seqs.size(); k += 2) seqs[k] = LowerAscii(seqs[k]);
    return seqs;
}

inline std::vector<std::string> WoodmouseProteins() {
    sequence::GenCodeTable standard;
    std::string name;
    sequence::GetGenCode(1, standard, name);
    std::vector<std::string> proteins;
    for (const std::string& gene : Woodmouse()) {
        std::string aa = sequence::TranslateSeq(gene, 1, standard.AAByCodon);
        for (char& c : aa)
            if (c == 'X') c = '?';
        proteins.push_back(std::move(aa));
    }
    return proteins;
}

// What an aligner keeps of such data, written out by hand: upper case, an
// unresolved "?" or a stop "*" as N (nucleotides) or X (amino acids).
inline std::string AsAlignerKeepsIt(std::string s, bool aminoAcids) {
    s = UpperAscii(std::move(s));
    for (char& c : s)
        if (c == '?' || c == '*') c = aminoAcids ? 'X' : 'N';
    return s;
}

inline std::vector<std::string> AsAlignerKeepsThem(std::vector<std::string> seqs, bool aminoAcids) {
    for (std::string& s : seqs) s = AsAlignerKeepsIt(std::move(s), aminoAcids);
    return seqs;
}

struct RealSet {
    const char* what;
    std::vector<std::string> seqs;
    bool aminoAcids;
};

inline std::vector<RealSet> RealSets() {
    return {{"woodmouse genes", Woodmouse(), false},
            {"tRNA genes", TRnaGenes(), false},
            {"woodmouse proteins", WoodmouseProteins(), true}};
}

}  // namespace korvi::test
