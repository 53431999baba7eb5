#include "seqio/buffer/OtherDataFiles.h"

#include "distance/mGenDistMatText.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/formats/SeqText.h"
#include "sequence/SamplingTimes.h"
#include "sequence/SeqBuffer.h"

namespace korvi::seqio {

namespace {

constexpr const char* kBlankLine = "\r\n\r\n";

void NotAvailable(const std::string& what) { Inform(what + " is not available yet."); }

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
    ClearDataSets(tMultSet());
    sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
    std::string sOut;
    switch (DistanceMatrixPurposes(MatArray, windows, sOut)) {
        case MatrixPurpose::Tree: {
            const int outcome = windows.RunDistMat(MatArray, sOut, sError);
            if (outcome == 0) window.setDisplayText(sOut);
            else if (outcome == 1) host().message("Operation cancelled by user.");
            else host().message(sError, MsgButtons::OK, MsgIcon::Critical);
            return;
        }
        case MatrixPurpose::Shown: window.setDisplayText(sOut); return;
        default: return;
    }
}

}  // namespace

std::string DistancePurposeQuestion() {
    return std::string("Distance matrix data can be used for three purposes in KORVI:") + kBlankLine +
           "1. Phylogenetic reconstruction" + kBlankLine + "2. Testing the molecular clock hypothesis" + kBlankLine +
           "3. Dating (with internal node calibration)." + kBlankLine +
           "4. Tip-dating (with OTU names in the format of 'Name@year', e.g,. Duck@1995. Enter 1, 2, 3 or 4 for "
           "relevant functions.";
}

MatrixPurpose DistanceMatrixPurposes(const std::vector<numeric::DistMatrix>& MatArray, OtherDataWindows& windows,
                                     std::string& sOut) {
    const std::optional<std::string> answer = host().inputBox({DistancePurposeQuestion(), "Input", "1"});
    if (!answer) return MatrixPurpose::Cancelled;
    bool shown = false;
    switch (LeadingInt(*answer)) {
        case 1: return MatrixPurpose::Tree;
        case 2: shown = windows.ClockTestLS(MatArray, sOut); break;
        case 3: shown = windows.RunDatingLS(MatArray, sOut); break;
        case 4: {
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
        default: break;
    }
    return shown ? MatrixPurpose::Shown : MatrixPurpose::NotShown;
}

void FileOpenOther_Click(BufferWindow& window, OtherDataWindows& windows) {
    std::uint8_t kind = 0;
    if (!windows.GetFileInd(kind)) return;
    switch (static_cast<MiscFileKind>(kind)) {
        case MiscFileKind::DistMatrix: OpenDistanceMatrix(window, windows); return;
        case MiscFileKind::Continuous: NotAvailable("The likelihood analysis of continuous characters"); return;
        case MiscFileKind::SAGE: NotAvailable("The SAGE tag analysis"); return;
        default: NotAvailable("The analysis of allele frequencies"); return;
    }
}

}  // namespace korvi::seqio
