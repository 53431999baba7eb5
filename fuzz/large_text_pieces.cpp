// Reads arbitrary bytes as the large view does, a piece at a time, with
// piece sizes and an index as fine as the input's first bytes choose, and
// compares what it finds with the same bytes read whole in one piece: the
// lines, the encoding the text reads in, the text between two places, the
// search and the content piece by piece.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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

std::uint64_t PlainCount(std::string_view bytes, std::string_view wanted) {
    std::uint64_t hits = 0;
    for (std::size_t at = bytes.find(wanted); at != std::string_view::npos; at = bytes.find(wanted, at + wanted.size()))
        ++hits;
    return hits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    LargeText::Grain grain;
    grain.pieceBytes = 2 + data[0] % 40;
    grain.entryLines = 1 + data[1] % 6;
    grain.entryBytes = 1 + data[2] % 40;
    const std::size_t wantedBytes = 1 + data[3] % 6;
    const std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4);

    const std::unique_ptr<LargeText> file = LargeText::OpenFile(korvi::fuzz::WriteTempInput("pieces.txt", bytes), grain);
    LargeText held(bytes, grain);
    LargeText whole(bytes);
    IndexWhole(*file);
    for (const LargeText* text : {static_cast<const LargeText*>(file.get()), static_cast<const LargeText*>(&held)}) {
        Check(text->lineCount() == whole.lineCount());
        Check(text->readsAsLatin1() == whole.readsAsLatin1());
        Check(text->longestLine() == whole.longestLine());
        for (std::size_t k = 0; k < whole.lineCount(); ++k) {
            const LargeText::LineSpan expected = whole.span(k);
            const LargeText::LineSpan found = text->span(k);
            Check(found.start == expected.start && found.end == expected.end);
        }
        Check(text->text(0, bytes.size(), "|") == whole.text(0, bytes.size(), "|"));
        std::string content;
        text->content("Save Display Buffer")([&](std::string_view piece) { content += piece; });
        Check(content == bytes);
        // Sought: bytes of the text itself, from its middle.
        const std::string wanted = bytes.substr(bytes.size() / 2, wantedBytes);
        const std::size_t plainFirst = bytes.find(wanted, bytes.size() / 3);
        const auto found = text->find(wanted, bytes.size() / 3, "Find");
        Check(wanted.empty() ? !found : found == (plainFirst == std::string::npos ? std::nullopt
                                                                                  : std::optional<std::uint64_t>(plainFirst)));
        Check(text->count(wanted, "Find All") == (wanted.empty() ? 0 : PlainCount(bytes, wanted)));
    }
    for (std::uint64_t at = 0; at < bytes.size(); at += 1 + bytes.size() / 7)
        Check(file->lineOf(at) == whole.lineOf(at) && held.lineOf(at) == whole.lineOf(at));
    return 0;
}
