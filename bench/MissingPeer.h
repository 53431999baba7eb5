#pragma once
// A benchmark sets this program's figures beside a peer program's. The setup
// installs every peer, so one that did not run ends the benchmark with an
// error that names its Debian package, instead of a comparison left out.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvi::bench {

[[noreturn]] inline void PeerDidNotRun(const std::string& peer, const std::string& package,
                                       const std::string& why = "") {
    std::fprintf(stderr, "%s did not run%s%s; it comes with the Debian package %s (bash tools/setup/install.sh)\n",
                 peer.c_str(), why.empty() ? "" : ": ", why.c_str(), package.c_str());
    std::exit(EXIT_FAILURE);
}

}  // namespace korvi::bench
