// Feeds arbitrary bytes to the readers of ancestral reconstruction reports.
// A read either fails with a RunError, leaving the outputs and the pair
// labels as they were, or gives one name per sequence and a count that
// matches them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RunError.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SeqUtilDepend.h"

using namespace korvi::sequence;

namespace {

using Reader = void (*)(std::string&, std::vector<std::string>&, std::vector<std::string>&, std::int32_t&,
                        std::int32_t&);

void Check(Reader read, const std::string& bytes) {
    std::string text = bytes;
    std::vector<std::string> seqs = {"kept"}, names = {"kept"};
    std::int32_t count = 1, length = 4;
    sPairLabel() = {"1..2"};
    lNumPair() = 1;
    try {
        read(text, seqs, names, count, length);
    } catch (const korvi::RunError&) {
        if (seqs != std::vector<std::string>{"kept"} || names != std::vector<std::string>{"kept"} || count != 1 ||
            length != 4 || lNumPair() != 1 || sPairLabel() != std::vector<std::string>{"1..2"})
            __builtin_trap();
        return;
    }
    if (count < 1 || seqs.size() != static_cast<std::size_t>(count) || names.size() != seqs.size() || length < 0 ||
        static_cast<std::size_t>(lNumPair()) != sPairLabel().size())
        __builtin_trap();
    for (const std::string& s : seqs)
        if (s.find(' ') != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(ReadPAMLRst, bytes);
    Check(ReadRstMP, bytes);
    return 0;
}
