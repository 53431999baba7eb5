#include "procrustes/LandmarkAnalysis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RunError.h"
#include "foundation/StrUtil.h"
#include "procrustes/mProcrustes.h"
#include "tree/model/TreeText.h"

namespace korvi::procrustes {

namespace {

constexpr std::string_view kHeading = "Matrices after Procrustes Analysis";
constexpr int kNumberWidth = 14;
constexpr int kDecimals = 6;

// ---- Text of one file ---------------------------------------------------------

// Lines of the text; CR LF, LF and CR files read alike.
std::vector<std::string> SplitLines(std::string& text) {
    const std::string lineBreak = DetectLineBreak(text);
    return SplitAt(text, lineBreak);
}

bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// The 1-based position of the last line that holds more than blanks.
int RowCount(const std::vector<std::string>& lines) {
    for (std::size_t k = lines.size(); k > 0; --k)
        if (!IsBlankLine(lines[k - 1])) return static_cast<int>(k);
    return 0;
}

// Fields of a data line: every piece between commas, or the runs of
// characters between runs of blanks.
std::vector<std::string> SplitFields(const std::string& line, char delimiter) {
    if (delimiter == ',') return SplitAt(line, ",");
    long count = 0;
    std::vector<std::string> fields;
    SplitRuns(line, count, fields, " ");
    fields.resize(static_cast<std::size_t>(count));
    return fields;
}

// A coordinate in the C locale; white space around the number is allowed.
// Anything else, infinities and NaN included, is a type mismatch.
double ParseCoordinate(std::string_view field, const std::string& path, int lineNumber) {
    const std::string trimmed = TrimWhiteSpace(field);
    std::string_view number = trimmed;
    if (number.size() > 1 && number[0] == '+' && number[1] != '-') number.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc{} || end != number.data() + number.size() || !std::isfinite(value))
        throw RunError(errnum::TypeMismatch, "ReadLandmarkFile",
                       "Type mismatch: \"" + std::string(field) + "\" in line " + std::to_string(lineNumber) +
                           " of " + path + " is not a number");
    return value;
}

void Tell(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Information); }

// ---- Matched-matrix text ----------------------------------------------------------

void AppendHeading(std::string& out, int labelWidth, int d) {
    static constexpr std::string_view axes[] = {"X", "Y", "Z"};
    out.append(kHeading).append(kCrLf).append(kCrLf);
    out += PadFixed("FeatureID", labelWidth, true);
    for (int file = 1; file <= 2; ++file)
        for (int c = 0; c < d; ++c) {
            const std::string title = std::string(axes[c]) + std::to_string(file);
            out.append(kNumberWidth - title.size(), ' ').append(title);
        }
    out.append(kCrLf);
}

void AppendPairBlock(std::string& out, const std::string& nameI, const std::string& nameJ,
                     const std::vector<std::string>& labels, int labelWidth, const Matrix& A,
                     const Matrix& B) {
    out.append(kCrLf).append(nameI).append("..").append(nameJ).append(kCrLf);
    for (std::size_t k = 0; k < A.rows(); ++k) {
        out += PadFixed(labels[k], labelWidth, true);
        for (std::size_t c = 0; c < A.cols(); ++c) out += FormatNumFixed(A(k, c), kNumberWidth, kDecimals);
        for (std::size_t c = 0; c < B.cols(); ++c) out += FormatNumFixed(B(k, c), kNumberWidth, kDecimals);
        out.append(kCrLf);
    }
}

std::size_t MatchedTextSize(const std::vector<std::string>& names, int labelWidth, int m, int d) {
    const std::size_t n = names.size();
    const std::size_t lineLength = labelWidth + 2 * kNumberWidth * d + kCrLf.size();
    std::size_t nameLengths = 0;
    for (const auto& name : names) nameLengths += name.size();
    const std::size_t pairs = n * (n - 1) / 2;
    return kHeading.size() + 2 * kCrLf.size() + lineLength + (n - 1) * nameLengths +
           pairs * (2 + 2 * kCrLf.size() + m * lineLength);
}

// ---- Reading --------------------------------------------------------------------

struct ReadState {
    const FaceToolParam& options;
    int d = 2;
    int firstDataLine = 0;
    int expectedRows = -1;  // the first file's row count, once known
    std::vector<std::string> labels;
};

