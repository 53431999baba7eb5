#include "align/search/LocalBlast.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "align/pairwise/BlastPrograms.h"
#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/WinAPI.h"
#include "tree/build/KORVIDLL.h"

namespace korvi::align {

namespace {

// Comma-separated rows of the 12 standard fields, with comment lines that
// count the hits of each query and the queries processed: an output cut
// short anywhere can be told from a whole one.
constexpr std::string_view kHitFormat = "7 delim=,";
constexpr std::size_t kHitFields = 12;
constexpr int kHitWidths[kHitFields] = {0, 0, 7, 9, 10, 8, 11, 11, 12, 12, 11, 9};
constexpr char kHitHeader[] =
    " %Match MatchLen NumMisMat GapOpen QueryStart   QueryEnd DB_SeqStart   DB_SeqEnd      E-Val BitScore";

std::vector<std::string_view> HitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
    }
    return lines;
}

std::vector<std::string_view> HitFields(std::string_view line) {
    std::vector<std::string_view> fields;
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
    if (fields.size() != kHitFields)
        RaiseUnreadableOutput("BLAST+", file,
                              where + " holds " + std::to_string(fields.size()) + " fields, not " +
                                  std::to_string(kHitFields));
    if (fields[0].empty() || fields[1].empty()) RaiseUnreadableOutput("BLAST+", file, where + " names no sequence");
    for (std::size_t k = 2; k < kHitFields; ++k) {
        const double value = ProgramOutputNumber("BLAST+", fields[k], file, lineNumber);
        if (IsCountField(k) && (value < 0 || value != std::floor(value)))
            RaiseUnreadableOutput("BLAST+", file,
                                  where + " holds \"" + std::string(fields[k]) + "\" where a count must stand");
    }
    return fields;
}

// A count of a comment line ("# 3 hits found", "# BLAST processed 2
// queries"): the word after `label`, read whole.
double CommentCount(std::string_view line, std::string_view label, const std::string& file, long lineNumber) {
    std::string_view rest = line.substr(label.size());
    return ProgramOutputNumber("BLAST+", rest.substr(0, rest.find(' ')), file, lineNumber);
}

// The hit rows of a search's output, read whole: every query's block ("#
// Query:") holds as many rows as its "# N hits found" line says, and the
// output ends with the line of the queries processed, which counts them all.
std::vector<std::vector<std::string_view>> HitRows(std::string_view text, const std::string& file) {
    static constexpr std::string_view kQuery = "# Query:", kHits = "# ", kProcessed = "# BLAST processed ";
    if (!text.empty() && text.back() != '\n') RaiseUnreadableOutput("BLAST+", file, "its last line is cut short");
    std::vector<std::vector<std::string_view>> rows;
    double queries = 0, expected = -1, found = 0;
    bool processed = false;
    long lineNumber = 0;
    const auto endBlock = [&] {
        if (queries > 0 && expected != found)
            RaiseUnreadableOutput("BLAST+", file,
                                  "the block of query " + std::to_string(static_cast<long>(queries)) +
                                      " does not hold the hits it counts (before line " + std::to_string(lineNumber) +
                                      ")");
    };
    for (std::string_view line : HitLines(text)) {
        ++lineNumber;
        if (line.empty()) continue;
        const std::string where = "line " + std::to_string(lineNumber);
        if (processed) RaiseUnreadableOutput("BLAST+", file, where + " follows its last line");
        if (line.substr(0, kQuery.size()) == kQuery) {
            endBlock();
            ++queries;
            expected = -1;
            found = 0;
        } else if (line.substr(0, kProcessed.size()) == kProcessed) {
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
    if (!processed) RaiseUnreadableOutput("BLAST+", file, "it does not end with the count of the queries processed");
    return rows;
}

// The folder and the bare name of a path.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
    const std::filesystem::path p(path);
    return {p.has_parent_path() ? p.parent_path().string() : std::string("."), p.filename().string()};
}

std::string ProgramFailure(const std::string& step, const std::string& why) { return step + ":" + kCrLf + why; }

// The rows as the hit table lays them out.
std::string HitTable(const std::vector<std::vector<std::string_view>>& rows) {
    std::size_t longestQuery = 0, longestSubject = 0;
    for (const auto& row : rows) {
        longestQuery = std::max(longestQuery, row[0].size());
        longestSubject = std::max(longestSubject, row[1].size());
    }
    const int QC = longestQuery > 4 ? static_cast<int>(longestQuery) + 1 : 6;
    const int DC = longestSubject > 5 ? static_cast<int>(longestSubject) + 1 : 7;
    std::string table = PadFixed("Query", QC, true) + PadFixed("DB_Seq", DC, true) + kHitHeader + kCrLf;
    table.reserve(table.size() * (rows.size() + 1));
    for (const auto& f : rows) {
        table += PadFixed(std::string(f[0]), QC, true);
        table += PadFixed(std::string(f[1]), DC, true);
        for (std::size_t k = 2; k < kHitFields; ++k) table += PadFixed(std::string(f[k]), kHitWidths[k], false);
        table += kCrLf;
    }
    return table;
}

}  // namespace

