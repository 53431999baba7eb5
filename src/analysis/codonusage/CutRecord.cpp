/*
 * Turns codon-usage tables in text form into fixed-layout binary records and moves those records
 * in and out of reference files. Text passes through line splitting, field picking and a codon
 * check into a CutRecord; the encoder and decoder convert that to and from bytes, and the file
 * functions lay the records out in slots. Adding or replacing a record reads the whole file into
 * memory, alters the list and writes the whole file again. Input is parsed completely before the
 * one write, so a bad table stops the work while the file on disk is still untouched.
 */
#include "analysis/codonusage/CutRecord.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "analysis/codonusage/CodSeqUtil.h"
#include "foundation/CatchError.h"
#include "foundation/DataFolder.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::analysis::codonusage {

namespace {

// Byte offsets within a record, each the end of the field before it: 100 + 64 * 3 = 292 for the
// letters, 292 + 65 = 357 for the counts, and 357 + 64 * 4 = 613, which is kCutRecordBytes.
// Changing one width moves all later fields and makes existing files unreadable.
constexpr std::size_t kShortAt = 0, kLongAt = 20, kCodonsAt = 100, kLettersAt = 292, kCountsAt = 357;

// Cuts text that is too long and fills text that is too short, so the result has exactly `width`
// bytes. The encoder depends on this: a replacement of another length would shift the fields
// behind it.
std::string Fixed(const std::string& text, std::size_t width, char fill) {
    std::string out = text.substr(0, width);
    out.resize(width, fill);
    return out;
}

// A `line` of 0 means the fault belongs to the table as a whole, and the message then names no
// line.
[[noreturn]] void RaiseTableError(const std::string& file, long line, const std::string& what) {
    Refuse(errnum::TypeMismatch, "ReadCutTextFile",
           "The codon table " + file + " cannot be used: " + what +
           (line > 0 ? " (line " + std::to_string(line) + ")." : "."));
}

// The upper bound is that of the 32-bit count field, so the cast at the end cannot change the
// value.
std::int32_t WholeNumber(const std::string& text, const std::string& file, long line) {
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        // Text without a number and a number too large for long long both throw; setting `used` to
        // 0 sends them to the same refusal below.
        used = 0;
    }
    // Comparing `used` with the length refuses trailing characters: "12.5" parses as 12 with 2 of
    // 4 characters used, so it is an error and not a count of 12.
    if (used == 0 || used != text.size() || value < 0 || value > INT32_MAX)
        RaiseTableError(file, line, "the count \"" + text + "\" is not a whole number of 0 or more");
    return static_cast<std::int32_t>(value);
}

// The lines of a text file, tabs read as blanks.
std::vector<std::string> TableLines(const std::string& path) {
    std::string text = ReplaceAll(GetFileTextOrRaise(path), "\t", " ");
    const std::string lineBreak = DetectLineBreak(text);
    std::vector<std::string> lines;
    // Text without a line break is a single line; returning here also keeps lineBreak[0] below
    // from being taken from an empty string.
    if (lineBreak.empty()) {
        if (!text.empty()) lines.push_back(text);
        return lines;
    }
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(lineBreak[0], start)) != std::string::npos; start = at + 1)
        lines.push_back(text.substr(start, at - start));
    // A last line without a closing break still counts, while a break at the very end of the text
    // adds no empty line after it.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> parts;
    long count = 0;
    SplitRuns(line, count, parts, " ");
    // Makes the size equal to the number of fields found, because Field judges whether a column
    // exists by size() alone.
    parts.resize(static_cast<std::size_t>(std::max(count, 0L)));
    return parts;
}

// The reference points into `fields`, so the vector must outlive its use. Columns count from 1,
// and a column of 0 or less is refused before the subtraction could wrap around.
const std::string& Field(const std::vector<std::string>& fields, int column, const std::string& file, long line) {
    if (column < 1 || static_cast<std::size_t>(column) > fields.size())
        RaiseTableError(file, line, "there is no column " + std::to_string(column));
    return fields[static_cast<std::size_t>(column - 1)];
}

