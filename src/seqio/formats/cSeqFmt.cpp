/*
 * Turns comma-separated lists into the tables and filters of the open and save dialogs, and
 * guesses a file's input format from the beginning of its text. A format's code is its position in
 * the lists, so names, extensions and the enumerators of InFmt and OutFmt must keep one common
 * order. Detection is a chain of tests in which the first match wins, so their order is part of
 * the result. The user's choice is then weighed against that result, with a question when the two
 * disagree. The tables do not change after construction, and SeqFmt shares one instance.
 */
#include "seqio/formats/cSeqFmt.h"

#include <algorithm>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/SeqText.h"

namespace korvi::seqio {

namespace {

// A comma ends an entry, so a name cannot contain one.
constexpr const char* kInNames =
    "Pearson/FASTA,GenBank,UniGene,EMBL/SwissProt,Clustal,MEGA files,PHYLIP,PAUP/NEXUS,NEXML,PAML,"
    "IntelliGenetics,RST,GCG single sequence format,GCG multiple sequence format,DNA Strider,Fitch,Zuker,"
    "Olsen,PIR/CODATA,NBRF,rRNA from the rRNA WWW server,Trace files,Unknown";
// Entry k belongs to name k; semicolons separate the patterns inside an entry. Both filter
// builders index this list by the name's position, so the counts must match.
constexpr const char* kInExts =
    "*.FAS;*.FASTA;*.FST;*.FFN;*.ffa;*.fsa;*.faa;*.frn;*.fa,*.GB;*.gbk,*.uniq;*.all,*.EMB;*.EMBL;*.dat;*.SwProt,"
    "*.ALN;*.CLU,*.MEG;*.MEGA,*.PHY;*.PHYLIP,*.NEX;*.PAUP;*.NEXUS;*.NX;*.NEX,*.XML,*.PML;*.Nuc;*.PAML,*.IG,"
    "*.RST;*.MP,*.GCG,*.MSF,*.Str;*.Strider,*.Fit;*.Fitch,*.Zuk;*.Zuker,*.Ols;*.Olsen,*.PIR,*.NBR;*.NBRF,*.*,"
    "*.UNK;*.SCF;*.ABI;*.ALF;*.PLN;*.EXP;*.CTF;*.ZTR,*";
constexpr const char* kOutNames =
    "Pearson/FASTA,MEGA files,PHYLIP,PAUP/NEXUS,NEXML,PAML,GCG multiple sequence format,EMBL/SwissProt,"
    "Brevik's PHYLTEST";
constexpr const char* kOutExts = "*.FAS,*.MEG,*.PHY,*.NEX,*.XML,*.PML,*.MSF,*.EMB,*.SK";

// The 64 slots leave room for the longest list (23 entries) and are then cut to the count that
// SplitRuns reports.
std::vector<std::string> SplitList(const char* list) {
    long count = 0;
    std::vector<std::string> parts(64);
    SplitRuns(list, count, parts, ",");
    parts.resize(static_cast<std::size_t>(count));
    return parts;
}

std::string BuildFilter(const std::vector<std::string>& names, const std::vector<std::string>& exts) {
    std::string filter;
    for (std::size_t k = 0; k < names.size(); ++k)
        filter += (k ? "|" : "") + names[k] + " (" + exts[k] + ")|" + exts[k];
    return filter;
}

// Keeps each pattern once: "*.fa" gives "*.fa *.FA", while "*.Fit" gives "*.Fit *.fit *.FIT". The
// search also drops a pattern that the list itself repeats, such as the second "*.NEX".
std::string BuildQtFilter(const std::vector<std::string>& names, const std::vector<std::string>& exts) {
    std::string filter;
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::vector<std::string> patterns;
        for (const std::string& pattern : SplitAt(exts[k], ";"))
            for (const std::string& variant : {pattern, LowerAscii(pattern), UpperAscii(pattern)})
                if (std::find(patterns.begin(), patterns.end(), variant) == patterns.end()) patterns.push_back(variant);
        std::string list;
        for (const std::string& pattern : patterns) list += (list.empty() ? "" : " ") + pattern;
        filter += (k ? ";;" : "") + names[k] + " (" + list + ")";
    }
    return filter;
}

// The returned reference points into the registry's own table and is valid as long as the registry
// is.
const std::string& At(const std::vector<std::string>& table, int code) {
    if (code < 0 || static_cast<std::size_t>(code) >= table.size())
        RaiseError(errnum::SubscriptOutOfRange, "cSeqFmt");
    return table[static_cast<std::size_t>(code)];
}

// The first four lines of the window whose trimmed text is not empty, kept
// untrimmed; absent lines are empty.
std::vector<std::string> FirstNonEmptyLines(std::string window) {
    // Without a line break the whole window counts as one line.
    const std::string lineBreak = DetectLineBreak(window);
    std::vector<std::string> lines;
    for (const std::string& line : lineBreak.empty() ? std::vector<std::string>{window} : SplitAt(window, lineBreak))
        if (!TrimBlanks(line).empty() && lines.size() < 4) lines.push_back(line);
    // Padding to four lets DetectFormat read L[0] to L[3] without checking how many lines were
    // found.
    lines.resize(4);
    return lines;
}

// Special cases come before general ones: a UniGene file also starts with ">", so testing that
// sign first would report FASTA.
InFmt DetectFormat(std::string_view text) {
    // The mark would otherwise hide the opening characters from the tests that look at the start
    // of the text.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.starts_with(">gnl|UG")) return InFmt::UniGene;
    const std::string head = UpperAscii(std::string(text.substr(0, 5)));
    if (head == "#MEGA") return InFmt::MEGA;
    if (head == "#NEXU") return InFmt::NEXUS;

    // The next tests search the whole window, not just line starts, and so take precedence over
    // what the first line looks like.
    const std::string_view window = text.substr(0, 400);
    if (window.find("<?xml") != std::string_view::npos) return InFmt::NeXML;
    if (LowerAscii(std::string(window)).find("pileup") != std::string::npos) return InFmt::MSF;
    if (window.find("acc:") != std::string_view::npos && window.find("src:") != std::string_view::npos)
        return InFmt::rRNA;

    const std::vector<std::string> L = FirstNonEmptyLines(std::string(window));
    // With the escapes resolved, the literal is three backslashes.
    if (L[0].starts_with("\\\\\\")) return InFmt::CODATA;
    if (L[0].starts_with(";")) return L[0].find("Strider") != std::string::npos ? InFmt::Strider : InFmt::IG;
    // A semicolon as fourth character, as in ">P1;NAME", means NBRF. The size test protects the
    // index on very short lines.
    if (L[0].starts_with(">")) return L[0].size() > 3 && L[0][3] == ';' ? InFmt::NBRF : InFmt::FASTA;
    if (L[0].starts_with("LOCUS")) return InFmt::GenBank;
    if (L[0].starts_with("ID")) return InFmt::EMBL;
    if (L[0].starts_with("Recon") || L[0].starts_with("Ances") || L[0].starts_with("PAMP ")) return InFmt::RST;
    if (UpperAscii(L[0].substr(0, 7)) == "CLUSTAL") return InFmt::Clustal;
    if (L[0].find("MSF") != std::string::npos) return InFmt::MSF;
    // After a first line with a positive leading number, the second line decides: a name alone
    // ("Human") gives PAML, a name with sequence behind it ("Human ACGT") gives PHYLIP.
    if (LeadingValue(L[0]) > 0)
        return TrimBlanks(L[1]).find(' ') == std::string::npos ? InFmt::PAML : InFmt::PHYLIP;
    if (LeadingValue(L[2]) > 0 && LeadingValue(L[3]) > 0) return InFmt::GCGSingle;
    const std::string T = TrimBlanks(L[1]);
    // Fitch text comes in groups of three letters and a blank, so characters 4, 8, ... 40 of the
    // second non-empty line must be blanks. The length test keeps these ten reads inside the line.
    bool fitch = T.size() >= 40;
    for (std::size_t position = 4; fitch && position <= 40; position += 4) fitch = T[position - 1] == ' ';
    return fitch ? InFmt::Fitch : InFmt::Unknown;
}

}  // namespace

