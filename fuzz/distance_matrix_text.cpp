// The distance-matrix text reader on arbitrary bytes: it must answer with
// matrices that fill the lower triangle or with a message, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "distance/mGenDistMatText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<korvi::numeric::DistMatrix> matrices;
    std::int32_t count = 0, otus = 0;
    std::vector<std::string> names;
    std::string error;
    if (korvi::distance::GetMatFromFileStr(text, matrices, count, otus, names, error)) {
        if (names.size() != static_cast<std::size_t>(otus) || matrices.size() != static_cast<std::size_t>(count))
            std::abort();
        for (const auto& m : matrices)
            if (m.names() != names || m.packed().size() != names.size() * (names.size() - 1) / 2) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
