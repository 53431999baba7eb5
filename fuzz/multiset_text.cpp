// Feeds arbitrary bytes, as a multi-set file, to the readers of several data
// sets in one PHYLIP, NEXUS or FASTA file (the first byte picks which). A read
// either fails (with a RunError or false) or fills a record whose counts agree
// with its sets.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "foundation/RunError.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/ReadMultSet.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// A main window that shows nothing and answers the sequence-type question
// with plain nucleotides.
class QuietWindow : public BufferWindow {
public:
    void setDisplayText(const std::string&) override {}
    void setStatusPanel(int, const std::string&) override {}
    void enableDataMenus() override {}
    void setMenuEnabled(const std::string&, bool) override {}
    std::string menuCaption(const std::string&) const override { return {}; }
    void setMenuCaption(const std::string&, const std::string&) override {}
    void addRecentFile(const std::string&, std::uint8_t, const std::string&) override {}
    ProgressSink& progress() override { return progress_; }
    bool getSeqTypeParam(std::int16_t& SeqtypeID, std::int16_t& GenCodID, bool) override {
        SeqtypeID = 0, GenCodID = 0;
        return true;
    }
    bool handleSubSet(bool) override { return false; }

private:
    struct : ProgressSink {
        void setRange(double, double) override {}
        void setValue(double) override {}
    } progress_;
};

const std::string& InputPath() {
    static const std::string path = "/tmp/korvi_fuzz_multiset_" + std::to_string(getpid());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto mode = static_cast<MultSetMode>(1 + data[0] % 3);
    std::ofstream(InputPath(), std::ios::binary).write(reinterpret_cast<const char*>(data + 1), size - 1);
    QuietWindow window;
    MultSetData record;
    try {
        if (!ReadMultSet(window, InputPath(), mode, record)) return 0;
    } catch (const RunError&) {
        return 0;
    }
    Check(record.vSeqSet.size() == static_cast<std::size_t>(record.lNumSet));
    Check(record.lSetSeqLen.size() == static_cast<std::size_t>(record.lNumSet));
    Check(FirstEmptySet(record) == 0);
    for (std::int32_t k = 0; k < record.lNumSet; ++k) {
        const auto& set = SetSeqs(record, k);
        Check(set.size() == static_cast<std::size_t>(record.lNumSeqPerSet));
        Check(record.sSeqName.size() >= set.size());
    }
    return 0;
}