// Members are initialised in the order of their declaration, so the name and extension tables must
// stay declared before the filters built from them.
cSeqFmt::cSeqFmt()
    : inNames_(SplitList(kInNames)),
      inExts_(SplitList(kInExts)),
      outNames_(SplitList(kOutNames)),
      outExts_(SplitList(kOutExts)),
      inFilter_(BuildFilter(inNames_, inExts_)),
      outFilter_(BuildFilter(outNames_, outExts_)) {}

const std::string& cSeqFmt::InSeqFmt(int code) const { return At(inNames_, code); }
const std::string& cSeqFmt::InFileExt(int code) const { return At(inExts_, code); }
const std::string& cSeqFmt::OutSeqFmt(int code) const { return At(outNames_, code); }
const std::string& cSeqFmt::OutFileExt(int code) const { return At(outExts_, code); }
std::string cSeqFmt::InFileFilterQt() const { return BuildQtFilter(inNames_, inExts_); }
std::string cSeqFmt::OutFileFilterQt() const { return BuildQtFilter(outNames_, outExts_); }

void cSeqFmt::GetFileTypeStr(std::string_view FileStr, std::int16_t& InFileType) const {
    InFileType = static_cast<std::int16_t>(DetectFormat(FileStr));
}

void cSeqFmt::ValidateSeqFmtStr(std::string_view FileStr, std::int16_t& InSeqFormat) const {
    std::int16_t detected = 0;
    GetFileTypeStr(FileStr, detected);
    const std::int16_t chosen = InSeqFormat;
    // Unknown as the choice leaves the decision to the detection, without a question.
    if (chosen == static_cast<std::int16_t>(InFmt::Unknown)) {
        InSeqFormat = detected;
        return;
    }
    // A detected GenBank leaves a differing choice as it is, also without a question.
    if (chosen == detected || detected == static_cast<std::int16_t>(InFmt::GenBank)) return;
    // Looking up the names raises error 9 for a chosen code outside the table, before InSeqFormat
    // is touched.
    const std::string question = "You have asked to read in the following format:\r\n\r\n" + InSeqFmt(chosen) +
                                 "\r\n\r\nThe file might be in a different format:\r\n\r\n" + InSeqFmt(detected) +
                                 "\r\n\r\nAre you sure your are right about the file format?";
    // Answering No takes over the detected code, which may be Unknown; any other answer keeps the
    // choice.
    if (host().message(question, MsgButtons::YesNo, MsgIcon::Information) == MsgResult::No) InSeqFormat = detected;
}

const cSeqFmt& SeqFmt() {
    static const cSeqFmt registry;
    return registry;
}

void ReportUnsupportedFormat() {
    host().message("Cannot recognize your sequence format. If it is a commonly used format, please send me a copy "
                   "of your file, preferably with a specification of its format. Thanks.",
                   MsgButtons::OK, MsgIcon::Information);
}

}  // namespace korvi::seqio
