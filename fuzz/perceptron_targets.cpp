// Feeds arbitrary bytes as the target file of a trained perceptron (the
// first byte chooses a nucleotide or an amino-acid workspace, trained once)
// and scans what was read. A read either fails (the user told, or a RunError
// for a file that is not sequence text) and leaves the workspace as it was,
// or codes every target within the training alphabet; the scan then runs or
// refuses with a reason.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "analysis/motifs/perceptron/PerceptronData.h"
#include "analysis/motifs/perceptron/PerceptronScan.h"
#include "analysis/motifs/perceptron/PerceptronTrain.h"
#include "foundation/CatchError.h"
#include "foundation/Host.h"

using namespace korvi::motifs;

using korvi::fuzz::Check;

namespace {

PerceptronWorkspace Trained(bool nuc) {
    const std::string positives = nuc ? ">a\nACGUAC\n>b\nACGAAC\n>c\nUCGUAC\n" : ">a\nMKVLAW\n>b\nMKVLSW\n>c\nMRVLAW\n";
    PerceptronWorkspace ws;
    ws.train.bIsNuc = nuc;
    const std::string path = korvi::fuzz::WriteTempInput("positives.fas", positives);
    Check(ReadTrainingFileOrRandom(path, "", 6, ws.train, true, korvi::host().progress()));
    Check(TrainWorkspace(ws, 1, 5, korvi::host().progress()));
    return ws;
}

const PerceptronWorkspace& Workspace(bool nuc) {
    static const PerceptronWorkspace nucleotides = Trained(true), aminoAcids = Trained(false);
    return nuc ? nucleotides : aminoAcids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool nuc = data[0] & 1;
    PerceptronWorkspace ws = Workspace(nuc);
    const std::string path =
        korvi::fuzz::WriteTempInput("targets.fas", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    bool read = false;
    korvi::CatchRunError([&] { read = ReadTargets(path, ws); });
    if (!read) {
        Check(ws == Workspace(nuc));
        return 0;
    }
    const PerceptronTargetSet& t = ws.target;
    const auto count = static_cast<std::size_t>(t.lNumTarget);
    Check(count >= 1 && t.TargetCode.size() == count && t.sTargetName.size() == count && t.lTargetLen.size() == count);
    for (std::size_t k = 0; k < count; ++k) {
        Check(t.TargetCode[k].size() == static_cast<std::size_t>(t.lTargetLen[k]));
        for (std::uint8_t c : t.TargetCode[k]) Check(c < ws.train.sAlphabet.size());
    }
    const auto options = nuc ? std::optional(FeatureIDOptions{StrandBoth0Input1Complement2::Both, 1, (data[0] & 2) != 0, 0})
                             : std::nullopt;
    korvi::CatchRunError([&] { ApplyPerceptron(ws, options, "d", korvi::host().progress()); });
    return 0;
}
