#pragma once
// ABIF chromatogram files built byte by byte, for the trace reader's tests:
// FWO_, DATA 1 to 12, PBAS 1 and 2 and PLOC 1 and 2, with knobs that damage
// the directory or the data.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::test {

inline void Put16(std::string& b, std::int64_t v) {
    b += static_cast<char>((v >> 8) & 0xFF);
    b += static_cast<char>(v & 0xFF);
}
inline void Put32(std::string& b, std::int64_t v) {
    Put16(b, (v >> 16) & 0xFFFF);
    Put16(b, v & 0xFFFF);
}

struct Abif {
    std::string bases = "ACGTN";
    std::string fwo = "GATC";
    std::vector<std::int16_t> channel9 = {10, 20, -32768, 40};  // one channel; the others are offsets of it
    bool preamble = false;
    std::int64_t countOverride = -1;     // the directory's entry count, when set
    std::int64_t dataOffsetShift = 0;    // added to the stored offset of DATA 12
    std::int32_t data12Count = -1;       // the element count of DATA 12, when set

    std::string bytes() const {
        std::string data, dir;
        const std::int64_t start = 128;
        int entries = 0;
        auto add = [&](const char* tag, int number, std::int32_t count, const std::string& payload,
                       std::int64_t shift = 0) {
            dir += std::string(tag, 4);
            Put32(dir, number);
            Put16(dir, 2);
            Put16(dir, 1);
            Put32(dir, count);
            Put32(dir, static_cast<std::int64_t>(payload.size()));
            if (payload.size() <= 4) {
                dir += payload + std::string(4 - payload.size(), '\0');
            } else {
                Put32(dir, start + static_cast<std::int64_t>(data.size()) + shift);
                data += payload;
            }
            Put32(dir, 0);
            ++entries;
        };
        add("FWO_", 1, 4, fwo);
        for (int i = 1; i <= 12; ++i) {
            std::string points;
            for (std::int16_t v : channel9) Put16(points, i >= 9 ? static_cast<std::int16_t>(v + (i - 9)) : 1);
            const auto count = static_cast<std::int32_t>(channel9.size());
            add("DATA", i, i == 12 && data12Count >= 0 ? data12Count : count, points, i == 12 ? dataOffsetShift : 0);
        }
        std::string peaks;
        for (std::size_t k = 0; k < bases.size(); ++k) Put16(peaks, static_cast<std::int64_t>(k * 2 + 1));
        add("PBAS", 1, static_cast<std::int32_t>(bases.size()), bases);
        add("PBAS", 2, static_cast<std::int32_t>(bases.size()), bases);
        add("PLOC", 1, static_cast<std::int32_t>(bases.size()), peaks);
        add("PLOC", 2, static_cast<std::int32_t>(bases.size()), peaks);
        std::string head = "ABIF";
        Put16(head, 101);
        head += "tdir";
        Put32(head, 1);
        Put16(head, 1023);
        Put16(head, 28);
        Put32(head, countOverride >= 0 ? countOverride : entries);
        Put32(head, 28 * entries);
        Put32(head, start + static_cast<std::int64_t>(data.size()));
        head.resize(static_cast<std::size_t>(start), '\0');
        return (preamble ? std::string(128, 'x') : std::string()) + head + data + dir;
    }
};

}  // namespace korvi::test