// Codon, letter and count of one data line of a table.
void ReadTableLine(const std::string& line, long lineNumber, int CodonAtCol, int AAAtCol, int CodFreqAtCol,
                   const std::string& file, CutRecord& record, std::size_t i) {
    const std::vector<std::string> fields = Fields(line);
    record.codons[i] = Fixed(Field(fields, CodonAtCol, file, lineNumber), 3, ' ');
    record.letters[i] = Field(fields, AAAtCol, file, lineNumber)[0];
    record.counts[i] = WholeNumber(Field(fields, CodFreqAtCol, file, lineNumber), file, lineNumber);
}

// RecordPlaces knows nothing of the file, so its error is caught and raised again with the file
// name in front of its reason. Its returned positions are not needed here.
void CheckCodons(const CutRecord& record, const std::string& file) {
    const auto error = CatchRunError([&] { RecordPlaces(record.codons); });
    if (error) RaiseTableError(file, 0, error->description);
}

std::string ShortName(const std::string& path) { return Fixed(FileNamePart(path, false), 20, ' '); }

}  // namespace

// Starts from 613 NULs and overwrites each field in place, so the length never depends on the
// contents.
std::string EncodeCutRecord(const CutRecord& r) {
    std::string bytes(kCutRecordBytes, '\0');
    bytes.replace(kShortAt, 20, Fixed(r.shortName, 20, ' '));
    // The blank fill applies only to names shorter than 80. The default long name is already 80
    // NULs and passes unchanged, which keeps the "has none" mark that GetSpName tests.
    bytes.replace(kLongAt, 80, Fixed(r.longName, 80, ' '));
    for (std::size_t i = 0; i < 64; ++i) bytes.replace(kCodonsAt + 3 * i, 3, Fixed(r.codons[i], 3, ' '));
    for (std::size_t i = 0; i < 65; ++i) bytes[kLettersAt + i] = r.letters[i];
    for (std::size_t i = 0; i < 64; ++i) {
        // Unsigned, so that the shifts work on the plain bit pattern. The lowest byte goes first
        // whatever the machine's own order: 258 is stored as 2, 1, 0, 0.
        const auto v = static_cast<std::uint32_t>(r.counts[i]);
        for (std::size_t b = 0; b < 4; ++b) bytes[kCountsAt + 4 * i + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
    }
    return bytes;
}

CutRecord DecodeCutRecord(const std::string& bytes) {
    // Checked once here so that the fixed offsets below all lie inside the string; bytes after the
    // first 613 are ignored.
    if (bytes.size() < static_cast<std::size_t>(kCutRecordBytes))
        RaiseError(errnum::InputPastEnd, "DecodeCutRecord");
    CutRecord r;
    r.shortName = bytes.substr(kShortAt, 20);
    r.longName = bytes.substr(kLongAt, 80);
    for (std::size_t i = 0; i < 64; ++i) r.codons[i] = bytes.substr(kCodonsAt + 3 * i, 3);
    for (std::size_t i = 0; i < 65; ++i) r.letters[i] = bytes[kLettersAt + i];
    for (std::size_t i = 0; i < 64; ++i) {
        std::uint32_t v = 0;
        // The step through unsigned char matters: where char is signed, a byte of 0x80 or more
        // would otherwise extend its sign and set all the higher bits of the count.
        for (std::size_t b = 0; b < 4; ++b)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[kCountsAt + 4 * i + b])) << (8 * b);
        r.counts[i] = static_cast<std::int32_t>(v);
    }
    return r;
}

std::vector<CutRecord> ReadCutFile(const std::string& path) {
    if (FolderExists(path)) RaiseError(errnum::PathFileAccessError, "ReadCutFile", "Cannot read " + path + ".");
    const std::string bytes = GetFileTextOrRaise(path);
    const auto length = static_cast<long>(bytes.size());
    // The last slot is stored without its padding, hence the + 1. Three records take 2 * 908 + 613
    // = 2429 bytes; 2429 / 908 is 2, so n is 3 and the 613 bytes left over are the last record. An
    // empty file gives n = 1 with nothing left over and is refused below.
    const long n = length / kCutSlotBytes + 1;
    if (length - (n - 1) * kCutSlotBytes < kCutRecordBytes)
        Refuse(errnum::InputPastEnd, "ReadCutFile",
               "The reference file " + path + " is damaged: its last record is incomplete.");
    std::vector<CutRecord> records;
    records.reserve(static_cast<std::size_t>(n));
    for (long k = 0; k < n; ++k)
        records.push_back(DecodeCutRecord(bytes.substr(static_cast<std::size_t>(k * kCutSlotBytes), kCutRecordBytes)));
    return records;
}

