/*
 * Asks the Host's progress whether a stop was requested, raises that as a RunError numbered
 * DialogCancelled, and recognises the number again when the error is caught.
 */
#include "foundation/CancelRequest.h"

#include "foundation/Host.h"
#include "foundation/RunError.h"

namespace korvi {

bool CancelRequested() { return host().progress().cancelRequested(); }

void ThrowIfCancelled(const char* source) {
    if (CancelRequested()) RaiseError(errnum::DialogCancelled, source);
}

bool IsCancel(const std::exception& error) {
    const auto* runError = dynamic_cast<const RunError*>(&error);
    return runError && runError->number() == errnum::DialogCancelled;
}

bool RunUnlessCancelled(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const RunError& error) {
        // The bare throw passes the same error object on unchanged.
        if (!IsCancel(error)) throw;
        return false;
    }
}

}  // namespace korvi
