#include "analysis/motifs/perceptron/PamsFile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/FileUtil.h"

namespace korvi::motifs {

namespace {

static_assert(std::endian::native == std::endian::little, "the file is written as the machine stores numbers");

constexpr std::size_t kMaxText = 65535;

class PamsWriter {
public:
    template <class T>
    void put(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes_.append(raw, sizeof(T));
    }
    void flag(bool value) { put<std::int16_t>(value ? -1 : 0); }
    void descriptor(std::initializer_list<std::size_t> extents) {
        put<std::int16_t>(std::int16_t(extents.size()));
        for (std::size_t n : extents) {
            put<std::int32_t>(std::int32_t(n));
            put<std::int32_t>(0);
        }
    }
    void text(const std::string& s, const char* what) {
        if (s.size() > kMaxText && why_.empty())
            why_ = std::string("the ") + what + " is longer than 65,535 characters";
        put<std::uint16_t>(std::uint16_t(s.size()));
        bytes_ += s;
    }
    void texts(const std::vector<std::string>& list, const char* what) {
        descriptor({list.size()});
        for (const std::string& s : list) text(s, what);
    }
    void numbers(const std::vector<std::int32_t>& list) {
        descriptor({list.size()});
        for (std::int32_t v : list) put(v);
    }
    void codes(const SymbolCodes& list) {
        descriptor({list.size()});
        for (const auto& x : list) {
            descriptor({x.size()});
            bytes_.append(reinterpret_cast<const char*>(x.data()), x.size());
        }
    }
    void features(const FeatureMatrix& m) {
        bool fitsByte = true;
        for (std::uint16_t v : m.cells) fitsByte = fitsByte && v < 256;
        if (fitsByte) descriptor({std::size_t(m.rows), std::size_t(m.cols)});
        else descriptor({2, std::size_t(m.rows), std::size_t(m.cols)});
        for (std::int32_t j = 0; j < m.cols; ++j)
            for (std::int32_t s = 0; s < m.rows; ++s) {
                put<std::uint8_t>(std::uint8_t(m(s, j) & 0xFF));
                if (!fitsByte) put<std::uint8_t>(std::uint8_t(m(s, j) >> 8));
            }
    }
    void weights(const numeric::Matrix& m) {
        descriptor({m.rows(), m.cols()});
        for (std::size_t c = 0; c < m.cols(); ++c)
            for (std::size_t r = 0; r < m.rows(); ++r) put(m(r, c));
    }
    const std::string& why() const { return why_; }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
    std::string why_;
};

// Reads the fields in order; the first that is missing or wrong stops it
// with its reason, and every later read gives empty values.
class PamsReader {
public:
    explicit PamsReader(std::string_view bytes) : bytes_(bytes) {}
    bool failed() const { return !why_.empty(); }
    const std::string& why() const { return why_; }
    bool atEnd() const { return pos_ == bytes_.size(); }

