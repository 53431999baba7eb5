#include "sequence/SeqConservation.h"

namespace korvi::sequence {

std::string BuildConservationLine(const std::vector<std::string>& sequences, long n, long L) {
    if (n <= 1 || L <= 0) return "";
    std::string line(static_cast<std::size_t>(L), ' ');
    for (long c = 0; c < L; ++c) {
        const std::size_t col = static_cast<std::size_t>(c);
        bool same = col < sequences[0].size();
        for (long i = 1; same && i < n; ++i) same = col < sequences[i].size() && sequences[i][col] == sequences[0][col];
        if (same) line[col] = '*';
    }
    return line;
}

}  // namespace korvi::sequence
