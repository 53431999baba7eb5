#include "procrustes/LandmarkAnalysis.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/ExpectedSize.h"
#include "foundation/FileUtil.h"
#include "foundation/HugePages.h"
#include "foundation/Host.h"
#include "foundation/LargeMemory.h"
#include "foundation/RaiseError.h"
#include "foundation/RunError.h"
#include "foundation/StrUtil.h"
#include "foundation/WideText.h"
#include "foundation/WorkerLease.h"
#include "procrustes/mProcrustes.h"
#include "tree/model/TreeText.h"

namespace korvi::procrustes {

namespace {

constexpr std::string_view kHeading = "Matrices after Procrustes Analysis";
constexpr int kNumberWidth = 14;
constexpr int kDecimals = 6;
// Spare room in the matched text for the notes put before it and the tree
// put after it, so that the report is made in place, not copied to a larger
// buffer (untouched room costs no memory).
constexpr std::size_t kRoomAround = std::size_t{1} << 20;
// How much of an offending text an error box quotes.
constexpr std::size_t kQuotedLength = 40;

void Tell(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Information); }

// ---- Text of one file ---------------------------------------------------------

// Lines of the text, which stays where it is; CR LF, LF and CR all end a line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '\r' && text[k] != '\n') continue;
        lines.push_back(text.substr(start, k - start));
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
        start = k + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Blank-delimited files read a tab as a blank.
bool IsBlank(char c, char delimiter) { return c == ' ' || (delimiter == ' ' && c == '\t'); }

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The 1-based position of the last line that holds more than blanks.
int RowCount(const std::vector<std::string_view>& lines) {
    for (std::size_t k = lines.size(); k > 0; --k)
        if (!IsBlankLine(lines[k - 1])) return static_cast<int>(k);
    return 0;
}

// The first `count` fields of a data line (fewer when it has fewer): the
// pieces between commas, or the runs of characters between runs of blanks.
// Only these are looked at, however long the line.
std::vector<std::string_view> LeadingFields(std::string_view line, char delimiter, std::size_t count) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    if (delimiter == ',') {
        while (fields.size() < count) {
            const std::size_t comma = line.find(',', at);
            fields.push_back(line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
            if (comma == std::string_view::npos) break;
            at = comma + 1;
        }
        return fields;
    }
    while (fields.size() < count) {
        while (at < line.size() && IsBlank(line[at], delimiter)) ++at;
        if (at == line.size()) break;
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at], delimiter)) ++at;
        fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

// A field as an error box quotes it: printable characters only, cut short.
std::string Quoted(std::string_view text) {
    std::string shown;
    for (const char c : text.substr(0, kQuotedLength)) shown += c >= ' ' && c <= '~' ? c : '?';
    if (text.size() > kQuotedLength) shown += "...";
    return "\"" + shown + "\"";
}

std::string Place(const std::string& path, int lineNumber) {
    return "File: " + path + ", line " + std::to_string(lineNumber);
}

// A coordinate in the C locale; white space around the number is allowed.
// Nothing for anything else, infinities and NaN included.
std::optional<double> Coordinate(std::string_view field) { return FiniteNumber(TrimWhiteSpace(field)); }

// ---- Refusals of lines the layout settings misread ---------------------------------

std::string Ticking(const char* caption) { return std::string("tick \"") + caption + "\""; }
std::string Unticking(const char* caption) { return std::string("untick \"") + caption + "\""; }

// Which layout setting may have made a field that should be a coordinate a
// word: the first field of a line or the first line where no label was
// expected, a comma where blanks were.
std::string SettingForWord(std::string_view field, int lineNumber, bool firstOfLine, const FaceToolParam& options) {
    if (lineNumber == 1 && !options.bHasColID)
        return "If the first line holds the column labels, " + Ticking(kLabelRowCaption) + ".";
    if (firstOfLine && !options.bHasRowID)
        return "If every line starts with the landmark's label, " + Ticking(kLabelColumnCaption) + ".";
    if (!options.bCommaDelimited && field.find(',') != std::string_view::npos)
        return "If commas separate the fields, " + Ticking(kCommaCaption) + "; a coordinate takes a decimal point.";
    return "Every coordinate must be one number with a decimal point; check the file and the layout settings.";
}

