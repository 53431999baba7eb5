#pragma once
// The least-squares test of the molecular clock: the distance matrix of the
// chosen distance, the fits of one tree with and without a clock, the
// statistics that compare them, and the reports for one matrix, for several
// given matrices and for resampled sequences.
//
// Trees reach these runs with the placeholder names ("xzxz" + 0-based
// index) in place of the OTU names; the reports show the names.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
class Random;
}

namespace korvi::phylo::clock {

// The distance picked in the panel: its list position and text, the gamma
// shape of F84 and TN93 (0: none) and the Ka weight of "Li93Weighted".
struct DistChoice {
    std::int16_t iDisIndex = 0;
    double dblAlpha = 0.0;
    double dblKsKaWt = 0.5;
    std::string sDisName;
};

// 0 no resampling, 1 bootstrap, 2 jackknife; the number of data sets.
struct ResampleChoice {
    std::int16_t iBoot1Jack2 = 0;
    std::int32_t lNumSet = 100;
};

// The sequences (or, for matrices, only the names) of a run.
struct ClockSeqData {
    std::vector<std::string> vSeqByte;
    std::vector<std::string> sSeqName;
    std::int32_t lNumSeq = 0;
    std::int32_t lSeqLen = 0;
};

// Data kinds of the runs: 0 nucleotide, 1 amino acid, 2 codon, 4 matrices.
enum class ClockDataKind : std::int16_t { Nucleotide = 0, AminoAcid = 1, Codon = 2, Matrices = 4 };

// A window's copy of its caller's data: the names, and the sequences unless
// the data are matrices.
ClockSeqData CopyClockSeqData(ClockDataKind kind, const std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
                              const std::vector<std::string>& sSeq, std::int32_t lSeqLen);

// One bootstrap or jackknife replicate of the sites (whole codons for codon data).
ClockSeqData ResampleReplicate(const ClockSeqData& data, ClockDataKind kind, bool bootstrap, Random& random);

// The packed distances (pairs (1,0), (2,0), (2,1), ...) of the chosen
// distance; a composite estimate's summary goes to compositeText. A pair
// whose distance is undefined (saturated) raises error 5 naming the pair;
// the Li (1993) entries fix their undefined pairs themselves.
std::vector<double> GetChosenDistMatrix(const ClockSeqData& data, const DistChoice& choice, ClockDataKind kind,
                                        std::string& compositeText);

// The tree of a tree file (Newick or NEXUS text) for the clock windows: true
// with one Newick tree without branch lengths in `tree`, and `unrooted` set
// when its root has more than two descendants; false with the message to
// show when its leaves are not the n names (a name on two tips, another
// count, a name missing, compared with case) or the text holds no tree.
bool ReadClockTreeFile(const std::string& fileText, const std::vector<std::string>& names, std::int32_t n,
                       std::string& tree, bool& unrooted, std::string& message);

// The statistics of the two fits of one matrix of N OTUs. AICu and lnLRSS
// are missing where they do not exist (too few distances for the
// parameters, an exact fit).
struct ClockLSStats {
    double rssWith = 0, rssWithout = 0;
    std::optional<double> aicuWith, aicuWithout, lnLWith, lnLWithout;
    double twoDeltaLnL = 0;  // infinite when only the tree without a clock fits exactly
    double t10 = 0, t05 = 0, t01 = 0;
};
ClockLSStats ClockStatistics(double rssWith, double rssWithout, std::int32_t N);

// The verdict line of one matrix.
std::string ClockVerdict(const ClockLSStats& s);

// One matrix from the sequences (RunClockLS) or given (RunClockLSMat, first
// column of MatArray). Fewer than 4 OTUs, a missing tree or an undefined
// distance raise error 5 before anything is written. Return true with the
// report in sOut.
bool RunClockLS(const DistChoice& choice, const std::string& sTreeRooted, const std::string& sTreeUnrooted,
                const ClockSeqData& data, ClockDataKind kind, bool negativeAllowed, double power, std::string& sOut);
bool RunClockLSMat(const ClockSeqData& data, const numeric::Matrix& MatArray, const std::string& sTreeRooted,
                   const std::string& sTreeUnrooted, bool negativeAllowed, double power, std::string& sOut);

// Several given matrices (the columns of MatArray), or lNumSet resampled
// data sets: the counts of rejections by level, then the test of the mean
// matrix. The loops poll Stop and advance the progress bar.
bool RunClockLSMultMat(const ClockSeqData& data, const numeric::Matrix& MatArray, const std::string& sTreeRooted,
                       const std::string& sTreeUnrooted, bool negativeAllowed, double power, std::string& sOut,
                       ProgressSink* progress);
bool RunClockLSResample(const ResampleChoice& resample, const DistChoice& choice, const ClockSeqData& data,
                        ClockDataKind kind, const std::string& sTreeRooted, const std::string& sTreeUnrooted,
                        bool negativeAllowed, double power, std::string& sOut, ProgressSink* progress,
                        Random& random);

}  // namespace korvi::phylo::clock
