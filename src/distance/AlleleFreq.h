#pragma once
// Distances between populations from allele frequencies (Cavalli-Sforza
// chord, Nei's standard distance, Reynolds' distance, and the stepwise-
// mutation distance on allele sizes), with bootstrap or jackknife replicates
// over loci; and the same distances between the rows of any frequency table.
//
// The file: a line with the numbers of populations and loci, a line with the
// alleles of each locus, then one line per population: its name and its
// frequencies locus by locus, either all of them or all but the last allele
// of each locus (which then receives 1 minus their sum). Tabs count as
// blanks, blank lines are skipped.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"
#include "numeric/Matrix.h"

namespace korvi::distance {

struct AlleleFreqData {
    std::vector<std::string> sPopName;
    numeric::Matrix dblAlleleFreq;  // population x allele column, loci in order
    std::int32_t lNumPop = 0;
    std::int32_t lNumLoci = 0;
    std::int32_t lNumAllele = 0;
    std::vector<std::int16_t> iAllelePerLocus;
    bool bAllAlleles = false;
};

// False with the reason (naming the line) in sError when the text is not a
// valid allele-frequency table: counts that are not whole numbers, missing
// populations or loci, non-numbers, frequencies outside 0..1 or a locus whose
// frequencies do not sum to 1 (within 0.001).
bool ParseAlleleFreqText(const std::string& sText, AlleleFreqData& data, std::string& sError);

// Model codes of AlleleFreqDist.
enum class AlleleModel { CavalliSforza = 0, Nei = 1, Reynolds = 2, Dsmm = 3 };

// D (P x P) receives the distances at (i, j), i > j. Two populations that
// share no allele have no Nei distance; they get twice the largest Nei
// distance of the other pairs. `text`, when given, receives the matrix as
// display text. Dsmm needs one size per allele column. Error 5 with a message
// for the chord distance when every locus has a single allele.
void AlleleFreqDistMatrix(AlleleModel model, const AlleleFreqData& data, numeric::Matrix& D, std::string* text,
                          const std::vector<std::int32_t>& vAlleleSize);

// The distances of the data (matrix 0) and of lNumResample - 1 replicates
// over loci (Boot1Jack2 1 bootstrap, else jackknife), named by population.
// False with the reason in sError when the text cannot be read.
bool AlleleFreqDist(const std::string& sText, AlleleModel model, std::int32_t lNumResample, std::int16_t Boot1Jack2,
                    std::vector<numeric::DistMatrix>& MatArray, std::int32_t& lNumOTU,
                    std::vector<std::string>& sSeqName, std::string& sOut, const std::vector<std::int32_t>& vAlleleSize,
                    std::string& sError);

// Distances between the rows of F (rows x columns, `loci` loci): mode 1
// chord, 0 Nei, 2 Reynolds; the lower triangle with the diagonal. Nei pairs
// without a shared column get twice the largest other distance.
void GetAlleleFreqDist(const numeric::Matrix& F, std::int32_t rows, std::int32_t columns, std::int32_t loci,
                       std::int32_t mode, numeric::Matrix& D);
// The same with columns i and j left out for the pair (i, j); any mode other
// than 0 and 1 is Reynolds.
void GetProfileDistNoSelf(const numeric::Matrix& F, std::int32_t rows, std::int32_t columns, std::int32_t loci,
                          std::int32_t mode, numeric::Matrix& D);

}  // namespace korvi::distance
