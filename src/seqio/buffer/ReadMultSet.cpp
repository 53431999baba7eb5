/*
 * Collects several data sets of sequences into one MultSetData, from one file holding many sets or
 * from a list of files. FASTA is read whole and cut by a count the user types, PHYLIP and NEXUS
 * text is cut at its header lines and parsed block by block, and a batch calls ReadSeqFile once
 * per file. Blocks and batch files meet in AddSet, which holds them to the first set's names.
 * Finish then settles alignment, data kind and letters in that order and moves the local record
 * into the caller's.
 */
#include "seqio/buffer/ReadMultSet.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/AsciiCase.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "sequence/AASeqUtil.h"
#include "sequence/GenCode.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqNexus.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "seqio/formats/cSeqFmt.h"

namespace korvi::seqio {

namespace {

constexpr const char* kNamesDiffer = "Sequence names between different sets are not identical.";

// Taken by ReadSeqFile in place of the window's bar during a batch: that function sets its sink to
// 0 when done, which would throw the batch's own count back after each file.
class QuietProgress : public ProgressSink {
public:
    void setRange(double, double) override {}
    void setValue(double) override {}
};

bool SameLengths(const std::vector<std::string>& set) {
    return std::all_of(set.begin(), set.end(), [&](const std::string& s) { return s.size() == set.front().size(); });
}

// Every set, not only the last one read: the jobs take an aligned record's
// sets as alignments of lSetSeqLen sites.
void SetAligned(MultSetData& r) {
    r.bAligned = std::all_of(r.vSeqSet.begin(), r.vSeqSet.end(), [](const auto& slot) { return SameLengths(*slot); });
}

// The data kind from the last set; false when the user closed the
// sequence-type window.
bool SetDataKind(BufferWindow& window, MultSetData& r) {
    const std::vector<std::string>& last = *r.vSeqSet.back();
    if (sequence::IsProteinText(last)) {
        r.Nuc0AA1Cod2 = 1;
        r.bIsNuc = false;
        return true;
    }
    // Codon data is taken to have lengths divisible by 3, so a remainder in either of the first
    // two sequences settles the kind without a question: 301 % 3 is 1 and gives plain nucleotides,
    // while 300 and 300 go on to the window.
    const bool oddFirst = !last.empty() && last[0].size() % 3 != 0;
    const bool oddSecond = last.size() > 1 && last[1].size() % 3 != 0;
    if (oddFirst || oddSecond) {
        r.Nuc0AA1Cod2 = 0;
        r.bIsNuc = true;
        return true;
    }
    std::int16_t SeqtypeID = 0, GenCodID = 0;
    if (!window.getSeqTypeParam(SeqtypeID, GenCodID, false)) return false;
    switch (SeqtypeID) {
        case 1: r.Nuc0AA1Cod2 = 1; r.bIsNuc = false; break;
        case 2: {
            std::string shortName;
            sequence::GetGenCode(GenCodID, sequence::tGenCode(), shortName);
            r.Nuc0AA1Cod2 = 2;
            r.bIsNuc = true;
            break;
        }
        case 3: r.Nuc0AA1Cod2 = 3; break;
        default: r.Nuc0AA1Cod2 = 0; r.bIsNuc = true; break;
    }
    return true;
}

// Upper case everywhere, and U for T in all but amino-acid data.
void NormaliseLetters(MultSetData& r) {
    for (auto& slot : r.vSeqSet) {
        for (std::string& s : *slot) {
            for (char& c : s) {
                // Upper case comes first so that a small t is caught too: acgt ends as ACGU. In
                // amino-acid data T is threonine and has to stay.
                c = UpperAscii(c);
                if (c == 'T' && r.Nuc0AA1Cod2 != 1) c = 'U';
            }
        }
    }
}

// The data kind and the letters, then the record replaces `record`.
bool Finish(BufferWindow& window, MultSetData& fresh, MultSetData& record) {
    SetAligned(fresh);
    // A false result here leaves `record` untouched, as only `fresh` has changed so far.
    // NormaliseLetters has to come after this call because it reads Nuc0AA1Cod2 to decide about T.
    if (!SetDataKind(window, fresh)) return false;
    NormaliseLetters(fresh);
    record = std::move(fresh);
    return true;
}

// Adds one set read from a PHYLIP or NEXUS block or a batch file: its names
// and count must be those of the first set.
bool AddSet(MultSetData& r, SeqRecords&& set, const std::string& where) {
    // Brings both arrays to the stated count, so the comparison below also covers the number of
    // sequences: 4 names against 5 differ as vectors even when the first 4 agree.
    set.sSeq.resize(static_cast<std::size_t>(set.lNumSeq));
    set.sSeqName.resize(static_cast<std::size_t>(set.lNumSeq));
    if (r.lNumSet == 0) {
        r.sSeqName = set.sSeqName;
        r.lNumSeqPerSet = set.lNumSeq;
    } else if (set.sSeqName != r.sSeqName) {
        Inform(std::string(kNamesDiffer) + " Data set " + std::to_string(r.lNumSet + 1) + " (" + where +
               ") does not name its sequences as the first set does.");
        return false;
    }
    r.vSeqSet.emplace_back(std::move(set.sSeq));
    r.lSetSeqLen.push_back(set.lSeqLen);
    ++r.lNumSet;
    return true;
}

// Cuts a FASTA file into sets of equal size. FASTA has no mark between sets, so the size comes
// from the user and is checked against the names, which must repeat with that period.
bool ReadFastaSets(BufferWindow& window, const std::string& sFile, MultSetData& r) {
    const std::optional<std::string> answer =
        host().inputBox({"Number of sequences per set (should be at least 3)?", "Input needed", ""});
    if (!answer) return false;
    const std::int32_t c =
        RequireTypedWhole(*answer, "Number of sequences per set", 3, std::numeric_limits<std::int32_t>::max());
    SeqRecords all = ReadFASTAFile(sFile);
    const std::int32_t N = all.lNumSeq;
    // The bound is tested first, so index c exists when its name is compared. With 12 sequences
    // and c = 4, name 4 must equal name 0; c = 12 would leave a single set and is refused.
    if (c >= N || all.sSeqName[static_cast<std::size_t>(c)] != all.sSeqName[0]) {
        Inform(kNamesDiffer);
        return false;
    }
    if (N % c != 0) {
        Inform("Total number of sequences in the file is " + std::to_string(N) + " which is not multiples of " +
               std::to_string(c) + " (the number of sequences per set)");
        return false;
    }
    // Every name, not only the first of the second set: a set whose sequences
    // stand in another order would be analysed under the wrong names.
    for (std::int32_t i = c; i < N; ++i) {
        // i % c is the place within a set: with c = 4, index 6 is checked against index 2. The
        // message adds 1 to i because it counts from 1.
        if (all.sSeqName[static_cast<std::size_t>(i)] != all.sSeqName[static_cast<std::size_t>(i % c)]) {
            Inform(std::string(kNamesDiffer) + " Sequence " + std::to_string(i + 1) + " is named " +
                   all.sSeqName[static_cast<std::size_t>(i)] + " where " +
                   all.sSeqName[static_cast<std::size_t>(i % c)] + " was expected.");
            return false;
        }
    }
    r.lNumSet = N / c;
    r.lNumSeqPerSet = c;
    for (std::int32_t k = 0; k < r.lNumSet; ++k) {
        // With c = 4, set 2 takes indexes 8 to 11. The strings are moved out, so all.sSeq must not
        // be read after this loop.
        auto first = all.sSeq.begin() + static_cast<std::ptrdiff_t>(k) * c;
        r.vSeqSet.emplace_back(std::vector<std::string>(std::make_move_iterator(first),
                                                        std::make_move_iterator(first + c)));
    }
    r.sSeqName = std::move(all.sSeqName);
    r.sSeqName.resize(static_cast<std::size_t>(N));
    // Has to run before the loop below, which reads bAligned: one uneven set makes the flag false
    // and every length 0. front() is valid there because c is at least 3.
    SetAligned(r);
    for (const auto& slot : r.vSeqSet)
        r.lSetSeqLen.push_back(r.bAligned ? static_cast<std::int32_t>(slot->front().size()) : 0);
    window.progress().setValue(0);
    return true;
}

// The number of sequences a PHYLIP header line gives (its first number,
// followed by a positive number of sites and perhaps options), or -1 for any
// other line.
std::int32_t PhylipHeaderCount(std::string_view line) {
    line = TrimView(line);
    const std::size_t blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos) return -1;
    const std::string_view first = line.substr(0, blank);
    const std::string_view rest = TrimView(line.substr(blank));
    const std::string_view second = rest.substr(0, rest.find_first_of(" \t"));
    const auto allDigits = [](std::string_view t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // "5 120 I" gives 5, while "5", "5 0" and "Homo 120" give -1. "0 120" gives 0, which
    // PhylipSetStarts drops.
    if (!allDigits(first) || !allDigits(second) || LeadingInt(second) < 1) return -1;
    return LeadingInt(first);
}

// The blocks of the text that begin at the given offsets.
std::vector<std::string_view> Pieces(std::string_view text, const std::vector<std::size_t>& starts) {
    std::vector<std::string_view> pieces;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // A piece runs to the next start, the last one to the end of the text: starts 0 and 40 in
        // 100 characters give 0 to 39 and 40 to 99. Text before the first start is left out. The
        // pieces are views, so the text must outlive them.
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        pieces.push_back(text.substr(starts[i], end - starts[i]));
    }
    return pieces;
}

std::vector<std::size_t> PhylipSetStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    std::int32_t n = -1;
    for (const TextLine& line : SplitTextLines(text)) {
        const std::int32_t count = PhylipHeaderCount(line.text);
        // The first header fixes the number of sequences. After "5 120", a line reading "4 30" is
        // passed over, while "5 98" starts the next set.
        if (count < 1 || (n > 0 && count != n)) continue;
        n = count;
        // The subtraction gives an offset because line.text points into text itself; with a copied
        // line it would mean nothing.
        starts.push_back(static_cast<std::size_t>(line.text.data() - text.data()));
    }
    return starts;
}

