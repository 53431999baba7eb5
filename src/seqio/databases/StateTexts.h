#pragma once
// The texts the network windows show for the states of a request.

#include <string>

#include "foundation/Transfer.h"

namespace korvi::seqio {

// "Looking up the IP address......" and the rest; the error state reads
// "An error has occurred......".
std::string StateText(TransferState state);

}  // namespace korvi::seqio