std::string CutFileBytes(const std::vector<CutRecord>& records) {
    std::string bytes;
    for (std::size_t k = 0; k < records.size(); ++k) {
        // Pads the previous record to the end of its slot, 295 NULs, just before the next one is
        // added. The last record therefore stays unpadded, which is what the record count in
        // ReadCutFile expects.
        if (k > 0) bytes.resize(k * kCutSlotBytes, '\0');
        bytes += EncodeCutRecord(records[k]);
    }
    return bytes;
}

void WriteCutFile(const std::string& path, const std::vector<CutRecord>& records) {
    ReplaceFileContent(path, CutFileBytes(records));
}

void GetSpName(std::vector<std::string>& SpeciesName, long& NumSp, const std::string& sHighExpBinFile,
               bool bLongName) {
    // Read before any output is touched, so an error leaves the caller's list and count as they
    // were.
    const std::vector<CutRecord> records = ReadCutFile(sHighExpBinFile);
    NumSp = static_cast<long>(records.size());
    SpeciesName.clear();
    // One NUL in the first byte is enough to mark a record without a long name.
    for (const CutRecord& r : records)
        SpeciesName.push_back(bLongName && r.longName[0] != '\0' ? r.longName : r.shortName);
}

CutRecord ReadCutRecord(long n, const std::string& path) {
    std::vector<CutRecord> records = ReadCutFile(path);
    if (n < 1 || n > static_cast<long>(records.size()))
        Refuse(errnum::SubscriptOutOfRange, "ReadCutRecord",
               "The reference file " + path + " has no record " + std::to_string(n) + ".");
    return records[static_cast<std::size_t>(n - 1)];
}

void ReadCutRecord(long n, const std::string& path, std::array<std::string, 64>& codons,
                   std::array<std::int32_t, 64>& counts, std::array<char, 65>& letters) {
    // The file is read and the number checked before the three outputs are assigned, so they are
    // never half filled.
    const CutRecord r = ReadCutRecord(n, path);
    codons = r.codons;
    counts = r.counts;
    letters = r.letters;
}

bool ReadCutTextFile(const std::string& fileName, int CodonAtCol, int AAAtCol, int CodFreqAtCol, CutRecord& record) {
    const std::vector<std::string> lines = TableLines(fileName);
    // More than 64 lines are accepted and the rest ignored. Blank lines are not skipped, so one
    // among the first 64 fails for want of its columns.
    if (lines.size() < 64)
        RaiseTableError(fileName, 0, "it has " + std::to_string(lines.size()) + " lines, not the 64 of the codons");
    // Filled locally and handed over at the end, so `record` keeps its old value when a line is
    // refused. The long name stays NUL, so GetSpName lists such a record by its short name.
    CutRecord r;
    for (std::size_t i = 0; i < 64; ++i)
        ReadTableLine(lines[i], static_cast<long>(i + 1), CodonAtCol, AAAtCol, CodFreqAtCol, fileName, r, i);
    CheckCodons(r, fileName);
    r.shortName = ShortName(fileName);
    record = r;
    return true;
}

bool AddCutRecord(const std::string& fileName, const std::string& referenceFile, int CodonAtCol, int AAAtCol,
                  int CodFreqAtCol, std::string& name) {
    // Reading the reference file first means a missing or damaged one is reported before the
    // user's table is looked at.
    std::vector<CutRecord> records = ReadCutFile(referenceFile);
    CutRecord r;
    ReadCutTextFile(fileName, CodonAtCol, AAAtCol, CodFreqAtCol, r);
    records.push_back(r);
    WriteCutFile(referenceFile, records);
    name = TrimBlanks(r.shortName);
    return true;
}

