/*
 * Turns the state of a network request into the line of text a window shows for it; the windows
 * call it from the onState callback of their transfer options.
 */
#include "seqio/databases/StateTexts.h"

namespace korvi::seqio {

std::string StateText(TransferState state) {
    switch (state) {
    case TransferState::ResolvingHost: return "Looking up the IP address......";
    case TransferState::HostResolved: return "Host found ......";
    case TransferState::Connecting: return "Connecting to host......";
    case TransferState::Connected: return "Connected.......";
    case TransferState::Requesting: return "Sending requests ......";
    case TransferState::RequestSent: return "Sending is successful......";
    case TransferState::ReceivingResponse: return "Receiving a response from the host......";
    case TransferState::ResponseReceived: return "Response received......";
    case TransferState::Disconnecting: return "Disconnecting.......";
    case TransferState::Disconnected: return "Disconnected. Good-bye.";
    case TransferState::Error: return "An error has occurred......";
    case TransferState::ResponseCompleted: return "Operation successful!";
    }
    // A value outside the cases above ends up here and gives an empty string, so the caller's
    // label goes blank.
    return {};
}

}  // namespace korvi::seqio
