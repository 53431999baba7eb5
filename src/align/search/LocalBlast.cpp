/*
 * Runs the BLAST+ command-line programs on local databases and turns what they write into text for
 * the user. A search takes two steps: CheckBlastSearch turns the typed entries into a
 * BlastSearchParam, then SearchBlastDB runs blastn or blastp from it, reads the hit file back and
 * lays its rows out through HitTable. CreateBlastDB and GetInfoBlastDB stand apart from that path
 * and put a failed run into the text they return, while the search steps speak to the user through
 * the Host.
 */
#include "align/search/LocalBlast.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <vector>

#include "align/pairwise/BlastPrograms.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/WinAPI.h"
#include "tree/build/KORVIDLL.h"

namespace korvi::align {

namespace {

// The two zeros are never read, since HitTable sizes the identifier columns from the rows. Each
// other width is the length of its caption in kHitHeader with the leading blanks (" %Match" is 7,
// " MatchLen" is 9), so a caption and its width have to change together.
constexpr int kHitWidths[kBlastHitFields] = {0, 0, 7, 9, 10, 8, 11, 11, 12, 12, 11, 9};
constexpr char kHitHeader[] =
    " %Match MatchLen NumMisMat GapOpen QueryStart   QueryEnd DB_SeqStart   DB_SeqEnd      E-Val BitScore";

// The folder and the bare name of a path.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
    // A bare file name has no parent path; "." then stands for the current folder, so callers can
    // use the first part as a working folder either way.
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
    // The floors keep a blank after the captions "Query" (5 letters) and "DB_Seq" (6). They join
    // the growing widths without a jump: a longest query of 5 letters gives 6, one of 12 gives 13.
    const int QC = longestQuery > 4 ? static_cast<int>(longestQuery) + 1 : 6;
    const int DC = longestSubject > 5 ? static_cast<int>(longestSubject) + 1 : 7;
    std::string table = PadFixed("Query", QC, true) + PadFixed("DB_Seq", DC, true) + kHitHeader + kCrLf;
    // At this point the table holds just the header line, and a row is about as long as that, so
    // one reservation covers the header and the rows.
    table.reserve(table.size() * (rows.size() + 1));
    for (const auto& f : rows) {
        table += PadFixed(std::string(f[0]), QC, true);
        table += PadFixed(std::string(f[1]), DC, true);
        for (std::size_t k = 2; k < kBlastHitFields; ++k) table += PadFixed(std::string(f[k]), kHitWidths[k], false);
        table += kCrLf;
    }
    return table;
}

}  // namespace

