// The SAGE tag/count reader and the matching on arbitrary bytes: tags of one
// width with their counts, or a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/genomics/SAGE.h"
#include "foundation/RunError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4000) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    korvi::analysis::genomics::SageTags tags;
    try {
        tags = korvi::analysis::genomics::ReadTagCounts(text, "fuzz.txt");
    } catch (const korvi::RunError&) {
        return 0;
    }
    if (tags.tags.empty() || tags.tags.size() != tags.counts.size()) std::abort();
    for (const std::string& tag : tags.tags)
        if (tag.size() != static_cast<std::size_t>(tags.tagLen)) std::abort();
    const auto r = korvi::analysis::genomics::SAGE(tags, {"g1", "g2"}, {text, "CAUGAAUGCAUG"}, {}, 0);
    if (r.geneDist.empty() || r.tagDist.empty() || r.report.empty()) std::abort();
    return 0;
}
