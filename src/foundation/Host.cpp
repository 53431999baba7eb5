#include "foundation/Host.h"

namespace korvi {

namespace {
Host* installed = nullptr;
}

Host& host() { return installed ? *installed : silentHost(); }

void setHost(Host* newHost) { installed = newHost; }

Host* installedHost() { return installed; }

}  // namespace korvi
