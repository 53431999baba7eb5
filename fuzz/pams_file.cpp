// Feeds arbitrary bytes to the reader of saved perceptron workspaces. A read
// either refuses the bytes with a reason or gives a workspace that writes
// back to bytes reading to the same workspace, and that the training and
// scanning commands take without harm.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/motifs/perceptron/PamsFile.h"
#include "analysis/motifs/perceptron/PerceptronScan.h"
#include "analysis/motifs/perceptron/PerceptronTrain.h"
#include "foundation/CatchError.h"
#include "foundation/Host.h"

using namespace korvi;
using namespace korvi::motifs;

namespace {

struct QuietBar : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    auto ws = ParsePams(std::string_view(reinterpret_cast<const char*>(data), size), why);
    if (!ws) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    const auto bytes = PamsBytes(*ws, why);
    if (!bytes) __builtin_trap();
    const auto again = ParsePams(*bytes, why);
    if (!again || !(*again == *ws)) __builtin_trap();
    QuietBar bar;
    // Scores beyond 32 bits raise the overflow error; nothing else may go wrong.
    CatchRunError([&] {
        ApplyPerceptron(*ws, FeatureIDOptions{StrandBoth0Input1Complement2::Both, 5, true, 0}, "d", bar);
    });
    if (ws->train.lSeqLen <= 64)
        CatchRunError([&] { TrainWorkspace(*ws, ws->coding.lSiteDependOrder % 4, 3, bar); });
    return 0;
}