// Each set begins at a "#NEXUS" header; one inside a comment or a quoted
// name begins nothing. A quote or comment never closed would hide the sets
// after it: the file is refused.
std::vector<std::size_t> NexusSetStarts(std::string_view text, const std::string& file) {
    std::vector<std::size_t> starts;
    NexusCommandReader reader(text);
    for (NexusCommand command; reader.next(command);) {
        if (command.fault.kind != NexusWordKind::End) FailNexusFault("ReadMultSet", file, text, command.fault);
        if (IsNexusKeyword(text, command.keyword, "#NEXUS")) starts.push_back(command.keyword.begin);
    }
    return starts;
}

// Sets go into r as they are parsed, so a refusal midway leaves r partly filled; the caller must
// pass a record it can throw away.
bool ReadBlockSets(BufferWindow& window, const std::string& sFile, MultSetMode mode, MultSetData& r) {
    const std::string text = ReadSeqFileText("ReadMultSet", sFile);
    const bool phylip = mode == MultSetMode::PHYLIP;
    const std::vector<std::size_t> starts = phylip ? PhylipSetStarts(text) : NexusSetStarts(text, sFile);
    if (starts.empty()) {
        Inform(phylip ? "No PHYLIP header line (the number of sequences and of sites) was found in file " + sFile + "."
                      : "No #NEXUS block was found in file " + sFile + ".");
        return false;
    }
    ProgressSink& progress = window.progress();
    progress.setRange(0, static_cast<double>(starts.size()));
    std::int32_t k = 0;
    for (std::string_view piece : Pieces(text, starts)) {
        SeqRecords set = phylip ? ReadPhylip(piece, sFile) : ReadPAUPStr(piece, sFile);
        if (!AddSet(r, std::move(set), sFile)) return false;
        progress.setValue(++k);
    }
    progress.setValue(0);
    return true;
}

}  // namespace

