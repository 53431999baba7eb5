// Feeds arbitrary bytes to the readers of CDS location names: a name the
// gene-location reader accepts has a "|", coordinates from 1 with the lower
// first, and is written back by its parts; the skews' site reader finds the
// same strand and start in it, and marks the complementary strand only after
// a "|".

#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/genomics/GeneLocation.h"
#include "analysis/genomics/GenomeSkew.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const auto site = korvi::analysis::genomics::ReadCDSSite(name);
    Check(!site.complement || name.find("|C") != std::string::npos);
    const auto loc = korvi::analysis::genomics::ParseCDSLocationName(name);
    if (!loc) return 0;
    Check(site.complement == loc->complement);
    Check(site.site == loc->lower || loc->lower > INT32_MAX);
    Check(loc->lower >= 1 && loc->lower <= loc->higher);
    const std::size_t bar = name.find('|');
    Check(bar != std::string::npos);
    Check(name.substr(bar + 1) == std::string(loc->complement ? "C" : "") + std::to_string(loc->lower) + "_" +
                                      std::to_string(loc->higher) ||
          name.find_first_of("+0", bar + 1) != std::string::npos);
    return 0;
}