// Which layout setting may have asked for more fields than the line holds.
std::string SettingForMissingFields(std::string_view line, const std::vector<std::string_view>& fields,
                                    std::size_t needed, const FaceToolParam& options) {
    const bool commas = line.find(',') != std::string_view::npos;
    if (options.bCommaDelimited && !commas)
        return "The line holds no comma: if blanks separate the fields, " + Unticking(kCommaCaption) + ".";
    if (!options.bCommaDelimited && commas)
        return "If commas separate the fields, " + Ticking(kCommaCaption) + ".";
    if (fields.size() + 1 == needed && !options.bIs2D)
        return "If the landmarks have two coordinates, choose \"" + std::string(k2DCaption) + "\".";
    if (fields.size() + 1 == needed && options.bHasRowID && !fields.empty() && Coordinate(fields.front()))
        return "If the lines hold no landmark labels, " + Unticking(kLabelColumnCaption) + ".";
    return "Check the file and the layout settings.";
}

double ParseCoordinate(std::string_view field, bool firstOfLine, std::string_view line, int lineNumber,
                       const std::string& path, const FaceToolParam& options) {
    if (const auto value = Coordinate(field)) return *value;
    Refuse(errnum::TypeMismatch, "ReadLandmarkFile",
           "Line " + std::to_string(lineNumber) + " of the landmark file " + path + " holds " + Quoted(field) +
               " where a coordinate should be: it is not a number. " +
               SettingForWord(field, lineNumber, firstOfLine, options),
           Place(path, lineNumber) + ": " + Quoted(line));
}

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

// Every number of the matched text takes kNumberWidth characters, so each
// pair's block has a length known before it is written: blocks can be written
// in place and in any order. Each file's own columns are formatted once, not
// once for every pair it is in.
class MatchedBlocks {
public:
    MatchedBlocks(std::vector<std::string> paddedLabels, const std::vector<std::string>& nameOf, int d)
        : nameOf_(nameOf), d_(d), labels_(std::move(paddedLabels)), rowStarts_{0}, rowsOf_(nameOf.size()) {
        for (const auto& label : labels_) rowStarts_.push_back(rowStarts_.back() + label.size() + d * kNumberWidth);
    }

    // Formats the file's rows: label and coordinates.
    void addFile(std::size_t file, const Matrix& configuration) {
        std::string& rows = rowsOf_[file];
        rows.reserve(rowStarts_.back());
        for (std::size_t k = 0; k < labels_.size(); ++k) {
            rows += labels_[k];
            for (int c = 0; c < d_; ++c) AppendNumFixed(rows, configuration(k, c), kNumberWidth, kDecimals);
        }
    }

    std::size_t blockSize(std::size_t i, std::size_t j) const {
        const std::size_t m = labels_.size();
        return 2 * kCrLf.size() + nameOf_[i].size() + 2 + nameOf_[j].size() + rowStarts_.back() +
               m * (d_ * kNumberWidth + kCrLf.size());
    }

    // Writes the block of files i and j, file j turned onto file i, from `at`
    // (blockSize(i, j) characters).
    void put(char* at, std::size_t i, std::size_t j, const Matrix& turned) const {
        at = Put(at, kCrLf);
        at = Put(Put(Put(at, nameOf_[i]), ".."), nameOf_[j]);
        at = Put(at, kCrLf);
        const std::string& rows = rowsOf_[i];
        for (std::size_t k = 0; k + 1 < rowStarts_.size(); ++k) {
            at = Put(at, std::string_view(rows).substr(rowStarts_[k], rowStarts_[k + 1] - rowStarts_[k]));
            for (int c = 0; c < d_; ++c, at += kNumberWidth) PutNumFixed(at, turned(k, c), kNumberWidth, kDecimals);
            at = Put(at, kCrLf);
        }
    }

