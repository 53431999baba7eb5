/*
 * Opens data files other than plain sequence files, such as distance matrices, allele frequencies
 * and microsatellite data. FileOpenOther_Click asks for the kind and calls its opener; an opener
 * that picks a file itself stores the path in sSeqFile, reads the text, empties the old buffers
 * and passes the data to the analysis windows. Matrices, whether read or computed, go through
 * RunMatrixPurpose, whose result tells ShowMatrixOutcome whether a report is ready in sOut or a
 * tree is still to be built.
 */
#include "seqio/buffer/OtherDataFiles.h"

#include "distance/AlleleFreq.h"
#include "distance/mGenDistMatText.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/formats/SeqText.h"
#include "sequence/SamplingTimes.h"
#include "sequence/SeqBuffer.h"

#include <cmath>
#include <limits>
#include <optional>

namespace korvi::seqio {

namespace {

constexpr const char* kBlankLine = "\r\n\r\n";


// The multi-set record, the sequence buffer and its undo copies are emptied together, so the new
// file does not stand beside data from an earlier one.
void ClearBuffers() {
    ClearDataSets(tMultSet());
    sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
}

// Shows what became of the matrices: the tree wanted of them, built here, or
// the report of another purpose.
void ShowMatrixOutcome(BufferWindow& window, OtherDataWindows& windows,
                       const std::vector<numeric::DistMatrix>& MatArray, MatrixPurpose purpose, std::string& sOut) {
    switch (purpose) {
        case MatrixPurpose::Tree: {
            std::string sError;
            // A tree is the one use that RunMatrixPurpose leaves undone. Outcome 0 means that the
            // text is in sOut, 1 that the user cancelled, and anything else an error told in
            // sError.
            const int outcome = windows.RunDistMat(MatArray, sOut, sError);
            if (outcome == 0) window.setDisplayText(sOut);
            else if (outcome == 1) host().message("Operation cancelled by user.");
            else host().message(sError, MsgButtons::OK, MsgIcon::Critical);
            return;
        }
        case MatrixPurpose::Shown: window.setDisplayText(sOut); return;
        // In the remaining cases the display keeps what it showed.
        default: return;
    }
}

void OpenDistanceMatrix(BufferWindow& window, OtherDataWindows& windows) {
    const std::string path = FileDialogPick("Open file", "dis,phy,txt", 1, oIni().DefaultOpenDir(), "");
    if (path.empty()) return;
    sSeqFile() = path;
    std::vector<numeric::DistMatrix> MatArray;
    std::int32_t lNumMat = 0, lNumOTU = 0;
    std::vector<std::string> names;
    std::string sError;
    if (!distance::GetMatFromFileStr(GetFileTextOrRaise(path), MatArray, lNumMat, lNumOTU, names, sError)) {
        host().message("GetMatFromFileStr failed:\r\n" + sError);
        return;
    }
    // The file has been read: only now do the old data give way.
    ClearBuffers();
    std::string sOut;
    // Both calls take sOut by reference, and the inner one fills it before ShowMatrixOutcome
    // starts, so the finished report is what gets shown.
    ShowMatrixOutcome(window, windows, MatArray, DistanceMatrixPurposes(MatArray, windows, sOut), sOut);
}

// The text as a whole number of 0 or more; nothing for anything else.
std::optional<std::int32_t> WholeCount(std::string_view text) {
    const std::optional<double> value = FiniteNumber(TrimWhiteSpace(text));
    // The range is tested while the value is still a double, before the cast could overflow:
    // 3000000000 is refused, 2.5 fails the trunc test, and 12.0 passes as 12.
    if (!value || *value < 0 || *value != std::trunc(*value) || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

// The first field of the text, blanks before it aside, when it is a whole
// number; 0 otherwise (the allele-frequency reader then names the line).
std::int32_t WholeFieldOrZero(std::string_view text) {
    const std::string field = TrimWhiteSpace(text);
    // With no blank or tab left, find_first_of gives npos and the whole text is the field.
    return WholeCount(field.substr(0, field.find_first_of(" \t"))).value_or(0);
}

// One repeat size of the "NumRepeat" section: a whole number of 0 or more,
// or a refusal naming the value and the file.
std::int32_t RepeatSize(const std::string& field, const std::string& file) {
    const std::optional<std::int32_t> size = WholeCount(field);
    if (!size)
        Refuse(errnum::TypeMismatch, "FileOpenOther",
               "The \"NumRepeat\" section of repeat sizes holds " + QuotedValue(field) +
                   ", which is not a whole number of 0 or more.",
               file);
    return *size;
}

// The text of a file picked in the open dialog of every file kind; nothing
// when the dialog was cancelled.
std::optional<std::string> PickedFileText() {
    const std::string path = FileDialogPick("open", "*", 1, oIni().DefaultOpenDir(), "");
    if (path.empty()) return std::nullopt;
    // The callers receive only the text, so OpenOtherDataFile takes the file name for its error
    // messages from here.
    sSeqFile() = path;
    return GetFileTextOrRaise(path);
}

void OpenOtherDataFile(BufferWindow& window, OtherDataWindows& windows, bool bMicrosatellite) {
    std::optional<std::string> text = PickedFileText();
    if (!text) return;
    DetectLineBreak(*text);
    // The count is taken from the first line before the repeat section is cut out, and is passed
    // on to the parameter window; 0 means that the line gave none.
    const std::int32_t loci = LociOnFirstLine(*text);
    ClearBuffers();
    window.setDisplayText(*text);
    std::vector<std::int32_t> repeats;
    // The display already has the whole file. This call removes the repeat section from the text,
    // so the steps below work on the frequencies without it.
    if (bMicrosatellite && !TakeRepeatSection(*text, repeats, sSeqFile())) {
        Inform("The microsatellite file holds no \"NumRepeat\" section of repeat sizes.");
        return;
    }
    AlleleFreqChoice choice;
    if (!windows.GetAlleleFreqParam(loci, choice)) return;
    if (!choice.bDistance) {
        // The flag is true for allele-frequency text and false for the files of OpenCntMLFile.
        windows.RunCntML(*text, true);
        return;
    }
    std::vector<numeric::DistMatrix> MatArray;
    std::int32_t lNumOTU = 0;
    std::vector<std::string> names;
    std::string sNote, sError;
    const auto model = static_cast<distance::AlleleModel>(choice.method);
    // Repeat sizes go to the Dsmm model alone; another model gets an empty list even when the file
    // held them.
    if (!distance::AlleleFreqDist(*text, model, choice.lNumResample, choice.Boot1Jack2, MatArray, lNumOTU, names,
                                  sNote, model == distance::AlleleModel::Dsmm ? repeats : std::vector<std::int32_t>{},
                                  sError))
        Refuse(errnum::InvalidCall, "FileOpenOther", sError, "File: " + sSeqFile());
    std::string sOut;
    // The use of the matrices was chosen together with the other parameters, so RunMatrixPurpose
    // is called directly and the question of AskMatrixPurpose is not put.
    ShowMatrixOutcome(window, windows, MatArray, RunMatrixPurpose(MatArray, windows, choice.WhatToDo, sOut), sOut);
}

void OpenCntMLFile(OtherDataWindows& windows) {
    std::optional<std::string> text = PickedFileText();
    if (!text) return;
    // A cancelled dialog has returned and a failed read has raised by now, so in both cases the
    // old data stay.
    ClearBuffers();
    windows.RunCntML(*text, false);
}

}  // namespace

std::string DistancePurposeQuestion() {
    // These numbers are the cases of RunMatrixPurpose and the range in AskMatrixPurpose; a new use
    // must be added in all three.
    return std::string("Distance matrix data can be used for three purposes in KORVI:") + kBlankLine +
           "1. Phylogenetic reconstruction" + kBlankLine + "2. Testing the molecular clock hypothesis" + kBlankLine +
           "3. Dating (with internal node calibration)." + kBlankLine +
           "4. Tip-dating (with OTU names in the format of 'Name@year', e.g,. Duck@1995. Enter 1, 2, 3 or 4 for "
           "relevant functions.";
}

std::optional<std::int32_t> AskMatrixPurpose() {
    const std::optional<std::string> answer = host().inputBox({DistancePurposeQuestion(), "Input", "1"});
    if (!answer) return std::nullopt;
    return RequireTypedWhole(*answer, "Input", 1, 4);
}

MatrixPurpose DistanceMatrixPurposes(const std::vector<numeric::DistMatrix>& MatArray, OtherDataWindows& windows,
                                     std::string& sOut) {
    const std::optional<std::int32_t> purpose = AskMatrixPurpose();
    if (!purpose) return MatrixPurpose::Cancelled;
    return RunMatrixPurpose(MatArray, windows, *purpose, sOut);
}

MatrixPurpose RunMatrixPurpose(const std::vector<numeric::DistMatrix>& MatArray, OtherDataWindows& windows,
                               std::int32_t purpose, std::string& sOut) {
    bool shown = false;
    switch (purpose) {
        // Returns with sOut untouched, since ShowMatrixOutcome builds the tree.
        case 1: return MatrixPurpose::Tree;
        case 2: shown = windows.ClockTestLS(MatArray, sOut); break;
        case 3: shown = windows.RunDatingLS(MatArray, sOut); break;
        case 4: {
            // The names of the first matrix speak for the whole array: one list of tip dates goes
            // with all the matrices, so they must share its order of names. An empty array makes
            // at() throw.
            const std::vector<std::string>& names = MatArray.at(0).names();
            std::vector<double> TipDate;
            std::string message;
            if (!sequence::ReadSamplingTimes(names, static_cast<std::int32_t>(names.size()), {}, TipDate, message)) {
                host().message(message, MsgButtons::OK, MsgIcon::Information);
                return MatrixPurpose::NotShown;
            }
            shown = windows.RunTipDatingLS(MatArray, TipDate, sOut);
            break;
        }
        default:
            // AskMatrixPurpose limits its answer to 1 to 4, but the number can also come from the
            // allele-frequency window, so it is checked here too.
            Refuse(errnum::InvalidCall, "RunMatrixPurpose",
                   "There is no use " + std::to_string(purpose) +
                       " of distance matrices. Please enter 1, 2, 3 or 4 for the use you want.");
    }
    return shown ? MatrixPurpose::Shown : MatrixPurpose::NotShown;
}

std::int32_t LociOnFirstLine(const std::string& text) {
    std::string first = text.substr(0, text.find_first_of("\r\n"));
    // Leading blanks must go first, or the search below would stop at one of them instead of the
    // gap after the first field.
    first = TrimBlanks(first);
    const std::size_t blank = first.find(' ');
    // The second field is wanted: "5 12" gives 12. A line with only a tab between its fields gives
    // 0 here and is read again from the tab below.
    std::int32_t loci = blank == std::string::npos ? 0 : WholeFieldOrZero(std::string_view(first).substr(blank));
    const std::size_t tab = first.find('\t');
    if (loci == 0 && tab != std::string::npos) loci = WholeFieldOrZero(std::string_view(first).substr(tab));
    return loci;
}

bool TakeRepeatSection(std::string& text, std::vector<std::int32_t>& repeats, const std::string& file) {
    const std::size_t p = text.find("NumRepeat");
    if (p == std::string::npos) return false;
    // The section ends with the line before the first frequency ("0.").
    const std::size_t q = text.find("0.", p + 10);
    if (q == std::string::npos || q < 3) return false;
    // Starting 3 characters back passes over a line break right before the frequency, so a name on
    // a line of its own stays with its numbers. In "NumRepeat", "10 12", "Pop1", "0.5" on four
    // lines with one-character breaks, q is 21 and r is 15: the sizes are 10 and 12, and the text
    // left begins with "Pop1".
    const std::size_t r = text.find_last_of("\r\n", q - 3);
    if (r == std::string::npos || r < p) return false;
    std::string section = text.substr(p, r - p);
    // Sizes may be spread over lines or set apart by tabs; turning these into blanks lets one
    // separator split them all.
    for (char& c : section)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    // A section of the bare word has only 9 characters, and substr would throw at 10 without the
    // min.
    section = TrimBlanks(section.substr(std::min<std::size_t>(10, section.size())));
    long count = 0;
    std::vector<std::string> parts;
    SplitRuns(section, count, parts, " ");
    repeats.clear();
    for (long i = 0; i < count; ++i) repeats.push_back(RepeatSize(parts[static_cast<std::size_t>(i)], file));
    // The text is changed only after every size has been accepted, so a false return or a refusal
    // leaves it whole. Starting at r + 1 drops the line break that closed the section.
    text = text.substr(0, p) + text.substr(r + 1);
    return true;
}

void FileOpenOther_Click(BufferWindow& window, OtherDataWindows& windows) {
    std::uint8_t kind = 0;
    if (!windows.GetFileInd(kind)) return;
    switch (static_cast<MiscFileKind>(kind)) {
        case MiscFileKind::DistMatrix: OpenDistanceMatrix(window, windows); return;
        case MiscFileKind::Continuous: OpenCntMLFile(windows); return;
        // No file is picked and no buffer emptied on this side for this kind.
        case MiscFileKind::SAGE: windows.RunSAGE(); return;
        case MiscFileKind::Microsatellite: OpenOtherDataFile(window, windows, true); return;
        // A kind without a case of its own is read as allele frequencies, with no repeat section
        // asked for.
        default: OpenOtherDataFile(window, windows, false); return;
    }
}

}  // namespace korvi::seqio
