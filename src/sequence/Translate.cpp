#include "sequence/Translate.h"

#include <algorithm>

#include "foundation/RaiseError.h"
#include "sequence/GenCode.h"

namespace korvi::sequence {

namespace {

// Classes of the first two letters of a codon: the four bases, the gap, the rest.
constexpr unsigned char kGap = 4;
// Classes of the third letter: the four bases, the two-base codes R Y W S M K
// and H, the gap, the rest.
enum Third : unsigned char { R = 4, Y, W, S, M, K, H, Gap3, Other3, kNumThird };

constexpr std::array<unsigned char, 256> FirstClasses() {
    std::array<unsigned char, 256> t{};
    for (auto& c : t) c = 5;
    t['A'] = 0, t['C'] = 1, t['G'] = 2, t['U'] = 3, t['-'] = kGap;
    return t;
}

constexpr std::array<unsigned char, 256> ThirdClasses() {
    std::array<unsigned char, 256> t{};
    for (auto& c : t) c = Other3;
    t['A'] = 0, t['C'] = 1, t['G'] = 2, t['U'] = 3, t['-'] = Gap3;
    t['R'] = R, t['Y'] = Y, t['W'] = W, t['S'] = S, t['M'] = M, t['K'] = K, t['H'] = H;
    return t;
}

constexpr auto kFirst = FirstClasses();
constexpr auto kThird = ThirdClasses();

// The letter of every (first base, second base, third-letter class), built from
// one code table and kept while the same table comes back, so that translating
// many sequences builds it once.
struct ResolvedCodons {
    bool built = false;
    std::array<char, 64> code{};
    std::array<char, 16 * kNumThird> letter{};
};

// The two codons an ambiguous third letter stands for. Within the AU box only
// R, Y and H (there A against U) are read; elsewhere H is never resolved.
bool AmbiguousPair(int box, unsigned char third, int& x, int& y) {
    static constexpr int kPairs[][2] = {{0, 2}, {1, 3}, {0, 3}, {1, 2}, {0, 1}, {2, 3}};  // R Y W S M K
    const bool auBox = box == 0 * 4 + 3;
    if (third == H) {
        if (!auBox) return false;
        x = 0, y = 3;
        return true;
    }
    if (auBox && third != R && third != Y) return false;
    x = kPairs[third - R][0], y = kPairs[third - R][1];
    return true;
}

const ResolvedCodons& Resolved(const std::array<char, 64>& code) {
    thread_local ResolvedCodons table;
    if (table.built && table.code == code) return table;
    table.code = code;
    for (int box = 0; box < 16; ++box)
        for (unsigned char third = 0; third < kNumThird; ++third) {
            char& out = table.letter[box * kNumThird + third];
            int x = 0, y = 0;
            if (third < 4)
                out = code[box * 4 + third];
            else if (third <= H && AmbiguousPair(box, third, x, y) && code[box * 4 + x] == code[box * 4 + y])
                out = code[box * 4 + x];
            else
                out = 'X';
        }
    table.built = true;
    return table;
}

std::size_t EmbeddedStops(const std::string& protein) {
    return protein.empty() ? 0 : std::count(protein.begin(), protein.end() - 1, '*');
}

}  // namespace

char TranslateCodon(std::string_view codon) {
    if (codon.size() == 3) {
        const int x = CodonIndex(codon[0], codon[1], codon[2]);
        if (x >= 0) return tGenCode().AAByCodon[x];
    }
    return codon == "---" ? '-' : '?';
}

std::string TranslateSeq(std::string_view sequence, int frame, const std::array<char, 64>& AAByCodon) {
    // Callers pass 1 or a frame they found: any other is a fault of ours.
    if (frame < 1 || frame > 3)
        RaiseError(errnum::InvalidCall, "TranslateSeq",
                   "The reading frame " + std::to_string(frame) + " is not 1, 2 or 3.");
    if (sequence.size() < static_cast<std::size_t>(frame) + 2)
        korvi::Refuse(errnum::SubscriptOutOfRange, "TranslateSeq",
                      "The sequence has no whole codon in reading frame " + std::to_string(frame) + ".");
    const auto& letter = Resolved(AAByCodon).letter;
    const std::size_t numCodons = (sequence.size() - frame + 1) / 3;
    std::string protein(numCodons, ' ');
    const auto* s = reinterpret_cast<const unsigned char*>(sequence.data()) + (frame - 1);
    for (std::size_t k = 0; k < numCodons; ++k, s += 3) {
        const unsigned a = kFirst[s[0]], b = kFirst[s[1]], c = kThird[s[2]];
        if ((a | b) < 4)
            protein[k] = letter[(a * 4 + b) * kNumThird + c];
        else
            protein[k] = (a == kGap && b == kGap && c == Gap3) ? '-' : 'X';
    }
    return protein;
}

std::string TranslateBestFrame(std::string_view sequence, const std::array<char, 64>& AAByCodon) {
    std::string best;
    std::size_t fewest = 0;
    for (int frame = 1; frame <= 3; ++frame) {
        std::string protein = TranslateSeq(sequence, frame, AAByCodon);
        const std::size_t stops = EmbeddedStops(protein);
        if (stops == 0) return protein;
        if (frame == 1 || stops < fewest) best = std::move(protein), fewest = stops;
    }
    return best;
}

}  // namespace korvi::sequence