    // The size of row i's blocks (file i with each earlier file) when
    // `files` present files come before it, whose names take `nameBytes`.
    std::size_t rowSize(std::size_t i, std::size_t files, std::size_t nameBytes) const {
        return files * (blockSize(i, i) - nameOf_[i].size()) + nameBytes;
    }
    std::size_t nameSize(std::size_t file) const { return nameOf_[file].size(); }

    void append(std::string& text, std::size_t i, std::size_t j, const Matrix& turned) const {
        const std::size_t start = text.size();
        text.resize(start + blockSize(i, j));
        put(text.data() + start, i, j, turned);
    }

private:
    static char* Put(char* at, std::string_view piece) { return std::copy(piece.begin(), piece.end(), at); }

    const std::vector<std::string>& nameOf_;
    int d_;
    std::vector<std::string> labels_;
    std::vector<std::size_t> rowStarts_;  // where each row starts in a file's rows
    std::vector<std::string> rowsOf_;
};

// ---- Reading --------------------------------------------------------------------

struct ReadState {
    const FaceToolParam& options;
    int d = 2;
    int firstDataLine = 0;
    int expectedRows = -1;  // the first file's row count, once known
    std::vector<std::string> labels;
};

// Checks the rows of a file against the first file's. False (after telling
// the user) when the run must end.
bool CheckRows(const std::string& path, const std::vector<std::string_view>& lines, bool isFirst, ReadState& state) {
    const int rows = RowCount(lines);
    if (isFirst) {
        const int m = rows - state.firstDataLine;
        if (m <= 0) {
            Tell("File: " + path + " has no landmark rows. Will quit now.");
            return false;
        }
        if (m == 1) {
            Tell("File: " + path + " has only one landmark row; the fit of a pair needs at least two. Will quit now.");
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
    return true;
}

// The coordinates of one data line into row k; true when the line holds a
// further number after them.
bool ParseRow(std::string_view line, int lineNumber, const std::string& path, const ReadState& state,
              Matrix& configuration, int k) {
    const char delimiter = state.options.bCommaDelimited ? ',' : ' ';
    const std::size_t firstField = state.options.bHasRowID ? 1 : 0;
    const std::size_t needed = firstField + state.d;
    const auto fields = LeadingFields(line, delimiter, needed + 1);
    if (fields.size() < needed)
        Refuse(errnum::SubscriptOutOfRange, "ReadLandmarkFile",
               "Line " + std::to_string(lineNumber) + " of the landmark file " + path + " has " +
                   std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") + " where " +
                   (firstField ? "the label and " : "") + std::to_string(state.d) + " coordinates need " +
                   std::to_string(needed) + ". " + SettingForMissingFields(line, fields, needed, state.options),
               Place(path, lineNumber) + ": " + Quoted(line));
    for (int c = 0; c < state.d; ++c)
        configuration(k, c) = ParseCoordinate(fields[firstField + c], firstField + c == 0, line, lineNumber, path,
                                              state.options);
    return fields.size() > needed && Coordinate(fields[needed]).has_value();
}

struct FileReading {
    bool goOn = true;               // false: the run ends (the user was told)
    bool moreColumnsOnEveryRow = false;
};

// Reads, checks and standardises one file.
FileReading ReadConfiguration(const std::string& path, bool isFirst, ReadState& state, Matrix& configuration) {
    // Read as every road reads a file: a pipe or a device is refused before
    // it is opened; a file that cannot be read raises its error, so that the
    // error box can offer to read it again. Text an editor saved two or four
    // bytes to a character, or after a UTF-8 mark, reads as plain text does.
    const std::string text = TextFileAsUtf8(GetFileTextOrRaise(path));
    const std::vector<std::string_view> lines = SplitLines(text);
    if (!CheckRows(path, lines, isFirst, state)) return {false, false};

    const char delimiter = state.options.bCommaDelimited ? ',' : ' ';
    const int m = state.expectedRows - state.firstDataLine;
    if (isFirst) {
        state.labels.clear();
        for (int line = state.firstDataLine; line < state.expectedRows; ++line) {
            const std::string_view row = lines[line];
            const auto cut = std::find_if(row.begin(), row.end(), [&](char c) {
                return delimiter == ',' ? c == ',' : IsBlank(c, delimiter);
            });
            state.labels.push_back(state.options.bHasRowID ? std::string(row.begin(), cut)
                                                           : "ID" + std::to_string(line));
        }
    }

    configuration.reset(m, state.d);
    bool moreColumns = true;
    for (int k = 0; k < m; ++k) {
        const int line = state.firstDataLine + k;
        moreColumns = ParseRow(lines[line], line + 1, path, state, configuration, k) && moreColumns;
    }
    try {
        StandardizeConfiguration(configuration, m, state.d);
    } catch (RunError& error) {
        error.setContext("File: " + path + (error.number() == errnum::DivisionByZero
                                                ? ": a coordinate column has the same value in every landmark row."
                                                : ": the coordinates are too large to standardise."));
        throw;
    }
    return {true, moreColumns};
}

// Why a step failed, for the notes of the report.
std::string Reason(const RunError& error) {
    const std::string what = StandardErrorText(error.number());
    return error.context().empty() ? what + " (" + error.description() + ")" : what + ": " + error.context();
}

std::string LeftOutNote(const std::vector<std::pair<std::string, std::string>>& leftOut) {
    if (leftOut.empty()) return "";
    std::string note = "Files left out of the analysis:\r\n";
    for (const auto& [path, reason] : leftOut) note += "  " + path + ": " + reason + "\r\n";
    return note + "\r\n";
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
        show(pair);
        ThrowIfCancelled("RunLandmarkAnalysis");
    }
    void show(std::size_t pair) { bar_.setValue(static_cast<double>(pair)); }

private:
    ProgressSink& bar_;
};

// ---- Pairs fitted ahead -------------------------------------------------------------

// With the matched text wanted, formatting the blocks is most of the run, and
// every pair can be fitted and written on its own. So the pairs are fitted
// ahead on every core, a row of pairs (file i with each earlier file) at a
// time, rows taken in order, without asking the user anything; the loop of the
// run then starts at the first pair that raised an error or did not converge,
// and fits that pair and the rest itself, exactly as without the work ahead.

// Where the loop of the run starts: row i at file j, whose block would start
// at textEnd. Row n when every pair was fitted ahead.
struct LoopStart {
    std::size_t i = 1, j = 0, textEnd = 0;
};

// A thread of its own pays for itself from about this many pairs.
constexpr std::size_t kPairsPerThread = 256;

struct AheadWork {
    const std::vector<bool>& present;
    const std::vector<std::size_t>& rowStarts;  // where each row's blocks start in the text
    const std::vector<Matrix>& configurations;
    const std::vector<double>& sumsOfSquares;
    const MatchedBlocks& blocks;
    int m, d;
    char* text;
    std::vector<double>& distances;
};

struct AheadState {
    std::atomic<bool> stop{false};
    std::vector<LoopStart> rowEnds;  // for each row, its first pair not done (j = i when all are)
};

// The pair as the loop fits it, its block written at `at`; false leaves it to
// the loop.
bool FitAhead(const AheadWork& work, std::size_t i, std::size_t j, char* at, Matrix& turned) noexcept {
    try {
        const Matrix& A = work.configurations[i];
        const Matrix& B = work.configurations[j];
        double rss = 0.0, unused = 0.0;
        if (!FitResidual(A, B, work.m, work.d, work.sumsOfSquares[i] + work.sumsOfSquares[j], rss) ||
            !FitStandardized(A, B, work.m, work.d, turned, unused))
            return false;
        work.distances[numeric::PairIndex(i, j)] = std::sqrt(rss);
        work.blocks.put(at, i, j, turned);
        return true;
    } catch (...) {
        return false;
    }
}

// The row's pairs up to the first one left to the loop: where that one is.
LoopStart FitRow(const AheadWork& work, std::size_t i, Matrix& turned) {
    std::size_t at = work.rowStarts[i];
    for (std::size_t j = 0; j < i && work.present[i]; ++j) {
        if (!work.present[j]) continue;
        if (!FitAhead(work, i, j, work.text + at, turned)) return {i, j, at};
        at += work.blocks.blockSize(i, j);
    }
    return {i, i, at};
}

// Fits row i; a pair left to the loop stops the work, since nothing after
// that pair is used.
void FitRowAhead(const AheadWork& work, AheadState& state, std::size_t i) {
    Matrix turned;
    state.rowEnds[i] = FitRow(work, i, turned);
    if (state.rowEnds[i].j < i) state.stop = true;
}

// Where the loop of the run takes over: after every pair, or at the first
// pair left to it or not reached because the user pressed Stop (the run then
// stops before the loop).
LoopStart FitPairsAhead(const AheadWork& work, PairProgress& progress) {
    const std::size_t n = work.present.size();
    AheadState state;
    // Rows nobody reached start the loop at their first pair.
    for (std::size_t i = 0; i < n; ++i) state.rowEnds.push_back({i, 0, work.rowStarts[i]});
    const std::size_t files = static_cast<std::size_t>(std::count(work.present.begin(), work.present.end(), true));
    const std::size_t threads = std::max<std::size_t>(numeric::PairCount(files) / kPairsPerThread, 1);
    // Rows 1 to n - 1 in order; this thread shows the progress and listens for Stop.
    RunParts(
        n < 2 ? 0 : n - 1,
        [&](std::size_t k, bool onCaller) {
            const std::size_t i = k + 1;
            if (state.stop) return;
            if (onCaller) {
                progress.show(numeric::PairIndex(i, 0));
                if (CancelRequested()) state.stop = true;
            }
            if (!state.stop) FitRowAhead(work, state, i);
        },
        threads);
    for (std::size_t i = 1; i < n; ++i)
        if (state.rowEnds[i].j < i) return state.rowEnds[i];
    return {n, 0, work.rowStarts[n]};
}

// Where each row's blocks start in the text (the rows of files i = 0 to n - 1),
// the text's end last. Counted row by row, not pair by pair: the pairs may be
// billions, and this is known before the run asks whether they fit.
std::vector<std::size_t> RowStarts(const std::vector<bool>& present, const MatchedBlocks& blocks,
                                   std::size_t start) {
    std::vector<std::size_t> starts{start};
    std::size_t files = 0, nameBytes = 0;
    for (std::size_t i = 0; i < present.size(); ++i) {
        starts.push_back(starts.back() + (present[i] ? blocks.rowSize(i, files, nameBytes) : 0));
        if (!present[i]) continue;
        ++files;
        nameBytes += blocks.nameSize(i);
    }
    return starts;
}

// The distances of every pair, and the matched text when it is wanted
// (`textBytes`), are held in memory whole: told before they are made.
bool ConfirmPairsFit(const FaceToolParam& options, const std::vector<bool>& present, std::size_t textBytes,
                     double memory) {
    const auto files = static_cast<std::size_t>(std::count(present.begin(), present.end(), true));
    const std::size_t pairs = numeric::PairCount(files);
    // The distances are made for every file chosen, read or not.
    double bytes = static_cast<double>(numeric::PairCount(present.size())) * sizeof(double);
    if (options.bOutMatrix) bytes += static_cast<double>(textBytes + kRoomAround);
    const std::string work = "Comparing " + std::to_string(files) + " landmark files in pairs (" +
                             std::to_string(pairs) + " pairs" +
                             (options.bOutMatrix ? ", with their matched matrices)" : ")");
    return ConfirmMemoryNeed("RunLandmarkAnalysis", work, bytes, memory,
                             options.bOutMatrix ? "Please choose fewer files, or leave out the matched matrices."
                                                : "Please choose fewer files.");
}

}  // namespace

