/*
 * Resets the state that windows share through static accessors, by assigning a fresh value to what
 * each accessor returns or by calling the window's own forget function.
 */
#include "support/ui/KeptWindowStates.h"

#include "analysis/genomics/ui/frmPMF.h"
#include "analysis/motifs/perceptron/ui/frmPerceptron.h"
#include "analysis/simulation/ui/frmEvolver.h"
#include "foundation/ui/PrintDialog.h"
#include "phylo/ml/ui/frmDNAMLPlus.h"
#include "seqio/buffer/MultSetData.h"
#include "sequence/editing/ui/frmSeqManipulate.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/build/ui/frmMPOpt.h"

namespace korvi::test {

void ForgetKeptWindowStates() {
    tree::frmDistOpt::State() = {};
    tree::frmMPOpt::State() = {};
    phylo::frmDNAMLOpt::State() = {};
    phylo::frmDNAMLPlus::PlusState() = {};
    // The starting choice is named outright here, where the states around it take an empty value.
    sequence::frmSeqManipulate::chosenDeletion() = sequence::RidWhat::AllGaps;
    motifs::frmPerceptron::Workspace() = {};
    seqio::tMultSet() = {};
    analysis::simulation::frmEvolver::ForgetKeptState();
    analysis::genomics::frmPMF::ForgetKeptDigest();
    // Emptied, not set to a default setup.
    LastPrintSetup().reset();
}

}  // namespace korvi::test