std::string BlastDbNameFromFasta(const std::string& fastaPath) {
    std::string name = FolderAndName(fastaPath).second;
    name = name.substr(0, name.find('.'));
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

BlastWordSizeRange BlastWordSizes(bool bIsNuc) {
    return bIsNuc ? BlastWordSizeRange{4, std::numeric_limits<std::int16_t>::max()} : BlastWordSizeRange{2, 7};
}

std::string BlastWordSizeCaption(bool bIsNuc) {
    const BlastWordSizeRange range = BlastWordSizes(bIsNuc);
    return bIsNuc ? "Word size (" + std::to_string(range.least) + " or more)"
                  : "Word size (" + std::to_string(range.least) + "-" + std::to_string(range.most) + ")";
}

std::int16_t BlastWordSize(const std::string& text, bool bIsNuc) {
    const BlastWordSizeRange range = BlastWordSizes(bIsNuc);
    return static_cast<std::int16_t>(RequireTypedWhole(text, "Word size", range.least, range.most));
}

std::string BlastEValueText(double E) {
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, E).ptr;
    return std::string(digits, end);
}

std::string BlankInBlastDbName(const std::string& indexFile) {
    const std::size_t nameStart = indexFile.find_last_of('/') + 1;
    const std::size_t blank = indexFile.find(' ', nameStart);
    if (blank == std::string::npos) return {};
    return "BLAST+ cannot use a database whose name holds a space. Your input BLAST database:" + kCrLf + kCrLf +
           indexFile + kCrLf + kCrLf + "has space at position " + std::to_string(blank + 1) + kCrLf + kCrLf +
           "You are advised to create the database again under a name without spaces.";
}

BlastField CheckBlastSearch(const std::string& fastaText, const std::string& dbText, bool bIsNuc,
                            const std::string& wordSizeText, const std::string& eText, bool ungapped,
                            const std::string& strand, BlastSearchParam& p) {
    const std::string fasta = TrimBlanks(fastaText), db = TrimBlanks(dbText);
    if (!FileExists(fasta)) {
        host().message("The input FASTA file " + fasta + " does not exist.");
        return BlastField::FastaFile;
    }
    if (!FileExists(db)) {
        host().message("The input BLAST database " + db + " does not exist.");
        return BlastField::FastaFile;
    }
    if (const std::string why = BlankInBlastDbName(db); !why.empty()) {
        host().message(why, MsgButtons::OK, MsgIcon::Information);
        return BlastField::LocalDB;
    }
    const double E = RequireTypedNumber(eText, "E-Value");
    if (!(E > 0)) {
        host().message("E-value should be greater than 0");
        return BlastField::EValue;
    }
    p.fastaPath = fasta;
    p.dbPath = db.substr(0, db.size() >= 4 ? db.size() - 4 : 0);
    p.bIsNuc = bIsNuc;
    p.E = E;
    p.W = BlastWordSize(wordSizeText, bIsNuc);
    p.ungapped = ungapped;
    p.strand = strand;
    return BlastField::None;
}