std::string LandmarkFileName(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return tree::NewickName(name.substr(0, name.find('.')));
}

std::vector<std::string> UniqueNames(const std::vector<std::string>& names) {
    // Each name's files are counted in one pass: counting them again for
    // every file grows with the square of a name a hundred thousand files share.
    std::map<std::string, std::size_t> counts;
    for (const std::string& name : names) ++counts[name];
    std::set<std::string> taken(names.begin(), names.end());
    std::vector<std::string> unique = names;
    std::map<std::string, int> lastSuffix;
    for (std::string& name : unique) {
        if (counts[name] < 2) continue;
        int& suffix = lastSuffix[name];
        std::string candidate;
        do candidate = name + "_" + std::to_string(++suffix);
        while (taken.count(candidate));
        taken.insert(candidate);
        name = candidate;
    }
    return unique;
}

std::optional<LandmarkAnalysis> RunLandmarkAnalysis(const FaceToolParam& options,
                                                    const std::vector<std::string>& files, double memory) {
    const std::size_t n = files.size();
    if (n < 2) {
        Tell("Please choose at least two landmark files: the analysis compares the files in pairs.");
        return std::nullopt;
    }

    ReadState state{options, options.bIs2D ? 2 : 3, options.bHasColID ? 1 : 0, -1, {}};
    std::vector<std::pair<std::string, std::string>> leftOut;
    std::string lastReason;
    const GuardOptions rememberReason{false, [&](RunError& error) { lastReason = Reason(error); }};

    // Each file is read and standardised once; the pairs only rotate.
    std::vector<Matrix> configurations(n);
    std::vector<bool> present(n, false);
    std::vector<bool> wide(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        ThrowIfCancelled("RunLandmarkAnalysis");
        // The first file that can be read sets the rows and the labels.
        const bool isFirst = state.expectedRows < 0;
        FileReading reading;
        const StepResult step = GuardStep(
            [&] {
                present[k] = false;
                reading = ReadConfiguration(files[k], isFirst, state, configurations[k]);
                present[k] = reading.goOn;
            },
            rememberReason);
        if (!reading.goOn || step == StepResult::Aborted) return std::nullopt;
        if (step == StepResult::Ignored) leftOut.emplace_back(files[k], lastReason);
        wide[k] = reading.moreColumnsOnEveryRow;
    }

    const auto tooFewLeft = [&] {
        if (n - leftOut.size() >= 2) return false;
        Tell("Fewer than two landmark files are left after leaving out " + std::to_string(leftOut.size()) +
             (leftOut.size() == 1 ? " file" : " files") + ": there is no pair to compare. Will quit now.");
        return true;
    };
    if (tooFewLeft()) return std::nullopt;

    const int m = state.expectedRows - state.firstDataLine;
    const int d = state.d;
    std::vector<std::string> keptNames;
    for (std::size_t k = 0; k < n; ++k)
        if (present[k]) keptNames.push_back(LandmarkFileName(files[k]));
    const std::vector<std::string> uniqueNames = UniqueNames(keptNames);
    std::vector<std::string> nameOf(n);
    std::string renamed;
    for (std::size_t k = 0, kept = 0; k < n; ++k) {
        if (!present[k]) continue;
        nameOf[k] = uniqueNames[kept];
        if (uniqueNames[kept] != keptNames[kept]) renamed += "  " + files[k] + " as " + nameOf[k] + "\r\n";
        ++kept;
    }

    LandmarkAnalysis result;
    std::string& text = result.matchedText;
    std::size_t longest = 10;
    for (const auto& name : uniqueNames) longest = std::max(longest, TextWidth(name));
    const int labelWidth = static_cast<int>(longest) + 1;
    std::vector<std::string> paddedLabels;
    for (const auto& label : state.labels) paddedLabels.push_back(PadFixed(label, labelWidth, true));
    MatchedBlocks blocks(std::move(paddedLabels), nameOf, d);

    std::string heading;
    std::vector<std::size_t> rowStarts;
    if (options.bOutMatrix) {
        AppendHeading(heading, labelWidth, d);
        rowStarts = RowStarts(present, blocks, heading.size());
    }
    if (!ConfirmPairsFit(options, present, options.bOutMatrix ? rowStarts.back() : 0, memory)) return std::nullopt;

    std::vector<double> sumsOfSquares(n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        if (!present[k]) continue;
        sumsOfSquares[k] = SumOfSquares(configurations[k]);
        if (options.bOutMatrix) blocks.addFile(k, configurations[k]);
    }

    std::vector<double> distances(numeric::PairCount(n), 0.0);
    PairProgress progress(numeric::PairCount(n));
    LoopStart loopStart;
    if (options.bOutMatrix) {
        if (GuardStep([&] { text.reserve(rowStarts.back() + kRoomAround); }) == StepResult::Aborted)
            return std::nullopt;
        // Huge pages for a report of any size; a large one faulted in at once.
        AskForHugePages(text.data(), text.capacity());
        FaultInOnHugePages(text.data(), text.capacity());
        text = heading;
        text.resize(rowStarts.back());
        loopStart = FitPairsAhead(
            {present, rowStarts, configurations, sumsOfSquares, blocks, m, d, text.data(), distances}, progress);
        text.resize(loopStart.textEnd);
        // A Stop pressed while the pairs were fitted ends the run even when
        // every pair was done.
        ThrowIfCancelled("RunLandmarkAnalysis");
    }

    Matrix turned;
    std::size_t i = 0, j = 0, mark = 0;
    bool converged = true;
    // One step serves every pair, so that no pair pays for wrapping it.
    const std::function<void()> fitPair = [&] {
        text.resize(mark);
        double rss = 0.0;
        converged = FitResidual(configurations[i], configurations[j], m, d, sumsOfSquares[i] + sumsOfSquares[j], rss);
        if (!converged) return;
        distances[numeric::PairIndex(i, j)] = std::sqrt(rss);
        if (!options.bOutMatrix) return;
        double unused = 0.0;
        converged = FitStandardized(configurations[i], configurations[j], m, d, turned, unused);
        if (converged) blocks.append(text, i, j, turned);
    };
    for (i = loopStart.i; i < n; ++i) {
        const bool firstRow = i == loopStart.i;
        const std::size_t blocksOfI = firstRow && options.bOutMatrix ? rowStarts[i] : text.size();
        for (j = firstRow ? loopStart.j : 0; j < i && present[i]; ++j) {
            progress.at(numeric::PairIndex(i, j));
            if (!present[j]) continue;
            mark = text.size();
            const StepResult step = GuardStep(fitPair, rememberReason);
            if (!converged) {
                Tell("Error encoutered in Function Procrustes when processing files " + files[i] + " and " +
                     files[j]);
                return std::nullopt;
            }
            if (step == StepResult::Aborted) return std::nullopt;
            if (step == StepResult::Ignored) {
                // The later file of the pair goes, with every block it had.
                text.resize(blocksOfI);
                present[i] = false;
                leftOut.emplace_back(files[i], "the fit with " + files[j] + " failed: " + lastReason);
                if (tooFewLeft()) return std::nullopt;
            }
        }
    }

    std::vector<std::string> keptUnique;
    for (std::size_t k = 0; k < n; ++k)
        if (present[k]) keptUnique.push_back(nameOf[k]);
    if (keptUnique.size() < n) {
        std::vector<double> keptDistances;
        keptDistances.reserve(numeric::PairCount(keptUnique.size()));
        for (i = 0; i < n; ++i)
            for (j = 0; j < i && present[i]; ++j)
                if (present[j]) keptDistances.push_back(distances[numeric::PairIndex(i, j)]);
        distances = std::move(keptDistances);
    }
    result.MatArray = numeric::DistMatrix(std::move(keptUnique), std::move(distances));

    result.notes = LeftOutNote(leftOut);
    if (!renamed.empty())
        result.notes += "Files with the same name, renamed so that the tree and the matrix tell them apart:\r\n" +
                        renamed + "\r\n";
    std::string wideFiles;
    for (std::size_t k = 0; k < n; ++k)
        if (present[k] && wide[k]) wideFiles += "  " + files[k] + "\r\n";
    if (!wideFiles.empty()) {
        result.notes += "Every landmark row of these files holds more numbers than the " + std::to_string(d) +
                        " coordinates read; only the first " + std::to_string(d) + " were used" +
                        (d == 2 ? " (3-D files read as 2-D?)" : "") + ":\r\n" + wideFiles + "\r\n";
    }
    return result;
}

}  // namespace korvi::procrustes
