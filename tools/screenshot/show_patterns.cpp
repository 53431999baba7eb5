// Shows the window of a pattern search until it is closed, for
// tools/screenshot-patterns.sh: motif (the protein motif scanner) or palinopt
// (the palindrome options).
#include <QApplication>

#include <cstdint>
#include <string>

#include "analysis/motifs/ui/frmMotif.h"
#include "analysis/motifs/ui/frmPalinOpt.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    if (argc > 1 && std::string(argv[1]) == "palinopt") {
        std::int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
        bool boot = true, out = false;
        korvi::motifs::frmPalinOpt::GetParam(a, b, c, d, e, f, boot, out);
        return 0;
    }
    std::string motif;
    std::int32_t most = 1;
    korvi::motifs::frmMotif::GetMotifParam(motif, most);
    return 0;
}