bool ChangeCutRecord(const std::string& fileName, const std::string& referenceFile, int CodonAtCol, int AAAtCol,
                     int CodFreqAtCol, long recordNumber, std::string& name) {
    std::vector<CutRecord> records;
    std::string changed;
    // Covers reading and parsing only. An error here makes the condition below short-circuit, so
    // the write is not attempted.
    const auto error = CatchRunError([&] {
        records = ReadCutFile(referenceFile);
        if (recordNumber < 1 || recordNumber > static_cast<long>(records.size()))
            RaiseError(errnum::SubscriptOutOfRange, "ChangeCutRecord");
        CutRecord r;
        ReadCutTextFile(fileName, CodonAtCol, AAAtCol, CodFreqAtCol, r);
        // The whole record is replaced, its long name included: the new one has none, so the
        // species is listed by its short name from then on.
        records[static_cast<std::size_t>(recordNumber - 1)] = r;
        changed = TrimBlanks(r.shortName);
    });
    // A write that fails (a full disk) says so in its own box, where Retry
    // writes again; the tables are not read anew.
    if (error || GuardStep([&] { WriteCutFile(referenceFile, records); }) != StepResult::Done) return false;
    // Set only after the write succeeded, so on a false return `name` still holds what the caller
    // put there.
    name = changed;
    return true;
}

// ---- Compiling ------------------------------------------------------------------

namespace {

// File name (without ".cut") to species, from the E-lines of an index.
std::map<std::string, std::string> ReadCutIndex(const std::string& path) {
    std::string text = GetFileTextOrRaise(path);
    const std::string b = DetectLineBreak(text);
    std::map<std::string, std::string> species;
    if (b.empty()) return species;
    std::size_t start = text.find(b + "E");
    if (start == std::string::npos) return species;
    std::string block = text.substr(start + 1);
    // The block ends at the first "#" after the E-lines begin; without one, find gives npos and
    // the rest of the text is kept.
    block = block.substr(0, block.find('#'));
    std::size_t lineStart = 0;
    for (std::size_t at; lineStart < block.size(); lineStart = at + 1) {
        at = block.find(b[0], lineStart);
        if (at == std::string::npos) at = block.size();
        const std::string line = block.substr(lineStart, at - lineStart);
        if (line.empty() || line[0] != 'E') continue;
        // The first 16 characters hold the file name, its leading E included, and the last four of
        // the trimmed text are dropped as the extension: "Eabc.cut" gives the key "Eabc". This
        // must equal what FileNamePart gives for the table, or EmbossCutFile2BIN will not find it.
        std::string key = TrimBlanks(line.substr(0, 16));
        key = key.size() > 4 ? key.substr(0, key.size() - 4) : "";
        // A repeated key overwrites the earlier species, so the map ends up smaller than the
        // number of E-lines. A line of 17 characters or fewer gives an empty species name.
        species[key] = line.size() > 17 ? TrimBlanks(line.substr(17)) : "";
    }
    return species;
}

CutRecord ReadEmbossTable(const std::string& path, int CodonAtCol, int AAAtCol, int CodFreqAtCol) {
    std::string text = ReplaceAll(GetFileTextOrRaise(path), "\t", " ");
    const std::string b = DetectLineBreak(text);
    // The heading may hold several "#", so the last one is taken and the codon lines start on the
    // line after it.
    const std::size_t hash = text.rfind('#');
    const std::size_t dataAt = hash == std::string::npos ? std::string::npos : text.find(b.empty() ? "\n" : b, hash);
    if (dataAt == std::string::npos) RaiseTableError(path, 0, "it has no codon lines after its heading");
    std::vector<std::string> lines;
    std::size_t start = dataAt + 1;
    for (std::size_t at; start < text.size(); start = at + 1) {
        at = text.find(b[0], start);
        if (at == std::string::npos) at = text.size();
        lines.push_back(text.substr(start, at - start));
    }
    if (lines.size() < 64) RaiseTableError(path, 0, "it has fewer than 64 codon lines");
    CutRecord r;
    // Line numbers in errors count from the first line after the heading, not from the top of the
    // file.
    for (std::size_t i = 0; i < 64; ++i)
        ReadTableLine(lines[i], static_cast<long>(i + 1), CodonAtCol, AAAtCol, CodFreqAtCol, path, r, i);
    CheckCodons(r, path);
    r.shortName = ShortName(path);
    return r;
}

const std::string kThreeLetter = "Ala,Arg,Asn,Asp,Cys,Gln,Glu,Gly,His,Ile,Leu,Lys,Met,Phe,Pro,Ser,Thr,Trp,Tyr,Val";
// Same order as kThreeLetter; the two must be changed together. Each name there takes four
// characters with its comma, so a position divided by 4 is the index here: "Cys" at 16 gives 4,
// the letter C.
const std::string kOneLetter = "ARNDCQEGHILKMFPSTWYV";
const std::vector<std::string> kUGAAsTrp{"ENTOMOPLASMA", "MESOPLASMA", "MYCOPLASMA", "SPIROPLASMA", "UREAPLASMA"};

char OneLetterOf(const std::string& three, const std::string& file, long line) {
    const std::size_t at = kThreeLetter.find(three);
    // The remainder test refuses pieces that straddle a comma, such as "la,", and the length test
    // refuses an empty text, which find would place at 0. The match is case-sensitive.
    if (three.size() != 3 || at == std::string::npos || at % 4 != 0)
        RaiseTableError(file, line, "\"" + three + "\" is not a three-letter amino-acid name");
    return kOneLetter[at / 4];
}

std::string TRNASpeciesName(const std::string& fileName, bool bRidExtraInFileName, const std::string& sExtraStr,
                            bool bRidParenthesisAndWithin) {
    std::string name = ReplaceAll(fileName, " ", "_");
    // Parentheses are removed only when this flag is set too; the second flag alone does nothing.
    if (bRidExtraInFileName) {
        name = RemoveString(name, sExtraStr);
        if (bRidParenthesisAndWithin) {
            // Each pass removes one opening parenthesis, so the loop ends. "a(b)c" becomes "ac",
            // and an opening one that is never closed takes the rest of the name with it.
            for (std::size_t open; (open = name.find('(')) != std::string::npos;) {
                const std::size_t close = name.find(')', open);
                name.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
            }
        }
    }
    return FileNamePart(name, false);
}

}  // namespace

