#pragma once
// The scoring scheme of pairwise alignment as the parameter window hands it
// over: gap penalties, the residue string and the square score table, and
// the lists and default penalties the window offers. The codon table of
// codon data is derived here from the amino-acid table and the genetic code.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "align/pairwise/AffineFunc.h"
#include "foundation/StrUtil.h"

namespace korvi::align {

struct AlnParam {
    std::int32_t lGapOpen = 0;
    std::int32_t lGapExtend = 0;
    std::string sCode;
    std::int32_t CodeLen = 0;
    ScoreTable SubMat;
    std::string sScoreMatName;
};

// The matrix names offered for a data kind (0 nucleotide, 1 amino acid,
// 2 codon), in file order, the position selected at first, and the default
// penalties by list position.
const std::vector<std::string>& SubMatNames(int Nuc0AA1Cod2);
int DefaultSubMatIndex(int Nuc0AA1Cod2);
std::int32_t DefaultGapOpen(int Nuc0AA1Cod2, int index);
std::int32_t DefaultGapExtend(int Nuc0AA1Cod2, int index);

// Reads matrix `index` for the kind and fills `param`: the 15 x 15 or 23 x 23
// symmetric table, or for codons the 64 x 64 codon table (sCode and CodeLen
// stay the 23 amino-acid letters). False when the reader refused (inside an
// error handler; see GetAASubMatCol); `param` is then unchanged.
bool ReadScoringScheme(int Nuc0AA1Cod2, int index, std::int32_t gapOpen, std::int32_t gapExtend, AlnParam& param);

// The longest sequence aligned in full for that much free memory (bytes; 0
// when unknown): the square root of a 100th (amino acids) or a 50th of it,
// rounded half to even, and 4000 without a figure.
std::int32_t FullAlignmentLimit(std::int64_t freeBytes, bool aminoAcids);

// What "Go" of the parameter window found.
enum class AlnParamGo { Accepted, BadGapOpen, BadGapExtend, MatrixRefused };

// The checks of "Go", in order, with their messages through the Host: each
// penalty a whole number of at least 0 (a fraction or a word refused with
// what was typed), then the matrix of list position `index` read. Accepted fills `param`.
// A refused penalty names its box (the window puts the default back there);
// a refused matrix has shown "Error in GetAASubMatCol" with the reader's
// reason and leaves the window open.
AlnParamGo CheckAlnParamGo(int Nuc0AA1Cod2, int index, const std::string& gapOpenText,
                           const std::string& gapExtendText, AlnParam& param);

// The text of the window's Help button.
const char* AlnParamHelpText();

// The square table of `side` letters unpacked from a packed lower triangle.
ScoreTable UnpackTriangle(const std::vector<std::int32_t>& SubMatCol, int side);

// CodMat(i, j) = SubMat(aa(i), aa(j)) - ND(i, j) over codon indices
// (16 x first + 4 x second + third, A C G T/U). A stop codon takes the "*"
// row when sCode has one; otherwise it scores the table's lowest entry
// against every codon, so that it never passes for an amino acid.
bool BuildCodonScoreMatrix(ScoreTable& CodMat, const std::array<char, 64>& AAByCodon, const ScoreTable& SubMat,
                           const std::string& sCode);

}  // namespace korvi::align
