#include "tree/build/ui/DistOptTestSupport.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "support/QtApp.h"
#include "support/ui/WindowDriving.h"

namespace korvi::tree::testing {

std::vector<std::string> FiveNames() { return {"A", "B", "C", "D", "E"}; }

numeric::DistMatrix FiveTaxa(const std::vector<std::string>& names) {
    return numeric::DistMatrix(names, {0.30, 0.45, 0.40, 0.62, 0.58, 0.50, 0.70, 0.66, 0.61, 0.33});
}

std::string ThreeUserTrees() { return "((A,B),C,(D,E));\n((A,C),B,(D,E));\n((A,D),C,(B,E));\n"; }

void WhenDistOptShows(std::function<void(frmDistOpt&)> action) {
    test::EnsureQApplication();
    test::WhenShown<frmDistOpt>(std::move(action));
}

void SetInput(DistInputKind kind, const std::vector<std::string>& names, bool unaligned) {
    DistOptState& state = frmDistOpt::State();
    state = DistOptState{};
    state.iInputKind = kind;
    state.bUnalignedInput = unaligned;
    state.tOTU.sOTUName = names;
    state.tOTU.lNumOTU = static_cast<int>(names.size());
    if (kind == DistInputKind::Structure) {
        state.sStructName = names;
        state.lNumStructOTU = static_cast<int>(names.size());
    }
    if (kind == DistInputKind::Matrix) state.MatArrayIn = {FiveTaxa()};
    if (state.isSequenceInput() && !unaligned) {
        // Sequences that drift apart one site in five per step, so that every
        // model has distances to build a tree from.
        const std::string bases = "ACGU";
        std::string seq(60, 'A');
        for (std::size_t k = 0; k < seq.size(); ++k) seq[k] = bases[(k * 7 + k / 3) % 4];
        for (std::size_t i = 0; i < names.size(); ++i) {
            state.tOTU.SeqBytes.push_back(seq);
            for (std::size_t k = i; k < seq.size(); k += 5) seq[k] = bases[(bases.find(seq[k]) + 1 + i) % 4];
        }
        state.tOTU.lSeqLen = static_cast<int>(seq.size());
    }
}

}  // namespace korvi::tree::testing
