// Feeds arbitrary bytes to the large view's line index, once as a file read
// piece by piece and once as a report held in memory. Both must find the
// same lines; no line holds a line break, and the lines with their breaks
// cover the text to its last byte.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "app/LargeText.h"

using korvi::app::LargeText;
using korvi::fuzz::Check;

namespace {

void IndexWhole(LargeText& text) {
    while (!text.indexPiece()) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<LargeText> file = LargeText::OpenFile(korvi::fuzz::WriteTempInput("large.txt", bytes));
    LargeText held(bytes);
    IndexWhole(*file);
    IndexWhole(held);

    const std::size_t lines = held.lineCount();
    Check(file->lineCount() == lines && lines >= 1);
    for (std::size_t k = 0; k < lines; ++k) {
        const std::string line = held.line(k);
        Check(file->line(k) == line);
        Check(line.find_first_of("\r\n") == std::string::npos);
    }
    Check(held.bytesOfLines(0, lines - 1) == size);
    Check(file->bytesOfLines(0, lines - 1) == size);
    return 0;
}
