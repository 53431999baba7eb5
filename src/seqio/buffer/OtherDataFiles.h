#pragma once
// Opening data files that hold no sequences: distance matrices go to tree
// building; allele frequencies, continuous characters and SAGE tag counts go
// to their analyses once those are part of the program. The sequence buffer
// and the multi-set record are emptied only when a file has been read.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"
#include "seqio/buffer/BufferWindow.h"

namespace korvi::seqio {

// The kinds of data file the chooser offers.
enum class MiscFileKind : std::uint8_t { AlleleFreq = 0, Continuous = 1, DistMatrix = 2, SAGE = 3, Microsatellite = 4 };

// The windows the command opens.
class OtherDataWindows {
public:
    virtual ~OtherDataWindows() = default;
    // The kind chooser: false when it was closed without "OK".
    virtual bool GetFileInd(std::uint8_t& byteFileInd) = 0;
    // The distance-method window on the matrices: 0 done (report in sOut),
    // 1 cancelled by the user, 2 failed (reason in sError).
    virtual int RunDistMat(const std::vector<numeric::DistMatrix>& MatArray, std::string& sOut,
                           std::string& sError) = 0;
    // The least-squares clock test on the matrices: true with the report in
    // sOut after a run, false when the window was cancelled.
    virtual bool ClockTestLS(const std::vector<numeric::DistMatrix>& MatArray, std::string& sOut) = 0;
    // Dating with calibration points on the matrices: true with the report
    // in sOut after a run, false when the window was cancelled.
    virtual bool RunDatingLS(const std::vector<numeric::DistMatrix>& MatArray, std::string& sOut) = 0;
    // Tip dating on the matrices with the OTUs' sampling times (decimal years).
    virtual bool RunTipDatingLS(const std::vector<numeric::DistMatrix>& MatArray, const std::vector<double>& TipDate,
                                std::string& sOut) = 0;
};

void FileOpenOther_Click(BufferWindow& window, OtherDataWindows& windows);

// The text of the purpose question of a distance-matrix file.
std::string DistancePurposeQuestion();

// What became of the matrices after the purpose question: the question
// cancelled; a tree wanted (answer 1: the caller builds it); a report in
// sOut to show (clock test, dating, tip dating); nothing to show (a window
// cancelled, names without sampling times after their message, another answer).
enum class MatrixPurpose : std::uint8_t { Cancelled, Tree, Shown, NotShown };

// Asks what the matrices are for and runs purposes 2 to 4; for tip dating
// the sampling times are read from the OTU names ("Name@Year", "Name/Year").
MatrixPurpose DistanceMatrixPurposes(const std::vector<numeric::DistMatrix>& MatArray, OtherDataWindows& windows,
                                     std::string& sOut);

}  // namespace korvi::seqio
