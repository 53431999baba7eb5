#include "app/commands/TreeFromDistances.h"

#include "tree/build/ui/frmDistOpt.h"

namespace korvi::app {

Done0Cancel1Error2 BuildTreeFromDistances(const numeric::DistMatrix& MatArray, std::string& sOut,
                                          std::string& sError) {
    Done0Cancel1Error2 outcome = Done0Cancel1Error2::Cancel;
    std::string sNHTree;
    tree::frmDistOpt::RunDistMat({MatArray}, outcome, false, sOut, sError, sNHTree);
    return outcome;
}

}  // namespace korvi::app
