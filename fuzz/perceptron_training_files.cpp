// Feeds arbitrary bytes to the readers of the perceptron's training files.
// The first byte chooses the data type and the reading (positives
// reshuffled, negatives from a second file, or random negatives), the rest
// is the positives' file and, after a NUL, the negatives'. A read either
// fails and leaves the training set as it was, or gives two groups of
// sequences of one length, every residue coded within the alphabet.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "analysis/motifs/perceptron/PerceptronData.h"
#include "foundation/Host.h"
#include "foundation/Random.h"

using namespace korvi::motifs;

using korvi::fuzz::Check;

namespace {

void CheckCoded(const SymbolCodes& codes, const PerceptronTrainSet& set, std::int32_t count) {
    Check(codes.size() == static_cast<std::size_t>(count));
    for (const auto& code : codes) {
        Check(code.size() == static_cast<std::size_t>(set.lSeqLen));
        for (std::uint8_t c : code) Check(c < set.lNumSymbol);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const auto [yes, no] = korvi::fuzz::SplitAtNul(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::string yesPath = korvi::fuzz::WriteTempInput("yes.fas", yes);
    const std::string noPath = korvi::fuzz::WriteTempInput("no.fas", no);
    korvi::Random::global().seed(options);

    PerceptronTrainSet set;
    set.bIsNuc = options & 1;
    set.sAlphabet = "kept";
    PerceptronTrainSet before = set;
    const bool removeShared = options & 2;
    bool read = false;
    switch ((options >> 2) % 3) {
    case 0:
        read = ReadTrainingReshuffle(yesPath, set, removeShared, korvi::host().progress());
        break;
    case 1:
        read = ReadTrainingFileOrRandom(yesPath, noPath, 0, set, removeShared, korvi::host().progress());
        break;
    default:
        read = ReadTrainingFileOrRandom(yesPath, "", (options >> 4) % 8, set, removeShared, korvi::host().progress());
    }
    if (!read) {
        Check(set == before);
        return 0;
    }
    Check(set.lNumPosSeq >= 1 && set.lNumNegSeq >= 1 && set.lSeqLen >= 1);
    Check(set.sPosSeq.size() == static_cast<std::size_t>(set.lNumPosSeq) && set.sPosName.size() == set.sPosSeq.size());
    Check(set.sNegSeq.size() == static_cast<std::size_t>(set.lNumNegSeq) && set.sNegName.size() == set.sNegSeq.size());
    Check(set.lNumSymbol == static_cast<std::int32_t>(set.sAlphabet.size()));
    CheckCoded(set.PosCode, set, set.lNumPosSeq);
    CheckCoded(set.NegCode, set, set.lNumNegSeq);
    return 0;
}
