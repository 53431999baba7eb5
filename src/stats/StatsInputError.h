#pragma once
// The error of data the statistics procedures cannot use. Apart from the
// table types, so that only the code that raises or catches it depends on
// the layout of RunError.

#include <string>

#include "foundation/RunError.h"

namespace korvi::stats {

// Data the user gave that a procedure cannot use; the description says what
// and where, for a plain message to the user.
class StatsInputError : public RunError {
public:
    StatsInputError(const std::string& source, const std::string& description)
        : RunError(RunError::Refusal(errnum::TypeMismatch, source, description)) {}
};

}  // namespace korvi::stats
