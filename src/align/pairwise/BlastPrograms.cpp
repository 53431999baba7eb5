/*
 * Runs BLAST+ programs through DOSOutput and reads the hit table they write. RunBlastPlus reduces
 * a run to an empty string or a reason, which RunBlastProgram shows to the user. BlastHitRows
 * splits the output with HitLines and HitRow and checks the counts in its comment lines against
 * the rows and queries it meets, raising an error at the first disagreement. The rows are views,
 * so the caller's text must outlive them.
 */
#include "align/pairwise/BlastPrograms.h"

#include <cmath>

#include "foundation/DOSOutput.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"

namespace korvi::align {

// The arguments must hold at least the program name, which comes first and is quoted in the
// messages.
std::string RunBlastPlus(const std::vector<std::string>& arguments, const std::string& folder, std::string* output) {
    DOSOutput dos;
    std::string err, out;
    const bool ran = dos.ExecuteCommand(ConsoleCommand{arguments, folder, {}}, err, true, out);
    // Handed over before the checks, so the caller gets what was printed even when the run failed.
    if (output) *output = out;
    if (!ran) {
        // Depends on the runner's exact wording: if that text changes, the package hint is no
        // longer added.
        if (err == "File or command not found")
            err += " (" + arguments.front() + "; please install the Debian package ncbi-blast+)";
        return err;
    }
    if (dos.lastRun().succeeded()) return {};
    return arguments.front() + " failed (exit status " + std::to_string(dos.lastRun().exitCode) + "):" + kCrLf +
           LastWords(out);
}

// Nothing ends here; the caller has to stop its own work on false.
bool RunBlastProgram(const std::vector<std::string>& arguments, const std::string& folder, const std::string& step) {
    const std::string why = RunBlastPlus(arguments, folder);
    if (why.empty()) return true;
    Inform(step + kCrLf + kCrLf + why + kCrLf + kCrLf + "Will quit now.");
    return false;
}

namespace {

std::vector<std::string_view> HitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        // CR LF counts as one break, which keeps the line numbers in the errors in step with the
        // file.
        text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
    }
    return lines;
}

std::vector<std::string_view> HitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    // Empty fields are kept, so "a,,b" gives three fields and a missing value cannot shift the
    // later ones.
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// The fields after the two identifiers: the identity and the E-value and bit
// score are numbers, the others counts.
bool IsCountField(std::size_t k) { return k >= 3 && k <= 9; }

// A row of the hit table as BLAST+ writes it, or the error naming the file
// and the line: twelve fields, two identifiers, then numbers each read whole.
std::vector<std::string_view> HitRow(std::string_view line, const std::string& file, long lineNumber) {
    const std::string where = "line " + std::to_string(lineNumber);
    std::vector<std::string_view> fields = HitFields(line);
    RequireOutputFields(kBlastHitRow, fields.size(), file, lineNumber);
    if (fields[0].empty() || fields[1].empty()) RaiseUnreadableOutput("BLAST+", file, where + " names no sequence");
    for (std::size_t k = 2; k < kBlastHitFields; ++k) {
        // Only the counts must be whole and not negative: 97.5 passes as field 2 and is refused as
        // field 3.
        const double value = ProgramOutputNumber("BLAST+", fields[k], file, lineNumber);
        if (IsCountField(k) && (value < 0 || value != std::floor(value)))
            RaiseUnreadableOutput("BLAST+", file,
                                  where + " holds " + QuotedValue(fields[k]) + " where a count must stand");
    }
    return fields;
}

// A count of a comment line ("# 3 hits found", "# BLAST processed 2
// queries"): the word after `label`, read whole.
double CommentCount(std::string_view line, std::string_view label, const std::string& file, long lineNumber) {
    // The line must already be known to begin with the label; "# 3 hits found" with the label "# "
    // gives "3".
    std::string_view rest = line.substr(label.size());
    return ProgramOutputNumber("BLAST+", rest.substr(0, rest.find(' ')), file, lineNumber);
}

}  // namespace

std::vector<std::vector<std::string_view>> BlastHitRows(std::string_view text, const std::string& file) {
    static constexpr std::string_view kQuery = "# Query:", kHits = "# ", kProcessed = "# BLAST processed ";
    if (!text.empty() && text.back() != '\n') RaiseUnreadableOutput("BLAST+", file, "its last line is cut short");
    std::vector<std::vector<std::string_view>> rows;
    // An expected count of -1 means that the block's count line has not been read yet, which keeps
    // it apart from a query with 0 hits.
    double queries = 0, expected = -1, found = 0;
    bool processed = false;
    long lineNumber = 0;
    const auto endBlock = [&] {
        // A block without a count line fails here too, since -1 never equals found. Before the
        // first query there is no block to check.
        if (queries > 0 && expected != found)
            RaiseUnreadableOutput("BLAST+", file,
                                  "the block of query " + std::to_string(static_cast<long>(queries)) +
                                      " does not hold the hits it counts (before line " + std::to_string(lineNumber) +
                                      ")");
    };
    for (std::string_view line : HitLines(text)) {
        ++lineNumber;
        // Blank lines are counted but otherwise ignored, even after the closing line.
        if (line.empty()) continue;
        const std::string where = "line " + std::to_string(lineNumber);
        if (processed) RaiseUnreadableOutput("BLAST+", file, where + " follows its last line");
        // Tested before the count line, because a query's title may itself end in "hits found".
        if (line.substr(0, kQuery.size()) == kQuery) {
            endBlock();
            ++queries;
            expected = -1;
            found = 0;
        } else if (line.substr(0, kProcessed.size()) == kProcessed) {
            // No query line follows the last block, so its count is checked here.
            endBlock();
            if (CommentCount(line, kProcessed, file, lineNumber) != queries)
                RaiseUnreadableOutput("BLAST+", file, where + " counts other queries than the output holds");
            processed = true;
        } else if (line.size() > 10 && line.substr(line.size() - 10) == "hits found" && line.substr(0, 2) == kHits) {
            expected = CommentCount(line, kHits, file, lineNumber);
        } else if (line.front() != '#') {
            if (expected < 0) RaiseUnreadableOutput("BLAST+", file, where + " stands outside the hits of a query");
            rows.push_back(HitRow(line, file, lineNumber));
            ++found;
        }
    }
    // Also catches an empty text, which passes the line-end test at the top.
    if (!processed) RaiseUnreadableOutput("BLAST+", file, "it does not end with the count of the queries processed");
    return rows;
}

}  // namespace korvi::align