bool ReadMultSet(BufferWindow& window, const std::string& sFile, MultSetMode mode, MultSetData& record) {
    MultSetData fresh;
    const bool read = mode == MultSetMode::FASTA ? ReadFastaSets(window, sFile, fresh)
                                                 : ReadBlockSets(window, sFile, mode, fresh);
    if (!read) return false;
    fresh.sFileName = sFile;
    return Finish(window, fresh, record);
}

// Files are read in list order, and the first one's names become the pattern for the rest. One
// failed file ends the batch and drops the sets already read.
bool ReadBatchFiles(BufferWindow& window, const std::vector<std::string>& files, std::int16_t iInFmt,
                    MultSetData& record) {
    MultSetData fresh;
    ProgressSink& progress = window.progress();
    progress.setRange(0, static_cast<double>(files.size()));
    QuietProgress quiet;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        // Detection runs per file, so a batch given as Unknown may mix formats; another code is
        // applied to all files alike.
        const std::int16_t code = iInFmt == static_cast<std::int16_t>(InFmt::Unknown) ? DetectSeqFileFormat(file) : iInFmt;
        SeqRecords set;
        if (!ReadSeqFile(file, code, set.sSeq, set.sSeqName, set.lNumSeq, set.lSeqLen, quiet)) {
            Inform("Failed to read the sequences. Please check file: " + file);
            progress.setValue(0);
            return false;
        }
        if (!AddSet(fresh, std::move(set), file)) {
            progress.setValue(0);
            return false;
        }
        progress.setValue(static_cast<double>(i));
    }
    progress.setValue(0);
    fresh.sFileName = BatchSourceText(files);
    return Finish(window, fresh, record);
}

}  // namespace korvi::seqio
