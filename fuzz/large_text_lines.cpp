// Feeds arbitrary bytes to the large view's line index, once as a file read
// piece by piece and once as a report held in memory. Both must find the
// same lines; no line holds a line break, each line's start is found in
// that line, and the lines joined by LF are the whole text with its breaks
// made LF.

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
    std::string joined;
    for (std::size_t k = 0; k < lines; ++k) {
        const std::string line = held.line(k);
        Check(file->line(k) == line);
        Check(line.find_first_of("\r\n") == std::string::npos);
        Check(held.lineOf(held.span(k).start) == k);
        joined += (k > 0 ? "\n" : "") + line;
    }
    Check(held.text(0, size, "\n") == joined);
    Check(file->text(0, size, "\n") == joined);
    return 0;
}
