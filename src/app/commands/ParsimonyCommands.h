#pragma once
// Phylogenetics > Maximum Parsimony > "DNAMP", and the parsimony scores that
// the tree editor shows for its tree, both over the loaded sequences.

#include <cstdint>
#include <string>

#include "tree/view/UserTreeEdit.h"

namespace korvi::app {

class CommandTable;
class frmStart;

// Tree length, CI, RI and RC of the editor's tree over the loaded sequences.
class LoadedSequencesEvaluator : public tree::TreeEvaluator {
public:
    bool EvalOne(std::int32_t OutGroupOpt, std::int32_t OutGroupNum, std::string& sTree, double& NumStep, double& CI,
                 double& RI, double& RC) override;
    std::int32_t SequencePosition(const std::string& name) const override;
};

// Phylogenetics > Maximum Parsimony > "DNAMP".
void PhylMPNuc_Click(frmStart& window);

void RegisterParsimonyCommands(CommandTable& table);

}  // namespace korvi::app
