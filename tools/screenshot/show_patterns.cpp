// Shows the window of a pattern search until it is closed, for
// tools/screenshot-patterns.sh: motif (the protein motif scanner).
#include <QApplication>

#include <cstdint>
#include <string>

#include "analysis/motifs/ui/frmMotif.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    std::string motif;
    std::int32_t most = 1;
    korvi::motifs::frmMotif::GetMotifParam(motif, most);
    return 0;
}