bool EmbossCutFile2BIN(const std::vector<std::string>& files, int CodonAtCol, int AAAtCol, int CodFreqAtCol,
                       const std::string& sBinFile) {
    if (files.empty()) return false;
    std::vector<std::string> sorted = files;
    std::sort(sorted.begin(), sorted.end());
    // The index is taken from the folder of the first table in sorted order and serves all of
    // them.
    const std::map<std::string, std::string> index = ReadCutIndex(FolderPart(sorted[0]) + "Cut.index");
    // Equal sizes together with the lookup of each table below give the one-for-one match; the
    // lookup alone would not notice index entries that have no table.
    if (index.size() != sorted.size()) {
        host().message("Number of .cut files in the diretory and the the number of Cut-SpName pairs in Cut.index file "
                       "are not equal",
                       MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    std::vector<CutRecord> records;
    for (const std::string& file : sorted) {
        const auto species = index.find(FileNamePart(file, false));
        if (species == index.end()) {
            host().message("The table " + file + " is not named in Cut.index.", MsgButtons::OK,
                           MsgIcon::Information);
            return false;
        }
        CutRecord r = ReadEmbossTable(file, CodonAtCol, AAAtCol, CodFreqAtCol);
        // Padding with blanks makes the first byte something other than NUL, so GetSpName treats
        // the record as having a long name.
        r.longName = Fixed(species->second, 80, ' ');
        records.push_back(r);
    }
    WriteCutFile(sBinFile, records);
    return true;
}

bool ReadTRNACutFile(std::string& fileName, int CodonAtCol, int AAAtCol, int CodFreqAtCol, CutRecord& record,
                     bool bRidExtraInFileName, const std::string& sExtraStr, bool bRidParenthesisAndWithin) {
    // Kept because the next line overwrites `fileName` with the species name, while reading and
    // error messages still need the path. That change stays with the caller even when the table is
    // refused later.
    const std::string path = fileName;
    fileName = TRNASpeciesName(fileName, bRidExtraInFileName, sExtraStr, bRidParenthesisAndWithin);
    const std::string upper = UpperAscii(fileName);
    const bool ugaIsTrp = std::any_of(kUGAAsTrp.begin(), kUGAAsTrp.end(),
                                      [&](const std::string& g) { return upper.find(g) != std::string::npos; });
    CutRecord r;
    std::array<char, 64> letters{};
    std::size_t entries = 0;
    const std::vector<std::string> lines = TableLines(path);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Blank lines are passed over here but still counted, so an error names the line as an
        // editor shows it.
        if (TrimBlanks(lines[k]).empty()) continue;
        const auto lineNumber = static_cast<long>(k + 1);
        if (entries == 64) RaiseTableError(path, lineNumber, "it has more than 64 codon lines");
        const std::vector<std::string> fields = Fields(lines[k]);
        r.codons[entries] = Fixed(Field(fields, CodonAtCol, path, lineNumber), 3, ' ');
        const bool stop = r.codons[entries] == "UGA" || r.codons[entries] == "UAA" || r.codons[entries] == "UAG";
        // For a stop codon the amino-acid column is not read at all, so it may hold any text or be
        // absent.
        letters[entries] = stop ? '*' : OneLetterOf(Field(fields, AAAtCol, path, lineNumber), path, lineNumber);
        r.counts[entries] = WholeNumber(Field(fields, CodFreqAtCol, path, lineNumber), path, lineNumber);
        ++entries;
    }
    // Stop codons the table leaves out are added with no count; those it
    // lists keep theirs.
    for (const char* stop : {"UGA", "UAA", "UAG"}) {
        if (std::find(r.codons.begin(), r.codons.begin() + static_cast<long>(entries), stop) !=
            r.codons.begin() + static_cast<long>(entries))
            continue;
        // A full table that still lacks a stop codon must hold something else in its place. A
        // table of the 61 sense codons goes from 61 to 64 entries here; one that already lists UGA
        // starts at 62 and gains the other two.
        if (entries == 64) RaiseTableError(path, 0, "it is not a table of the 61 sense codons");
        r.codons[entries] = stop;
        letters[entries] = '*';
        r.counts[entries] = 0;
        ++entries;
    }
    if (entries != 64) RaiseTableError(path, 0, "it is not a table of the 61 sense codons");
    // Done after the stops are complete, so a UGA from the table and one added above are treated
    // alike, and before the sort, so that UGA lands among the W codons.
    for (std::size_t i = 0; i < 64; ++i)
        if (ugaIsTrp && r.codons[i] == "UGA") letters[i] = 'W';
    CheckCodons(r, path);
    // Counts and codons move along with their letters. The sort brings each amino acid's codons
    // together, which ComputeRefWeights requires of a record.
    QuickSortKeyed2(letters, r.counts, r.codons, 0, 63);
    std::copy(letters.begin(), letters.end(), r.letters.begin());
    r.letters[64] = 0;
    r.shortName = Fixed(fileName, 20, ' ');
    record = r;
    return true;
}

void TRNACutFile2BIN(const std::vector<std::string>& files, int CodonAtCol, int AAAtCol, int CodFreqAtCol,
                     const std::string& sBinFile, bool bRidExtraInFileName, const std::string& sExtraStr,
                     bool bRidParenthesisAndWithin) {
    std::vector<CutRecord> records;
    // Copied on purpose: ReadTRNACutFile replaces its argument by the species name, and the
    // caller's list of paths must not change.
    for (std::string file : files) {
        CutRecord r;
        ReadTRNACutFile(file, CodonAtCol, AAAtCol, CodFreqAtCol, r, bRidExtraInFileName, sExtraStr,
                        bRidParenthesisAndWithin);
        records.push_back(r);
    }
    WriteCutFile(sBinFile, records);
}

// ---- The shipped files ------------------------------------------------------------

std::string ReferenceDataFolder() { return AddBackslash(DataFolder()); }

}  // namespace korvi::analysis::codonusage