std::string BlastDbNameFromFasta(const std::string& fastaPath) {
    std::string name = FolderAndName(fastaPath).second;
    // Cuts at the first dot, not the last: "my genes.v2.fasta" gives "my_genes". Without a dot,
    // find returns npos and the whole name is kept.
    name = name.substr(0, name.find('.'));
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

BlastWordSizeRange BlastWordSizes(bool bIsNuc) {
    return bIsNuc ? BlastWordSizeRange{4, std::numeric_limits<std::int16_t>::max()} : BlastWordSizeRange{2, 7};
}

std::string BlastWordSizeCaption(bool bIsNuc) {
    const BlastWordSizeRange range = BlastWordSizes(bIsNuc);
    // The upper limit for nucleotides is only the largest value of the 16-bit type, so the caption
    // leaves it out: "Word size (4 or more)" against "Word size (2-7)".
    return bIsNuc ? "Word size (" + std::to_string(range.least) + " or more)"
                  : "Word size (" + std::to_string(range.least) + "-" + std::to_string(range.most) + ")";
}

std::int16_t BlastWordSize(const std::string& text, bool bIsNuc) {
    const BlastWordSizeRange range = BlastWordSizes(bIsNuc);
    // The cast loses nothing, because both ends of the accepted range are 16-bit values
    // themselves.
    return static_cast<std::int16_t>(RequireTypedWhole(text, "Word size", range.least, range.most));
}

std::string BlastEValueText(double E) {
    char digits[64];
    // Without a precision, to_chars writes the shortest digits that read back exactly, with a
    // point as decimal sign in any locale. It adds no terminating zero, so the string is built
    // from the end pointer.
    const auto end = std::to_chars(digits, digits + sizeof digits, E).ptr;
    return std::string(digits, end);
}

std::string BlankInBlastDbName(const std::string& indexFile) {
    // Without a slash, find_last_of gives npos and adding 1 wraps to 0, so the whole text is
    // searched. Blanks in the folders are passed over, yet the position told counts from the start
    // of the path: "/data/my db.nin" reports 9.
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
    // BLAST+ would wait for ever on a FIFO without a writer: what is no
    // regular file is refused before the run, in words that say what it is.
    RequireRegularFile(fasta);
    RequireRegularFile(db);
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
    // Written as a negation so that a NaN, for which each comparison is false, is refused along
    // with zero and negative numbers.
    if (!(E > 0)) {
        host().message("E-value should be greater than 0");
        return BlastField::EValue;
    }
    // p is to be used only after None: the refusals above leave it as it was, but the word size is
    // checked after the first fields have been set.
    p.fastaPath = fasta;
    // Drops the four characters of ".nin" or ".pin", so "/data/genes.nin" becomes "/data/genes"; a
    // shorter text becomes empty instead of wrapping the length.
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
    // makeblastdb runs only when the copy succeeded. From here on an empty `why` means that
    // nothing has failed so far.
    std::string why = ec ? "The FASTA file could not be copied: " + ec.message()
                         : RunBlastPlus({"makeblastdb", "-in", FolderAndName(copy).second, "-dbtype",
                                         bIsNuc ? "nucl" : "prot", "-parse_seqids", "-title", name, "-out", name},
                                        dbFolder);
    // Runs after success and failure alike. It reuses ec, so the copy's error has to be in `why`
    // before this line.
    std::filesystem::remove(copy, ec);
    const std::string index = (std::filesystem::path(dbFolder) / (name + (bIsNuc ? ".nin" : ".pin"))).string();
    // A run that reports no error still counts as failed unless the index file is there, ".nin"
    // for nucleotides or ".pin" for proteins.
    if (why.empty() && !FileExists(index)) why = "makeblastdb wrote no " + index + ".";
    if (!why.empty()) return ProgramFailure(kFailed, why);
    return "BLAST database " + name + " has been created in directory " + dbFolder + kCrLf;
}

std::string GetInfoBlastDB(const std::string& indexFile) {
    if (const std::string why = BlankInBlastDbName(indexFile); !why.empty()) return why;
    RequireRegularFile(indexFile);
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
    // The program works in the database's folder, where a relative query path would point to
    // another file, so the path is made absolute first.
    std::vector<std::string> args{p.bIsNuc ? "blastn" : "blastp", "-db", db, "-query",
                                  std::filesystem::absolute(p.fastaPath).string(), "-evalue", BlastEValueText(p.E),
                                  "-word_size", std::to_string(p.W)};
    // blastn has no -comp_based_stats and blastp no -strand, so each goes to its own program only.
    // Composition-based statistics are switched off also because blastp does not combine them with
    // -ungapped.
    if (!p.bIsNuc) args.insert(args.end(), {"-comp_based_stats", "F"});
    if (p.ungapped) args.emplace_back("-ungapped");
    if (p.bIsNuc) args.insert(args.end(), {"-strand", p.strand});
    // BLAST+ keeps 500 target sequences by default; the large limit stops it from dropping further
    // hits without a word.
    args.insert(args.end(), {"-max_target_seqs", "1000000", "-outfmt", std::string(kBlastHitFormat), "-num_threads", "1",
                                 "-out", hits});
    if (!RunBlastProgram(args, folder, p.bIsNuc ? "Error in BlastN" : "Error in BlastP")) return false;
    // The rows are views, not copies, so this text has to stay alive and unchanged until HitTable
    // has built the table.
    const std::string text = GetFileText(hits);
    const std::vector<std::vector<std::string_view>> rows = BlastHitRows(text, hits);
    // `result` is assigned only on success; each way out with false leaves the caller's text as it
    // was.
    if (rows.empty()) {
        host().message("No matches reported. You may increase the E-value and try again.");
        return false;
    }
    result = HitTable(rows);
    return true;
}

std::string BlastHitTable(std::string_view output, const std::string& file) {
    return HitTable(BlastHitRows(output, file));
}

}  // namespace korvi::align