// Reads, checks and standardises one file. False (after telling the user)
// when the run must end.
bool ReadConfiguration(const std::string& path, bool isFirst, ReadState& state, Matrix& configuration) {
    std::string text = GetFileTextOrRaise(path);
    const char delimiter = state.options.bCommaDelimited ? ',' : ' ';
    if (delimiter == ' ') std::replace(text.begin(), text.end(), '\t', ' ');
    const std::vector<std::string> lines = SplitLines(text);
    const int rows = RowCount(lines);

    if (isFirst) {
        if (rows <= state.firstDataLine) {
            Tell("File: " + path + " has no landmark rows. Will quit now.");
            return false;
        }
        state.expectedRows = rows;
    } else if (rows != state.expectedRows) {
        Tell("File: " + path + " has " + std::to_string(rows) + " rows but is expected to have " +
             std::to_string(state.expectedRows) + " rows. Will quit now.");
        return false;
    }
    for (int line = state.firstDataLine; line < rows; ++line)
        if (IsBlankLine(lines[line])) {
            Tell("File: " + path + " has an empty line (line " + std::to_string(line + 1) +
                 ") among its landmark rows. Will quit now.");
            return false;
        }

    const int m = rows - state.firstDataLine;
    if (isFirst) {
        state.labels.clear();
        for (int line = state.firstDataLine; line < rows; ++line)
            state.labels.push_back(state.options.bHasRowID
                                       ? lines[line].substr(0, lines[line].find(delimiter))
                                       : "ID" + std::to_string(line));
    }

    const std::size_t firstField = state.options.bHasRowID ? 1 : 0;
    configuration.reset(m, state.d);
    for (int k = 0; k < m; ++k) {
        const int line = state.firstDataLine + k;
        const std::vector<std::string> fields = SplitFields(lines[line], delimiter);
        if (fields.size() < firstField + state.d)
            throw RunError(errnum::SubscriptOutOfRange, "ReadLandmarkFile",
                           "Line " + std::to_string(line + 1) + " of " + path + " has too few fields");
        for (int c = 0; c < state.d; ++c)
            configuration(k, c) = ParseCoordinate(fields[firstField + c], path, line + 1);
    }
    StandardizeConfiguration(configuration, m, state.d);
    return true;
}

// The bar runs over the pairs, and each pair first asks whether the user
// has pressed Stop. The bar is back at 0 however the run ends.
class PairProgress {
public:
    explicit PairProgress(std::size_t pairs) : bar_(host().progress()) { bar_.setRange(0, static_cast<double>(pairs)); }
    ~PairProgress() { bar_.setValue(0); }
    PairProgress(const PairProgress&) = delete;
    PairProgress& operator=(const PairProgress&) = delete;

    void at(std::size_t pair) {
        bar_.setValue(static_cast<double>(pair));
        ThrowIfCancelled("RunLandmarkAnalysis");
    }

private:
    ProgressSink& bar_;
};

}  // namespace

std::string LandmarkFileName(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return tree::NewickName(name.substr(0, name.find('.')));
}

std::optional<LandmarkAnalysis> RunLandmarkAnalysis(const FaceToolParam& options,
                                                    const std::vector<std::string>& files) {
    const std::size_t n = files.size();
    if (n < 2) {
        Tell("Please choose at least two landmark files: the analysis compares the files in pairs.");
        return std::nullopt;
    }

    ReadState state{options, options.bIs2D ? 2 : 3, options.bHasColID ? 1 : 0, -1, {}};
    // Each file is read and standardised once; the pairs only rotate.
    std::vector<Matrix> configurations(n);
    std::vector<bool> present(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        ThrowIfCancelled("RunLandmarkAnalysis");
        bool goOn = true;
        const StepResult step = GuardStep([&] {
            present[k] = false;
            goOn = ReadConfiguration(files[k], k == 0, state, configurations[k]);
            present[k] = goOn;
        });
        if (!goOn || step == StepResult::Aborted || state.expectedRows < 0) return std::nullopt;
    }

    const int m = state.expectedRows - state.firstDataLine;
    const int d = state.d;
    std::vector<std::string> fileNames;
    for (const auto& path : files) fileNames.push_back(LandmarkFileName(path));
    LandmarkAnalysis result{numeric::DistMatrix(std::move(fileNames)), {}};
    const std::vector<std::string>& names = result.MatArray.names();

    std::string& text = result.matchedText;
    std::size_t longest = 10;
    for (const auto& name : names) longest = std::max(longest, name.size());
    const int labelWidth = static_cast<int>(longest) + 1;
    if (options.bOutMatrix) {
        if (GuardStep([&] { text.reserve(MatchedTextSize(names, labelWidth, m, d)); }) ==
            StepResult::Aborted)
            return std::nullopt;
        AppendHeading(text, labelWidth, d);
    }

    Matrix turned;
    std::size_t p = 0;
    PairProgress progress(numeric::PairCount(n));
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j, ++p) {
            progress.at(p);
            if (!present[i] || !present[j]) continue;
            const std::size_t mark = text.size();
            bool converged = true;
            const StepResult step = GuardStep([&] {
                text.resize(mark);
                double rss = 0.0;
                converged = FitStandardized(configurations[i], configurations[j], m, d, turned, rss);
                if (!converged) return;
                result.MatArray.pair(p) = std::sqrt(rss);
                if (options.bOutMatrix)
                    AppendPairBlock(text, names[i], names[j], state.labels, labelWidth,
                                    configurations[i], turned);
            });
            if (!converged) {
                Tell("Error encoutered in Function Procrustes when processing files " + files[i] + " and " +
                     files[j]);
                return std::nullopt;
            }
            if (step == StepResult::Aborted) return std::nullopt;
            if (step == StepResult::Ignored) {
                text.resize(mark);
                result.MatArray.pair(p) = 0.0;
            }
        }
    return result;
}

}  // namespace korvi::procrustes
