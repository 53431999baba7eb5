/*
 * Supplies the lists and default penalties a parameter dialog offers, checks what was typed into
 * it, and builds the score table an alignment uses. CheckAlnParamGo runs the checks and hands good
 * penalties to ReadScoringScheme, which reads a packed triangle, unfolds it with UnpackTriangle
 * and, for codons, expands it through BuildCodonScoreMatrix. One list position ties everything
 * together: it picks the name, the two penalties and the record in the matrix file, so the lists
 * must stay in the same order and of the same length.
 */
#include "align/pairwise/PairwiseAlnParam.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "align/pairwise/SubMatFiles.h"
#include "foundation/CatchError.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/GenCode.h"

namespace korvi::align {

namespace {

constexpr char kNucGapOpen[] = "12,90,90";
constexpr char kNucGapExtend[] = "5,30,30";
// 25 entries, one for each amino-acid name in SubMatNames; position 7, Blosum62, gives 20 here and
// 2 in the extension list.
constexpr char kAAGapOpen[] = "25,22,25,21,22,24,20,20,20,20,20,28,19,19,31,21,24,20,20,34,48,66,20,27,280";
constexpr char kAAGapExtend[] = "2,2,2,2,3,3,2,2,3,3,3,5,3,3,6,5,9,3,3,5,12,3,2,5,47";

// Splits the list at its commas and converts the part at index, so index 1 of "12,90,90" gives 90.
// The closing zero byte counts as a separator too; otherwise the last number would never be
// stored.
std::int32_t DefaultAt(const char* list, int index) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = list;; ++p) {
        if (*p == ',' || *p == '\0') {
            parts.push_back(part);
            part.clear();
            if (*p == '\0') break;
        } else {
            part += *p;
        }
    }
    if (index < 0 || static_cast<std::size_t>(index) >= parts.size())
        RaiseError(errnum::SubscriptOutOfRange, "frmPairwiseAlnParam");
    return std::stoi(parts[static_cast<std::size_t>(index)]);
}

// Compares the two indices as three base-4 digits, weights 16, 4 and 1. For 0 and 6 the digits are
// 0,0,0 and 0,1,2, so the result is 2.
int CodonDifferences(int i, int j) {
    int n = 0;
    for (int w = 16; w >= 1; w /= 4) n += (i / w) % 4 != (j / w) % 4;
    return n;
}

}  // namespace

const std::vector<std::string>& SubMatNames(int Nuc0AA1Cod2) {
    static const std::vector<std::string> nuc{"Standard IUB", "Transition bias", "Transition bias 2"};
    static const std::vector<std::string> aa{
        "Blosum30", "Blosum35", "Blosum40", "Blosum45", "Blosum50", "Blosum55", "Blosum60", "Blosum62", "Blosum65",
        "Blosum70", "Blosum75", "Blosum80", "Blosum85", "Blosum90", "Blosum100", "BlosumN", "Pam40", "Pam120",
        "Pam250", "StadenPep1", "StadenPep2", "Structure-based", "Gonnet", "JTT92", "Johnson & Overington"};
    return Nuc0AA1Cod2 == 0 ? nuc : aa;
}

int DefaultSubMatIndex(int Nuc0AA1Cod2) { return Nuc0AA1Cod2 == 0 ? 2 : 7; }

std::int32_t DefaultGapOpen(int Nuc0AA1Cod2, int index) {
    return DefaultAt(Nuc0AA1Cod2 == 0 ? kNucGapOpen : kAAGapOpen, index);
}

std::int32_t DefaultGapExtend(int Nuc0AA1Cod2, int index) {
    return DefaultAt(Nuc0AA1Cod2 == 0 ? kNucGapExtend : kAAGapExtend, index);
}

// A side of 24 needs 24 * 25 / 2 = 300 entries. Extra entries are ignored, which lets a 23-letter
// table be cut from the same 300: the first 276 are its rows and the last 24 are the row of the
// stop.
ScoreTable UnpackTriangle(const std::vector<std::int32_t>& SubMatCol, int side) {
    if (SubMatCol.size() < static_cast<std::size_t>(side) * (side + 1) / 2)
        RaiseError(errnum::SubscriptOutOfRange, "UnpackTriangle");
    ScoreTable t(side);
    std::size_t k = 0;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c <= r; ++c) t.at(r, c) = t.at(c, r) = SubMatCol[k++];
    return t;
}

