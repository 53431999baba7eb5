#include "foundation/RunError.h"

#include "foundation/ErrHandler.h"

namespace korvi {

RunError::RunError(int number, std::string source, std::string description)
    : number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

void RaiseError(int number, const std::string& source) {
    throw RunError(number, source, StandardErrorText(number));
}

}  // namespace korvi