std::string CreateBlastDB(const std::string& fastaPath, bool bIsNuc, const std::string& dbName,
                          const std::string& dbFolder) {
    static const std::string kFailed = "Error in running CreateBlastDB";
    std::string name = dbName;
    std::replace(name.begin(), name.end(), ' ', '_');
    if (!FolderExists(dbFolder)) return ProgramFailure(kFailed, "The folder " + dbFolder + " does not exist.");
    // makeblastdb reads its input under a fresh name in the database's
    // folder: no file of the user's is ever written over.
    std::string folder = dbFolder, prefix = "qel";
    const std::string copy = GetTempFileNameEx(folder, prefix);
    std::error_code ec;
    std::filesystem::copy_file(fastaPath, copy, std::filesystem::copy_options::overwrite_existing, ec);
    std::string why = ec ? "The FASTA file could not be copied: " + ec.message()
                         : RunBlastPlus({"makeblastdb", "-in", FolderAndName(copy).second, "-dbtype",
                                         bIsNuc ? "nucl" : "prot", "-parse_seqids", "-title", name, "-out", name},
                                        dbFolder);
    std::filesystem::remove(copy, ec);
    const std::string index = (std::filesystem::path(dbFolder) / (name + (bIsNuc ? ".nin" : ".pin"))).string();
    if (why.empty() && !FileExists(index)) why = "makeblastdb wrote no " + index + ".";
    if (!why.empty()) return ProgramFailure(kFailed, why);
    return "BLAST database " + name + " has been created in directory " + dbFolder + kCrLf;
}

std::string GetInfoBlastDB(const std::string& indexFile) {
    if (const std::string why = BlankInBlastDbName(indexFile); !why.empty()) return why;
    const auto [folder, file] = FolderAndName(indexFile);
    std::string output;
    const std::string why =
        RunBlastPlus({"blastdbcmd", "-db", file.substr(0, file.size() >= 4 ? file.size() - 4 : 0), "-info"}, folder,
                     &output);
    if (!why.empty()) return "Error in running DOS.Execute in GetInfoBlastDB:" + kCrLf + why;
    return output;
}

bool SearchBlastDB(const BlastSearchParam& p, std::string& result) {
    const auto [folder, db] = FolderAndName(p.dbPath);
    tree::PrivateFolder work;
    const std::string hits = work / "hits.csv";
    std::vector<std::string> args{p.bIsNuc ? "blastn" : "blastp", "-db", db, "-query",
                                  std::filesystem::absolute(p.fastaPath).string(), "-evalue", BlastEValueText(p.E),
                                  "-word_size", std::to_string(p.W)};
    if (!p.bIsNuc) args.insert(args.end(), {"-comp_based_stats", "F"});
    if (p.ungapped) args.emplace_back("-ungapped");
    if (p.bIsNuc) args.insert(args.end(), {"-strand", p.strand});
    args.insert(args.end(), {"-max_target_seqs", "1000000", "-outfmt", std::string(kHitFormat), "-num_threads", "1",
                                 "-out", hits});
    if (!RunBlastProgram(args, folder, p.bIsNuc ? "Error in BlastN" : "Error in BlastP")) return false;
    const std::string text = GetFileText(hits);
    const std::vector<std::vector<std::string_view>> rows = HitRows(text, hits);
    if (rows.empty()) {
        host().message("No matches reported. You may increase the E-value and try again.");
        return false;
    }
    result = HitTable(rows);
    return true;
}

std::string BlastHitTable(std::string_view output, const std::string& file) {
    return HitTable(HitRows(output, file));
}

}  // namespace korvi::align
