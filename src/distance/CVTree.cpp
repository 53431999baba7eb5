#include "distance/CVTree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "distance/mGenDist.h"
#include "foundation/AsciiCase.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"

namespace korvi::distance {
namespace {

constexpr std::int32_t k5 = 3200000, k4 = 160000, k3 = 8000;

// The twenty letters 0..19; -1 for every other byte.
std::array<int, 256> LetterCodes() {
    static constexpr char letters[] = "ARNDCQEGHILKMFPSTWYV";
    std::array<int, 256> codes;
    codes.fill(-1);
    for (int a = 0; a < 20; ++a) {
        codes[static_cast<unsigned char>(letters[a])] = a;
        codes[static_cast<unsigned char>(letters[a] - 'A' + 'a')] = a;
    }
    return codes;
}

std::vector<std::string> Proteins(const std::string& text) {
    std::vector<std::string> proteins;
    std::size_t k = text.find('>');
    while (k != std::string::npos) {
        const std::size_t lineEnd = text.find_first_of("\r\n", k);
        const std::size_t next = lineEnd == std::string::npos ? std::string::npos : text.find('>', lineEnd);
        std::string seq;
        if (lineEnd != std::string::npos)
            for (std::size_t c = lineEnd; c < std::min(next, text.size()); ++c)
                if (!IsAsciiSpace(text[c])) seq += text[c];
        if (!seq.empty() && seq.back() == '*') seq.pop_back();
        proteins.push_back(std::move(seq));
        k = next;
    }
    return proteins;
}

// The two tables over all 5-mers (3.2 million entries each, 38 MB) are made
// and zeroed once per process: a run puts back every zero it changed, also
// when it fails, so that it costs what its proteomes hold rather than a sweep
// of both tables. Runs come from the user-interface thread, one at a time.
struct KmerTables {
    std::unique_ptr<std::int32_t[]> position{new std::int32_t[k5]()};
    std::unique_ptr<double[]> dense{new double[k5]()};
};

KmerTables& Tables() {
    static KmerTables tables;
    return tables;
}

// Puts the zeros back at the 5-mers listed when it ends.
class ZeroAtEnd {
public:
    explicit ZeroAtEnd(const std::vector<std::int32_t>& kmers) : kmers_(kmers) {}
    ~ZeroAtEnd() {
        for (std::int32_t x : kmers_) {
            Tables().position[x] = 0;
            Tables().dense[x] = 0.0;
        }
    }
    ZeroAtEnd(const ZeroAtEnd&) = delete;
    ZeroAtEnd& operator=(const ZeroAtEnd&) = delete;

private:
    const std::vector<std::int32_t>& kmers_;
};

struct Proteome {
    std::vector<std::int32_t> kmers;  // distinct 5-mers in order of first occurrence
    std::vector<double> v;
    double S1 = 0, S2 = 0;
};

// Phase 1 for one proteome: its 5-mer counts, and the pooled 4-mer and
// 3-mer totals.
Proteome CountProteome(const std::string& file, const std::string& text, std::int32_t* position,
                       std::vector<double>& F4, std::vector<double>& F3, double& N1, double& N2) {
    static const auto codes = LetterCodes();
    Proteome p;
    std::vector<double> counts;
    double W = 0;
    {
        const ZeroAtEnd reset(p.kmers);
        for (const std::string& protein : Proteins(text)) {
            const std::int64_t n = static_cast<std::int64_t>(protein.size());
            N1 += static_cast<double>(n);
            N2 += 1;
            W += static_cast<double>(n - 4);
            std::vector<int> c;
            for (unsigned char ch : protein) c.push_back(codes[ch]);
            if (n < 5 || std::find(c.begin(), c.end(), -1) != c.end()) continue;
            F3[400 * c[0] + 20 * c[1] + c[2]] += 1;
            for (std::int64_t j = 0; j + 5 <= n; ++j) {
                const std::int32_t x = 160000 * c[j] + 8000 * c[j + 1] + 400 * c[j + 2] + 20 * c[j + 3] + c[j + 4];
                if (position[x] == 0) {
                    p.kmers.push_back(x);
                    counts.push_back(0);
                    position[x] = static_cast<std::int32_t>(p.kmers.size());
                }
                counts[position[x] - 1] += 1;
                F4[x / 20] += 1;
                F3[(x / 20) % k3] += 1;
            }
            F4[8000 * c[n - 4] + 400 * c[n - 3] + 20 * c[n - 2] + c[n - 1]] += 1;
            F3[400 * c[n - 3] + 20 * c[n - 2] + c[n - 1]] += 1;
        }
    }
    if (!(W > 0.0)) Refuse(errnum::InvalidCall, "CVTreeDist", file + " holds no protein of five or more letters.");
    for (std::size_t l = 0; l < p.kmers.size(); ++l) p.v.push_back(counts[l] / W);
    return p;
}

}  // namespace

std::string CVTreeOTUName(const std::string& path, const std::string& text) {
    const std::string file = std::filesystem::path(path).filename().string();
    const std::size_t dot = file.rfind('.');
    std::string name = dot == std::string::npos ? file : file.substr(0, dot);
    if (name.size() == 9 && name.compare(0, 3, "NC_") == 0) {
        const std::string head = text.substr(0, 320);
        const std::size_t open = head.find('['), close = open == std::string::npos ? open : head.find(']', open);
        if (close != std::string::npos) {
            std::string species = head.substr(open + 1, close - open - 1);
            std::replace(species.begin(), species.end(), ' ', '_');
            name += "_" + species;
        }
    }
    for (char& c : name)
        if (std::string("(),:[]/").find(c) != std::string::npos) c = '_';
    return name;
}

numeric::DistMatrix CVTreeDist(const std::vector<std::string>& sFiles) {
    const std::size_t n = sFiles.size();
    ProgressSink& bar = host().progress();
    std::vector<double> F4(k4, 0.0), F3(k3, 0.0);
    std::int32_t* const position = Tables().position.get();
    std::vector<Proteome> proteomes;
    std::vector<std::string> names;
    double N1 = 0, N2 = 0;
    bar.setRange(0, static_cast<double>(n));
    for (std::size_t i = 0; i < n; ++i) {
        // A file the system will not read is its own error, naming the file;
        // Retry reads it again.
        const std::string text = GetFileTextOrRaise(sFiles[i]);
        names.push_back(CVTreeOTUName(sFiles[i], text));
        proteomes.push_back(CountProteome(sFiles[i], text, position, F4, F3, N1, N2));
        bar.setValue(static_cast<double>(i));
    }
    for (double& f : F4) f /= N1 - 3 * N2;
    for (double& f : F3) f /= N1 - 2 * N2;
    const auto expected = [&](std::int32_t x) { return F4[x / 20] * F4[x % k4] / F3[(x / 20) % k3]; };
    for (std::size_t i = 0; i < n; ++i) {
        Proteome& p = proteomes[i];
        for (std::size_t l = 0; l < p.kmers.size(); ++l) {
            const double e = expected(p.kmers[l]);
            p.v[l] = (p.v[l] - e) / e;
            p.S1 += p.v[l];
            p.S2 += p.v[l] * p.v[l];
        }
        bar.setValue(static_cast<double>(i));
    }
    // The dot product runs over the 5-mers both proteomes hold; a shared
    // 5-mer counts whatever the sign of its transformed value.
    std::vector<double> packed;
    double* const dense = Tables().dense.get();
    bar.setRange(0, static_cast<double>(n < 2 ? 0 : n * (n - 1) / 2));
    for (std::size_t i = 1; i < n; ++i) {
        const Proteome& a = proteomes[i];
        const ZeroAtEnd reset(a.kmers);
        for (std::size_t l = 0; l < a.kmers.size(); ++l) {
            dense[a.kmers[l]] = a.v[l];
            position[a.kmers[l]] = 1;
        }
        for (std::size_t k = 0; k < i; ++k) {
            const Proteome& b = proteomes[k];
            double dot = 0.0;
            for (std::size_t l = 0; l < b.kmers.size(); ++l)
                if (position[b.kmers[l]]) dot += dense[b.kmers[l]] * b.v[l];
            // Two proteomes whose every protein holds a letter outside the
            // twenty have no 5-mer between them: no correlation, not 0/0.
            const double m = static_cast<double>(a.kmers.size() + b.kmers.size());
            const double denominator = m > 0.0 ? (b.S2 - b.S1 * b.S1 / m) * (a.S2 - a.S1 * a.S1 / m) : 0.0;
            packed.push_back(denominator > 0.0 ? (1.0 - (dot - b.S1 * a.S1 / m) / std::sqrt(denominator)) / 2.0
                                               : kUndefinedDist);
            bar.setValue(static_cast<double>(packed.size()));
        }
    }
    bar.setValue(0);
    return numeric::DistMatrix(names, packed);
}

}  // namespace korvi::distance
