#include "analysis/motifs/hmm/HMMModel.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <set>

#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"

namespace korvi::motifs {

namespace {

// The largest model file: 256 states and 256 symbols. Nothing beyond it is
// ever read, whatever the file's size.
constexpr long kLargestModelFile =
    8 + 2 * (10 + kMaxHMMCodes * 3) + 2 * (18 + static_cast<long>(kMaxHMMCodes) * kMaxHMMCodes * 8);

static_assert(std::endian::native == std::endian::little, "the model file is written as the machine stores numbers");

class ModelFileWriter {
public:
    template <class T>
    void put(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes_.append(raw, sizeof(T));
    }
    void codes(const std::vector<std::string>& list) {
        put<std::int16_t>(1);
        put<std::int32_t>(static_cast<std::int32_t>(list.size()));
        put<std::int32_t>(0);
        for (const std::string& code : list) {
            put<std::int16_t>(static_cast<std::int16_t>(code.size()));
            bytes_ += code;
        }
    }
    void matrix(const numeric::Matrix& m) {
        put<std::int16_t>(2);
        for (std::size_t extent : {m.rows(), m.cols()}) {
            put<std::int32_t>(static_cast<std::int32_t>(extent));
            put<std::int32_t>(0);
        }
        for (std::size_t c = 0; c < m.cols(); ++c)
            for (std::size_t r = 0; r < m.rows(); ++r) put<double>(m(r, c));
    }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Reads the file's fields in order; the first field that is missing or
// wrong stops it with its reason, and every later read fails too.
class ModelFileReader {
public:
    explicit ModelFileReader(std::string_view bytes) : bytes_(bytes) {}

    bool failed() const { return !why_.empty(); }
    const std::string& why() const { return why_; }

    template <class T>
    T get() {
        T value{};
        if (failed()) return value;
        if (bytes_.size() - pos_ < sizeof(T)) {
            why_ = "the file ends before the model does";
            return value;
        }
        std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }

    std::int32_t count(const char* what) {
        const auto n = get<std::int32_t>();
        if (!failed() && (n < 1 || n > kMaxHMMCodes))
            why_ = std::string("the number of ") + what + " is " + std::to_string(n) + ", not 1 to 256";
        return n;
    }

    std::vector<std::string> codes(std::int32_t n, const char* what) {
        std::vector<std::string> list;
        expectHeader(1, {n}, what);
        std::set<char> seen;
        for (std::int32_t i = 0; i < n && !failed(); ++i) {
            const auto length = get<std::int16_t>();
            if (!failed() && length != 1) {
                why_ = std::string("a ") + what + " code is not one character";
                break;
            }
            const auto code = get<char>();
            if (!failed() && !seen.insert(code).second) why_ = std::string("two ") + what + " codes are the same";
            list.emplace_back(1, code);
        }
        return list;
    }

    numeric::Matrix matrix(std::int32_t rows, std::int32_t cols, const char* what) {
        expectHeader(2, {rows, cols}, what);
        numeric::Matrix m;
        if (failed()) return m;
        const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
        if ((bytes_.size() - pos_) / sizeof(double) < cells) {
            why_ = "the file ends before the model does";
            return m;
        }
        m.reset(rows, cols);
        for (std::int32_t c = 0; c < cols; ++c) {
            for (std::int32_t r = 0; r < rows; ++r) {
                const double p = get<double>();
                if (!std::isfinite(p) || p < 0) {
                    why_ = std::string("the ") + what + " holds a value that is not a probability";
                    return m;
                }
                m(r, c) = p;
            }
        }
        return m;
    }

private:
    void expectHeader(std::int16_t dimensions, std::initializer_list<std::int32_t> extents, const char* what) {
        if (get<std::int16_t>() != dimensions && !failed()) why_ = std::string("the ") + what + " is not laid out as expected";
        for (std::int32_t extent : extents) {
            const auto count = get<std::int32_t>();
            const auto lower = get<std::int32_t>();
            if (!failed() && (count != extent || lower != 0))
                why_ = std::string("the ") + what + " does not match the numbers of states and symbols";
        }
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::string why_;
};

}  // namespace

std::string JoinedCodes(const std::vector<std::string>& codes) {
    std::string joined;
    for (const std::string& code : codes) joined += code;
    return joined;
}

std::vector<std::string> SplitCodes(const std::string& text) {
    std::vector<std::string> codes;
    codes.reserve(text.size());
    for (char c : text) codes.emplace_back(1, c);
    return codes;
}

std::string HMMModelBytes(const HMMModel& model) {
    ModelFileWriter out;
    out.put<std::int32_t>(model.lNumState);
    out.put<std::int32_t>(model.lNumSymbol);
    out.codes(model.sStateCode);
    out.codes(model.sSymbolCode);
    out.matrix(model.dblTransProb);
    out.matrix(model.dblEmitProb);
    return out.take();
}

std::optional<HMMModel> ParseHMMModel(std::string_view bytes, std::string& why) {
    ModelFileReader in(bytes);
    HMMModel model;
    model.lNumState = in.count("states");
    model.lNumSymbol = in.count("symbols");
    model.sStateCode = in.codes(model.lNumState, "state");
    model.sSymbolCode = in.codes(model.lNumSymbol, "symbol");
    model.dblTransProb = in.matrix(model.lNumState, model.lNumState, "transition matrix");
    model.dblEmitProb = in.matrix(model.lNumState, model.lNumSymbol, "emission matrix");
    if (in.failed()) {
        why = in.why();
        return std::nullopt;
    }
    return model;
}

void WriteHMMModelFile(const std::string& path, const HMMModel& model) {
    ReplaceFileContent(path, HMMModelBytes(model));
}

std::optional<HMMModel> ReadHMMModelFile(const std::string& path, std::string& message) {
    std::optional<CaughtError> failure;
    const std::string bytes = GetFileTextPart(path, 1, kLargestModelFile, &failure);
    if (failure) RaiseAgain(*failure);
    std::string why;
    std::optional<HMMModel> model = ParseHMMModel(bytes, why);
    if (!model) message = "The file " + path + " is not an HMM model file: " + why + ".";
    return model;
}

}  // namespace korvi::motifs