    template <class T>
    T get() {
        T value{};
        if (failed()) return value;
        if (left() < sizeof(T)) return fail("the file ends before the workspace does"), value;
        std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }
    bool flag() { return get<std::int16_t>() != 0; }
    double number() {
        const double v = get<double>();
        if (!std::isfinite(v)) fail("a number is not finite");
        return v;
    }
    std::string text() {
        const std::size_t n = get<std::uint16_t>();
        if (failed() || !room(n, 1)) return {};
        std::string s(bytes_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> list(count(2));
        for (std::string& s : list) s = text();
        return list;
    }
    std::vector<std::int32_t> numbers() {
        std::vector<std::int32_t> list(count(4));
        for (std::int32_t& v : list) v = get<std::int32_t>();
        return list;
    }
    SymbolCodes codes() {
        SymbolCodes list(count(2));
        for (auto& x : list) {
            const std::size_t n = count(1);
            if (failed()) break;
            // An empty code has no storage to copy into: assign, never memcpy.
            const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(pos_);
            x.assign(from, from + static_cast<std::ptrdiff_t>(n));
            pos_ += n;
        }
        return list;
    }
    FeatureMatrix features() {
        FeatureMatrix m;
        const std::vector<std::size_t> extents = descriptor();
        if (failed() || extents.empty()) return m;
        const bool wide = extents.size() == 3 && extents[0] == 2;
        if (extents.size() != 2 && !wide) return fail("a site-feature matrix is not laid out as expected"), m;
        const std::size_t rows = extents[wide ? 1 : 0], cols = extents[wide ? 2 : 1];
        if (!roomFor(rows, cols, wide ? 2 : 1)) return m;
        m.reset(std::int32_t(rows), std::int32_t(cols));
        for (std::size_t j = 0; j < cols; ++j)
            for (std::size_t s = 0; s < rows; ++s)
                m(std::int32_t(s), std::int32_t(j)) = wide ? get<std::uint16_t>() : get<std::uint8_t>();
        return m;
    }
    numeric::Matrix weights() {
        numeric::Matrix m;
        const std::vector<std::size_t> extents = descriptor();
        if (failed() || extents.empty()) return m;
        if (extents.size() != 2) return fail("the weight matrix is not laid out as expected"), m;
        if (!roomFor(extents[0], extents[1], sizeof(double))) return m;
        m.reset(extents[0], extents[1]);
        for (std::size_t c = 0; c < extents[1]; ++c)
            for (std::size_t r = 0; r < extents[0]; ++r) m(r, c) = number();
        return m;
    }
    void fail(const std::string& why) {
        if (why_.empty()) why_ = why;
    }

private:
    std::size_t left() const { return bytes_.size() - pos_; }
    bool room(std::size_t n, std::size_t each) {
        if (n > left() / each) fail("the file ends before the workspace does");
        return !failed();
    }
    bool roomFor(std::size_t rows, std::size_t cols, std::size_t each) {
        if (cols != 0 && rows > left() / each / cols) fail("the file ends before the workspace does");
        return !failed();
    }
    // The extents of an array's descriptor (none for an array never made).
    std::vector<std::size_t> descriptor() {
        const auto dims = get<std::int16_t>();
        if (failed()) return {};
        if (dims < 0 || dims > 3) return fail("an array is not laid out as expected"), std::vector<std::size_t>{};
        std::vector<std::size_t> extents;
        for (int k = 0; k < dims && !failed(); ++k) {
            const auto n = get<std::int32_t>();
            const auto lower = get<std::int32_t>();
            if (!failed() && (n < 0 || lower != 0)) fail("an array is not laid out as expected");
            extents.push_back(std::size_t(std::max(n, 0)));
        }
        return failed() ? std::vector<std::size_t>{} : extents;
    }
    // The element count of a one-dimensional array of elements of at least
    // `each` bytes.
    std::size_t count(std::size_t each) {
        const std::vector<std::size_t> extents = descriptor();
        if (failed() || extents.empty()) return 0;
        if (extents.size() != 1) return fail("a list is not laid out as expected"), 0;
        return room(extents[0], each) ? extents[0] : 0;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::string why_;
};

bool KnownAlphabet(const PerceptronTrainSet& t) {
    if (t.sAlphabet.empty()) return true;
    return t.sAlphabet == PerceptronAlphabet(t.bIsNuc, true) || t.sAlphabet == PerceptronAlphabet(t.bIsNuc, false);
}

bool GroupFits(const std::vector<std::string>& seqs, const std::vector<std::string>& names, std::int32_t n,
               const SymbolCodes& codes, const PerceptronTrainSet& t) {
    if (n < 0 || seqs.size() != std::size_t(n) || names.size() != seqs.size() || codes.size() != seqs.size())
        return false;
    for (std::size_t k = 0; k < seqs.size(); ++k) {
        if (seqs[k].size() != std::size_t(t.lSeqLen) || codes[k].size() != seqs[k].size()) return false;
        for (std::uint8_t c : codes[k])
            if (c >= t.sAlphabet.size()) return false;
    }
    return true;
}

// Why the fields do not belong together, or "".
std::string Inconsistency(const PerceptronWorkspace& ws) {
    const PerceptronTrainSet& t = ws.train;
    if (t.lSeqLen < 0 || !KnownAlphabet(t) || t.lNumSymbol != std::int32_t(t.sAlphabet.size()) ||
        !GroupFits(t.sPosSeq, t.sPosName, t.lNumPosSeq, t.PosCode, t) ||
        !GroupFits(t.sNegSeq, t.sNegName, t.lNumNegSeq, t.NegCode, t))
        return "the training data do not match their counts and alphabet";
    if (ws.coding.lSiteDependOrder < 0 || ws.coding.lMaxIteration < 0) return "the training options are negative";
    const PerceptronTargetSet& g = ws.target;
    bool targetsFit = g.lNumTarget >= 0 && g.TargetCode.size() == std::size_t(g.lNumTarget) &&
                      g.sTargetName.size() == g.TargetCode.size() && g.lTargetLen.size() == g.TargetCode.size();
    for (std::size_t k = 0; targetsFit && k < g.TargetCode.size(); ++k)
        targetsFit = g.lTargetLen[k] == std::int64_t(g.TargetCode[k].size());
    if (!targetsFit) return "the target sequences do not match their counts and lengths";
    const PerceptronModel& m = ws.model;
    if (m.lNumFeature < 0 || m.lNumSite < 0 || m.sFeature.size() != std::size_t(m.lNumFeature) ||
        (!m.dWeight.empty() &&
         (m.dWeight.rows() != std::size_t(m.lNumFeature) || m.dWeight.cols() != std::size_t(m.lNumSite))))
        return "the weight matrix does not match its numbers of features and sites";
    return {};
}

}  // namespace

std::optional<std::string> PamsBytes(const PerceptronWorkspace& ws, std::string& why) {
    PamsWriter out;
    const PerceptronTrainSet& t = ws.train;
    out.texts(t.sPosSeq, "a training sequence");
    out.texts(t.sPosName, "a sequence name");
    out.put(t.lNumPosSeq);
    out.texts(t.sNegSeq, "a training sequence");
    out.texts(t.sNegName, "a sequence name");
    out.put(t.lNumNegSeq);
    out.put(t.lSeqLen);
    out.flag(t.bIsNuc);
    out.text(t.sAlphabet, "alphabet");
    out.put(t.lNumSymbol);
    out.codes(t.PosCode);
    out.codes(t.NegCode);
    out.put(ws.coding.lSiteDependOrder);
    out.put(ws.coding.lMaxIteration);
    out.features(ws.coding.PosSiteFeature);
    out.features(ws.coding.NegSiteFeature);
    out.codes(ws.target.TargetCode);
    out.texts(ws.target.sTargetName, "a target name");
    out.numbers(ws.target.lTargetLen);
    out.put(ws.target.lNumTarget);
    const PerceptronModel& m = ws.model;
    out.texts(m.sFeature, "a feature label");
    out.texts(m.sSiteLabel, "a site label");
    out.weights(m.dWeight);
    out.put(m.lNumFeature);
    out.put(m.lNumSite);
    out.numbers(m.lPosScore);
    out.numbers(m.lNegScore);
    out.put(m.lNumIter);
    out.put(m.dCutoff);
    out.text(ws.sTrainReport, "training report");
    out.text(ws.sFeatureIDReport, "feature identification report");
    if (!out.why().empty()) {
        why = out.why();
        return std::nullopt;
    }
    return out.take();
}

std::optional<PerceptronWorkspace> ParsePams(std::string_view bytes, std::string& why) {
    PamsReader in(bytes);
    PerceptronWorkspace ws;
    PerceptronTrainSet& t = ws.train;
    t.sPosSeq = in.texts();
    t.sPosName = in.texts();
    t.lNumPosSeq = in.get<std::int32_t>();
    t.sNegSeq = in.texts();
    t.sNegName = in.texts();
    t.lNumNegSeq = in.get<std::int32_t>();
    t.lSeqLen = in.get<std::int32_t>();
    t.bIsNuc = in.flag();
    t.sAlphabet = in.text();
    t.lNumSymbol = in.get<std::int32_t>();
    t.PosCode = in.codes();
    t.NegCode = in.codes();
    ws.coding.lSiteDependOrder = in.get<std::int32_t>();
    ws.coding.lMaxIteration = in.get<std::int32_t>();
    ws.coding.PosSiteFeature = in.features();
    ws.coding.NegSiteFeature = in.features();
    ws.target.TargetCode = in.codes();
    ws.target.sTargetName = in.texts();
    ws.target.lTargetLen = in.numbers();
    ws.target.lNumTarget = in.get<std::int32_t>();
    ws.target.sCodedWith = t.sAlphabet;
    PerceptronModel& m = ws.model;
    m.sFeature = in.texts();
    m.sSiteLabel = in.texts();
    m.dWeight = in.weights();
    m.lNumFeature = in.get<std::int32_t>();
    m.lNumSite = in.get<std::int32_t>();
    m.lPosScore = in.numbers();
    m.lNegScore = in.numbers();
    m.lNumIter = in.get<std::int32_t>();
    m.dCutoff = in.number();
    ws.sTrainReport = in.text();
    ws.sFeatureIDReport = in.text();
    if (!in.failed()) in.fail(Inconsistency(ws));
    if (in.failed()) {
        why = in.why();
        return std::nullopt;
    }
    return ws;
}

bool WritePamsFile(const std::string& path, const PerceptronWorkspace& ws, std::string& message) {
    std::string why;
    const std::optional<std::string> bytes = PamsBytes(ws, why);
    if (!bytes) {
        message = "The results cannot be saved: " + why + ", more than the file can hold. Nothing was written.";
        return false;
    }
    ReplaceFileContent(path, *bytes);
    return true;
}

std::optional<PerceptronWorkspace> ReadPamsFile(const std::string& path, std::string& message) {
    std::string why;
    std::optional<PerceptronWorkspace> ws = ParsePams(GetFileTextOrRaise(path), why);
    if (!ws) message = "The file " + path + " is not a saved perceptron workspace: " + why + ".";
    return ws;
}

}  // namespace korvi::motifs
