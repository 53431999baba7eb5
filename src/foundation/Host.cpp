/*
 * One process-wide pointer serves every caller; host() reads it on each call, so setHost affects
 * the next request.
 */
#include "foundation/Host.h"

namespace korvi {

namespace {
Host* installed = nullptr;
}

Host& host() { return installed ? *installed : silentHost(); }

void setHost(Host* newHost) { installed = newHost; }

Host* installedHost() { return installed; }

void Inform(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Information); }

}  // namespace korvi
