// Feeds arbitrary bytes to the RTF reader. Besides not crashing, the document
// read must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string rtf(reinterpret_cast<const char*>(data), size);
    korvi::RichDocument doc = korvi::ReadRtf(rtf);
    std::string written = korvi::WriteRtf(doc);
    if (!(korvi::ReadRtf(written) == doc)) std::abort();
    return 0;
}
