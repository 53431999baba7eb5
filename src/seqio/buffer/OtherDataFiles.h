#pragma once
// Opening data files that hold no sequences: distance matrices go to tree
// building; allele frequencies to distances between populations or to the
// likelihood trees of continuous characters, which also take continuous
// characters; SAGE tag counts to their analysis once it is part of the
// program. The sequence buffer and the multi-set record are emptied only when
// a file has been read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"
#include "seqio/buffer/BufferWindow.h"

namespace korvi::seqio {

// The kinds of data file the chooser offers.
enum class MiscFileKind : std::uint8_t { AlleleFreq = 0, Continuous = 1, DistMatrix = 2, SAGE = 3, Microsatellite = 4 };

// The answers of the allele-frequency options window.
struct AlleleFreqChoice {
    bool bDistance = true;
    std::int16_t method = 0;  // 0 Cavalli-Sforza, 1 Nei, 2 Reynolds, 3 Dsmm
    std::int32_t lNumResample = 0;
    std::int16_t Boot1Jack2 = 1;
    std::uint8_t WhatToDo = 1;  // 1 trees, 2 clock test, 3 dating
};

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
    // The allele-frequency options: false when the window was cancelled.
    virtual bool GetAlleleFreqParam(std::int32_t NumLoci, AlleleFreqChoice& choice) = 0;
    // The likelihood window of continuous characters on the file's text; its
    // report goes to the display.
    virtual void RunCntML(std::string& sFileStr, bool bAlleleFreq) = 0;
    // The SAGE tag analysis on its own two files; its report goes to the display.
    virtual void RunSAGE() = 0;
};

void FileOpenOther_Click(BufferWindow& window, OtherDataWindows& windows);

// The number of loci on the first line of an allele-frequency text: the
// whole number after its first blank, or after its first tab when that gives
// none; 0 when neither is one.
std::int32_t LociOnFirstLine(const std::string& text);

// The repeat sizes of a microsatellite file's "NumRepeat" section, which is
// taken out of the text. False when the text holds no such section; a size
// that is no whole number of 0 or more is refused naming it and the file.
bool TakeRepeatSection(std::string& text, std::vector<std::int32_t>& repeats, const std::string& file);

// The text of the purpose question of a distance-matrix file.
std::string DistancePurposeQuestion();
// Asks the purpose question: nothing when the box was cancelled; an answer
// that is not a whole number from 1 to 4 is refused naming what was typed.
std::optional<std::int32_t> AskMatrixPurpose();

// What became of the matrices after the purpose question: the question
// cancelled; a tree wanted (answer 1: the caller builds it); a report in
// sOut to show (clock test, dating, tip dating); nothing to show (a window
// cancelled, names without sampling times after their message). An answer
// other than 1 to 4 is refused naming what was typed.
enum class MatrixPurpose : std::uint8_t { Cancelled, Tree, Shown, NotShown };

// Asks what the matrices are for and runs purposes 2 to 4; for tip dating
// the sampling times are read from the OTU names ("Name@Year", "Name/Year").
MatrixPurpose DistanceMatrixPurposes(const std::vector<numeric::DistMatrix>& MatArray, OtherDataWindows& windows,
                                     std::string& sOut);

// Runs purpose 2 (clock test), 3 (dating) or 4 (tip dating) of the matrices;
// purpose 1 only answers that a tree is wanted; any other is refused.
MatrixPurpose RunMatrixPurpose(const std::vector<numeric::DistMatrix>& MatArray, OtherDataWindows& windows,
                               std::int32_t purpose, std::string& sOut);

}  // namespace korvi::seqio
