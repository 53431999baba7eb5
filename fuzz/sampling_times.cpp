// Feeds arbitrary bytes to the reading of sampling times from sequence names
// (one name per line, dotted names accepted or not). A read either gives a
// finite time per name or a message naming a sequence; never an error.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sequence/SamplingTimes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        names.push_back(text.substr(start, end - start));
    names.push_back(text.substr(start));
    for (bool dotted : {false, true}) {
        korvi::sequence::SamplingTimeForms forms;
        forms.dotted = dotted;
        forms.confirmDotted = [] { return true; };
        std::vector<double> times;
        std::string message;
        const bool ok = korvi::sequence::ReadSamplingTimes(names, static_cast<std::int32_t>(names.size()), forms,
                                                           times, message);
        if (ok != (times.size() == names.size()) || (!ok && message.empty())) __builtin_trap();
        for (double t : times)
            if (!std::isfinite(t)) __builtin_trap();
    }
    return 0;
}