bool BuildCodonScoreMatrix(ScoreTable& CodMat, const std::array<char, 64>& AAByCodon, const ScoreTable& SubMat,
                           const std::string& sCode) {
    std::array<int, 256> letter;
    letter.fill(-1);
    for (std::size_t k = 0; k < sCode.size() && static_cast<int>(k) < SubMat.side(); ++k)
        letter[static_cast<unsigned char>(sCode[k])] = static_cast<int>(k);
    // Starts at 0, so the penalty for a letter outside the table is never positive, even if the
    // table has no negative entry.
    std::int32_t lowest = 0;
    for (int a = 0; a < SubMat.side(); ++a)
        for (int b = 0; b < SubMat.side(); ++b) lowest = std::min(lowest, SubMat.at(a, b));
    ScoreTable out(64);
    for (int i = 0; i < 64; ++i) {
        const int a = letter[static_cast<unsigned char>(AAByCodon[i])];
        for (int j = 0; j < 64; ++j) {
            const int b = letter[static_cast<unsigned char>(AAByCodon[j])];
            // A letter outside the table (the stop without a "*" row) is no
            // amino acid: it gets the strongest penalty the table knows.
            const std::int32_t aa = a < 0 || b < 0 ? lowest : SubMat.at(a, b);
            // Two codons of the same amino acid that differ in one position score one less than a
            // codon against itself.
            out.at(i, j) = aa - CodonDifferences(i, j);
        }
    }
    CodMat = std::move(out);
    return true;
}

// With 400,000,000 bytes free the limit is sqrt(4,000,000) = 2000 for amino acids and
// sqrt(8,000,000), rounded to 2828, otherwise.
std::int32_t FullAlignmentLimit(std::int64_t freeBytes, bool aminoAcids) {
    if (freeBytes <= 0) return 4000;
    return static_cast<std::int32_t>(std::nearbyint(std::sqrt(static_cast<double>(freeBytes) / (aminoAcids ? 100 : 50))));
}

AlnParamGo CheckAlnParamGo(int Nuc0AA1Cod2, int index, const std::string& gapOpenText,
                           const std::string& gapExtendText, AlnParam& param) {
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    std::string refused;
    const auto open = TypedWhole(gapOpenText, "Gap Open Penalty", 0, kMost, refused);
    if (!open) {
        host().message(refused);
        return AlnParamGo::BadGapOpen;
    }
    const auto extend = TypedWhole(gapExtendText, "Gap extension", 0, kMost, refused);
    if (!extend) {
        host().message(refused);
        return AlnParamGo::BadGapExtend;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= SubMatNames(Nuc0AA1Cod2).size())
        RaiseError(errnum::SubscriptOutOfRange, "frmPairwiseAlnParam");
    bool read = false;
    // The reader may raise or just return false; both leave read false, and only a raised error
    // adds its description to the message.
    const auto failure = CatchRunError([&] { read = ReadScoringScheme(Nuc0AA1Cod2, index, *open, *extend, param); });
    if (!read) {
        std::string text = "Error in GetAASubMatCol";
        if (failure) text += kCrLf + kCrLf + failure->description;
        host().message(text, MsgButtons::OK, MsgIcon::Information);
        return AlnParamGo::MatrixRefused;
    }
    return AlnParamGo::Accepted;
}

const char* AlnParamHelpText() {
    return "The default gap open (GO) and gap extension (GE) penalties depends on which substitution you choose. I "
           "have set the default GO = 3*(average match score) and GE = 1.5*(average mismatch score) of the chosen "
           "substitution matrix.";
}

bool ReadScoringScheme(int Nuc0AA1Cod2, int index, std::int32_t gapOpen, std::int32_t gapExtend, AlnParam& param) {
    std::string code;
    std::vector<std::int32_t> triangle;
    const bool read = Nuc0AA1Cod2 == 0 ? GetNucSubMatCol(index, code, triangle)
                                       : GetAASubMatCol(index, false, code, triangle);
    if (!read) return false;
    AlnParam p;
    p.lGapOpen = gapOpen;
    p.lGapExtend = gapExtend;
    p.sCode = code;
    p.CodeLen = static_cast<std::int32_t>(code.size());
    p.sScoreMatName = SubMatNames(Nuc0AA1Cod2).at(static_cast<std::size_t>(index));
    if (Nuc0AA1Cod2 == 2) {
        // The 24-letter table keeps the stop's own row for stop codons.
        BuildCodonScoreMatrix(p.SubMat, sequence::tGenCode().AAByCodon, UnpackTriangle(triangle, 24), kAASubMatCode);
    } else {
        p.SubMat = UnpackTriangle(triangle, p.CodeLen);
    }
    // Assigned last, so param keeps its old contents when a read or a build step fails.
    param = std::move(p);
    return true;
}

}  // namespace korvi::align
