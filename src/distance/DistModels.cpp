/*
 * Dispatches a model's list position to the driver that computes it and joins the resulting
 * distances to the sequence names. The entry points share one ending: a position without a driver
 * goes to NotHere, which does not return, so a matrix is built only from a driver's result.
 */
#include "distance/DistModels.h"

#include "distance/mAAProperty.h"
#include "distance/mGTRDist.h"
#include "distance/mGenDistAA.h"
#include "distance/mGenDistNuc.h"
#include "distance/mGenDistProp.h"
#include "foundation/RaiseError.h"

namespace korvi::distance {
namespace {

[[noreturn]] void NotHere(const char* name) {
    Refuse(errnum::InvalidCall, "Distances",
           std::string("The model \"") + name + "\" is estimated by the composite or codon analyses.");
}

// Copies only the first lNumSeq names, matching the sequences compared; sSeqName must hold at
// least that many.
std::vector<std::string> Names(const sequence::SeqBuffer& b) {
    return {b.sSeqName.begin(), b.sSeqName.begin() + b.lNumSeq};
}

}  // namespace

numeric::DistMatrix NucDistances(const sequence::SeqBuffer& b, std::int32_t model, double alpha) {
    const auto& s = b.sSeq;
    const std::int32_t n = b.lNumSeq, len = b.lSeqLen;
    std::vector<double> d;
    switch (model) {
        case 0: d = PDistMatrix(s, n, len, false); break;
        case 1: d = PDistMatrix(s, n, len, true); break;
        case 2: d = JC69DistMatrix(s, n, len); break;
        case 3: d = K80DistMatrix(s, n, len); break;
        case 4: d = TN84DistMatrix(s, n, len); break;
        case 5: d = F84DistMatrix(s, n, len, alpha); break;
        case 6: d = TN93DistMatrix(s, n, len, alpha); break;
        case 7: d = GTRDistMatrix(s, n, len); break;
        case 8: d = LogDetDistMatrix(s, n, len); break;
        case 9: d = Lake94DistMatrix(s, n, len); break;
        // The range test guards the name lookup: 12 reports LSCompositeF84, while -1 or 15 reports
        // "?".
        default: NotHere(model >= 0 && model < 15 ? kNucModelNames[model] : "?");
    }
    return numeric::DistMatrix(Names(b), std::move(d));
}

numeric::DistMatrix AADistances(const sequence::SeqBuffer& b, std::int32_t model) {
    const auto& s = b.sSeq;
    const std::int32_t n = b.lNumSeq, len = b.lSeqLen;
    std::vector<double> d;
    if (model >= 0 && model <= 2)
        d = AADistMatrix(s, n, len, model);
    else if (model == 3)
        d = AALogDetDistMatrix(s, n, len);
    else if (model == 4)
        d = AALake94DistMatrix(s, n, len);
    else if (model >= 5 && model <= 11)
        d = AAPropDistMatrix(s, n, len, GetAAPropIndex(kAAModelNames[model]));
    else if (model >= 12 && model <= 14)
        d = AAMultiPropDistMatrix(s, n, len, kAAModelNames[model]);
    else
        NotHere("?");
    return numeric::DistMatrix(Names(b), std::move(d));
}

numeric::DistMatrix CodonDistances(const sequence::SeqBuffer& b, std::int32_t model) {
    // Refuses before the distances are computed; positions 0 to 2 are named in the error,
    // out-of-range ones appear as "?".
    if (model != 3 && model != 4) NotHere(model >= 0 && model < 5 ? kCodonModelNames[model] : "?");
    return numeric::DistMatrix(Names(b), CodonLogDetDistMatrix(b.sSeq, b.lNumSeq, b.lSeqLen));
}

}  // namespace korvi::distance
