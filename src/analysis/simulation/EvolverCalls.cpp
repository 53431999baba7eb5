#include "analysis/simulation/EvolverCalls.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "foundation/AsciiCase.h"
#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "tree/build/KORVIDLL.h"
#include "tree/model/TreeText.h"

namespace korvi::analysis::simulation {

namespace {

using tree::BlankSeparatedParts;

// Ten thousand sets of long sequences take minutes; far beyond that evolver
// is taken as hung.
constexpr std::chrono::hours kEvolverTimeLimit{6};

// The rate file an empirical amino-acid model reads, in the run's folder.
constexpr const char* kRateFile = "aarates.dat";

// The control files of the three kinds of run, as evolver is given them.
constexpr const char* kBaseCtlFile = "MCbase.dat";
constexpr const char* kCodonCtlFile = "MCcodon.dat";
constexpr const char* kAACtlFile = "MCaa.dat";

const char* const kAALetters = "ARNDCQEGHILKMFPSTWYV";

// Window index of a base letter in evolver's T, C, A, G order.
constexpr int kTCAGIndex[4] = {3, 1, 0, 2};

std::string Line(const std::string& text) { return text + "\n"; }

std::string N(double value) { return PlainNumberText(value); }

std::string TreeUpToLastSemicolon(const std::string& tree, bool keepSemicolon) {
    const std::size_t last = tree.rfind(';');
    if (last == std::string::npos) return tree;
    return tree.substr(0, keepSemicolon ? last + 1 : last);
}

// ---- the adaptation to the evolver installed here ---------------------------

// Lines of a control text (LF-separated; the last may lack its LF).
std::vector<std::string> CtlLines(const std::string& ctl) {
    std::vector<std::string> lines = SplitAt(ctl, "\n");
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const auto& line : lines) size += line.size() + 1;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

std::string CtlLine(const std::vector<std::string>& lines, std::size_t index) {
    if (index >= lines.size()) RaiseError(errnum::InvalidCall, "evolver control text", "The control text is cut short.");
    return lines[index];
}

// A number of the control text (line `index`, counted from 0): one finite
// number, or error 62 naming the control file and the line.
double CtlNumber(std::string_view field, const char* ctlFile, std::size_t index) {
    return RequireOutputNumber(field, ctlFile, static_cast<long>(index) + 1);
}

// A size of the control text: a whole number that an int holds.
std::int32_t CtlSize(std::string_view field, const char* ctlFile, std::size_t index) {
    const double value = CtlNumber(field, ctlFile, index);
    if (value != std::floor(value) || value < 0 || value > INT32_MAX)
        RaiseError(errnum::InputPastEnd, "KORVI",
                   "The control text holds " + tree::QuotedValue(field) + " where a count must stand.",
                   std::string("File: ") + ctlFile + ", line " + std::to_string(index + 1));
    return static_cast<std::int32_t>(value);
}

// This evolver refuses frequencies that do not sum to 1 within its own
// tolerance, which values of 4 or 5 decimals miss: the lines from `first`
// on are written again, scaled to sum 1, with 8 decimals.
void RescaleFreqLines(std::vector<std::string>& lines, std::size_t first, std::size_t count, const char* ctlFile) {
    std::vector<std::vector<double>> rows;
    double sum = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        rows.emplace_back();
        for (const auto& field : BlankSeparatedParts(CtlLine(lines, i))) {
            rows.back().push_back(CtlNumber(field, ctlFile, i));
            sum += rows.back().back();
        }
    }
    if (sum <= 0) RaiseError(errnum::InvalidCall, "evolver control text", "No state has a frequency.");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string text;
        for (const double f : rows[r]) text += (text.empty() ? "" : " ") + tree::FormatFixed(f / sum, 8);
        lines[first + r] = text;
    }
}

// This evolver numbers TN93 6 and GTR 7, wants two kappas for TN93 and five
// rates for GTR, and a tree that ends in ";". JC69 and K80 get equal base
// frequencies and JC69 and F81 no transition bias, which the models mean.
std::string AdaptBaseCtl(const std::string& ctl) {
    std::vector<std::string> lines = CtlLines(ctl);
    lines.at(4) = CtlLine(lines, 4) + ";";
    const auto model = static_cast<BaseModel>(CtlSize(CtlLine(lines, 5), kBaseCtlFile, 5));
    const double kappa = CtlNumber(CtlLine(lines, 6), kBaseCtlFile, 6);
    switch (model) {
        case BaseModel::JC69:
        case BaseModel::F81: lines[6] = "1"; break;
        case BaseModel::TN93:
            lines[5] = "6";
            lines[6] = N(kappa) + " " + N(kappa);
            break;
        case BaseModel::GTR: {
            // Rates of TC, TA, TG, CA, CG relative to AG: transitions kappa
            // times the transversions.
            lines[5] = "7";
            const std::string tv = kappa > 0 ? N(1 / kappa) : "1";
            lines[6] = "1 " + tv + " " + tv + " " + tv + " " + tv;
            break;
        }
        default: break;
    }
    if (model == BaseModel::JC69 || model == BaseModel::K80) lines.at(8) = "0.25 0.25 0.25 0.25";
    RescaleFreqLines(lines, 8, 1, kBaseCtlFile);
    return JoinLines(lines);
}

// The stop codons of the code, which this evolver refuses to give a
// frequency, lose theirs; the sense codons share it. The genetic-code line
// ends the file.
std::string AdaptCodonCtl(const std::string& ctl, const sequence::GenCodeTable& code) {
    const int number = EvolverCodeNumber(code);
    std::vector<std::string> lines = CtlLines(ctl);
    if (lines.size() < 25) RaiseError(errnum::InvalidCall, "evolver control text", "The control text is cut short.");
    std::vector<double> freq;
    for (std::size_t i = 9; i < 25; ++i)
        for (const auto& field : BlankSeparatedParts(lines[i])) freq.push_back(CtlNumber(field, kCodonCtlFile, i));
    if (freq.size() != 64) RaiseError(errnum::InvalidCall, "evolver control text", "The codon frequencies are not 64.");
    for (std::size_t k = 0; k < 64; ++k)
        if (code.AAByCodon[16 * kTCAGIndex[k / 16] + 4 * kTCAGIndex[k / 4 % 4] + kTCAGIndex[k % 4]] == '*')
            freq[k] = 0;
    double sum = 0;
    for (const double f : freq) sum += f;
    if (sum <= 0) RaiseError(errnum::InvalidCall, "evolver control text", "No sense codon has a frequency.");
    for (std::size_t row = 0; row < 16; ++row) {
        std::string text;
        for (std::size_t k = 0; k < 4; ++k) text += FormatNumFixed(freq[row * 4 + k] / sum, 11, 8);
        lines[9 + row] = text;
    }
    lines.resize(25);
    lines.push_back(std::to_string(number));
    return JoinLines(lines);
}

std::string AdaptAACtl(const std::string& ctl) {
    std::vector<std::string> lines = CtlLines(ctl);
    lines.at(8) = TrimBlanks(CtlLine(lines, 8)) + " " + kRateFile;
    RescaleFreqLines(lines, 10, 2, kAACtlFile);
    return JoinLines(lines);
}

// The numbers of line 3: sequences, sites (codons) and sets.
void CtlSizes(const std::string& ctl, const char* ctlFile, std::int32_t& nSeq, std::int32_t& nSite,
              std::int32_t& nSet) {
    const std::vector<std::string> parts = BlankSeparatedParts(CtlLine(CtlLines(ctl), 2));
    if (parts.size() < 3) RaiseError(errnum::InvalidCall, "evolver control text", "Line 3 needs three numbers.");
    nSeq = CtlSize(parts[0], ctlFile, 2);
    nSite = CtlSize(parts[1], ctlFile, 2);
    nSet = CtlSize(parts[2], ctlFile, 2);
}

std::string Tail(const std::string& text) {
    const std::string said = TrimWhiteSpace(text);
    return said.substr(said.size() - std::min<std::size_t>(said.size(), 2000));
}

// One evolver run in a private folder on the adapted control file.
std::int16_t RunEvolver(const char* option, const char* ctlName, const std::string& ctl, std::int32_t lettersPerSite,
                        const std::string* matrix, bool asRNA, std::vector<std::string>& sSeqs,
                        std::string& sError) {
    if (access(EvolverProgramPath().c_str(), X_OK) != 0) {
        sError = "The simulation program " + EvolverProgramPath() +
                 " was not found. Please install the Debian package paml.";
        return 0;
    }
    std::int32_t nSeq = 0, nSite = 0, nSet = 0;
    CtlSizes(ctl, ctlName, nSeq, nSite, nSet);
    tree::PrivateFolder folder;
    WriteTextFile(folder / ctlName, ctl);
    if (matrix) WriteTextFile(folder / kRateFile, *matrix);
    DOSOutput dos;
    std::string err, printed;
    const ConsoleCommand command{{EvolverProgramPath(), option, ctlName}, folder.path(), kEvolverTimeLimit};
    if (!dos.ExecuteCommand(command, err, true, printed)) {
        sError = "The simulation program " + EvolverProgramPath() + " failed: " + err + ".";
        return 0;
    }
    // evolver ends with status 0 after many of its errors: only a complete
    // mc.paml counts as a simulation.
    std::string why;
    if (!FileExists(folder / "mc.paml")) {
        why = "it wrote no simulated sequences";
    } else if (ReadMcPamlFile(folder / "mc.paml", nSeq, nSite * lettersPerSite, nSet, sSeqs, why, asRNA)) {
        return 1;
    }
    sError = "The simulation program " + EvolverProgramPath() + " failed: " + why + ".";
    const std::string said = Tail(printed);
    if (!said.empty()) sError += "\n\n" + said;
    return 0;
}

void ShowFailure(const std::string& sError) { host().message(TrimWhiteSpace(sError), MsgButtons::OK, MsgIcon::None, ""); }

// The runs of the three kinds; with `asRNA` T comes back as U, as the buffer
// writes nucleotides.
std::int16_t EvolveBaseSets(const std::string& sCtl, bool asRNA, std::vector<std::string>& sSeqs,
                            std::string& sError) {
    return RunEvolver("5", kBaseCtlFile, AdaptBaseCtl(sCtl), 1, nullptr, asRNA, sSeqs, sError);
}

std::int16_t EvolveCodonSets(const std::string& sCtl, const sequence::GenCodeTable& code, bool asRNA,
                             std::vector<std::string>& sSeqs, std::string& sError) {
    return RunEvolver("6", kCodonCtlFile, AdaptCodonCtl(sCtl, code), 3, nullptr, asRNA, sSeqs, sError);
}

std::int16_t EvolveAASets(const std::string& sCtl, const std::string& sMatrix, std::vector<std::string>& sSeqs,
                          std::string& sError) {
    return RunEvolver("7", kAACtlFile, AdaptAACtl(sCtl), 1, &sMatrix, false, sSeqs, sError);
}

// A run's sequences as one text, a line each.
std::int16_t AsLines(std::int16_t ran, const std::vector<std::string>& seqs, std::string& sOut) {
    if (ran) sOut = JoinLines(seqs);
    return ran;
}

std::string AAFreqLine(const StateFreq& freq, int from) {
    std::string line;
    for (int i = from; i < from + 10; ++i) line += FormatNumFixed(freq[i], 7, 4);
    return line;
}

}  // namespace

std::int64_t EvolverSeed(std::int64_t scale) {
    return static_cast<std::int64_t>(std::floor(Random::global().uniform() * static_cast<double>(scale)));
}

std::string BaseControlText(std::int32_t lNumSeq, std::int32_t lNumSite, std::int32_t lNumRep, double dblTreeLen,
                            const std::string& sTree, BaseModel bModel, double dblKappa, double dblAlpha,
                            std::int32_t lNumCat, const StateFreq& dblFreq, std::int64_t seed) {
    std::string text = Line("0") + Line(std::to_string(seed));
    text += Line(std::to_string(lNumSeq) + " " + std::to_string(lNumSite) + " " + std::to_string(lNumRep));
    text += Line(N(dblTreeLen)) + Line(TreeUpToLastSemicolon(sTree, false));
    text += Line(std::to_string(static_cast<int>(bModel))) + Line(N(dblKappa));
    text += Line(N(dblAlpha) + " " + std::to_string(lNumCat));
    std::string freq;
    for (const int i : kTCAGIndex) freq += (freq.empty() ? "" : " ") + tree::FormatFixed(dblFreq[i], 5);
    return text + Line(freq) + Line(" T    C    A    G");
}

std::string CodonControlText(std::int32_t lNumSeq, std::int32_t lNumCodon, std::int32_t lNumRep, double dblTreeLen,
                             const std::string& sTree, double dblOmega, double dblKappa, const StateFreq& dblFreq,
                             std::int64_t seed) {
    std::string text = Line("0") + Line(std::to_string(seed));
    text += Line(std::to_string(lNumSeq) + " " + std::to_string(lNumCodon) + " " + std::to_string(lNumRep));
    text += Line("") + Line(N(dblTreeLen)) + Line(sTree) + Line("") + Line(N(dblOmega)) + Line(N(dblKappa));
    for (const int first : kTCAGIndex)
        for (const int second : kTCAGIndex) {
            std::string row;
            for (const int third : kTCAGIndex) row += FormatNumFixed(dblFreq[16 * first + 4 * second + third], 11, 8);
            text += Line(row);
        }
    return text;
}

std::string AAControlText(std::int32_t lNumSeq, std::int32_t lNumSite, std::int32_t lNumSet, double dblTreeLen,
                          const std::string& sTree, AAModel lModel, double dblAlpha, std::int32_t lNumCat,
                          const StateFreq& dblFreq, std::int64_t seed) {
    std::string text = Line("0") + Line(std::to_string(seed));
    text += Line(std::to_string(lNumSeq) + " " + std::to_string(lNumSite) + " " + std::to_string(lNumSet));
    text += Line("") + Line(N(dblTreeLen)) + Line(TreeUpToLastSemicolon(sTree, true)) + Line("");
    text += Line(FormatNumFixed(dblAlpha, 4, 2) + " " + std::to_string(lNumCat));
    text += Line(std::to_string(static_cast<int>(lModel))) + Line("");
    text += Line(AAFreqLine(dblFreq, 0)) + Line(AAFreqLine(dblFreq, 10));
    return text + Line(" A R N D C Q E G H I") + " L K M F P S T W Y V";
}

std::string AAMatrixText(AAMatrix lMatrix) {
    static const char* const kFiles[] = {"dayhoff.dat", "wag.dat", "jones.dat", "mtmam.dat"};
    const int code = static_cast<int>(lMatrix);
    const std::string path =
        std::string("/usr/lib/paml/data/dat/") + kFiles[code >= 0 && code <= 2 ? code : 3];
    if (!FileExists(path))
        RaiseError(errnum::FileNotFound, "AAMatrixText",
                   "The amino-acid matrix " + path + " was not found. Please install the Debian package paml.");
    std::string text = GetFileTextOrRaise(path);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

int EvolverCodeNumber(const sequence::GenCodeTable& code) {
    // evolver's codes by the published translation-table number: the
    // bacterial code translates as the standard one.
    static const std::map<std::int32_t, int> numbers{{1, 0}, {2, 1}, {3, 2},  {4, 3},  {5, 4},  {6, 5},
                                                     {9, 6}, {10, 7}, {11, 0}, {12, 8}, {13, 9}, {15, 10}};
    const auto found = numbers.find(sequence::PublishedTableID(code));
    if (found == numbers.end())
        Refuse(errnum::InvalidCall, "EvolverCodeNumber",
               "Codons cannot be simulated under the " + code.sGenCodeName + " code (Trans_Table=" +
                   std::to_string(code.lTransTableID) +
                   "): evolver, which simulates them, knows the codes of the tables 1 to 6, 9 to 13 and 15 only. "
                   "Please choose one of those.");
    return found->second;
}

const std::string& EvolverProgramPath() {
    static const std::string path = "/usr/lib/paml/bin/evolver";
    return path;
}

namespace {

// A size of a data set as a message shows it: a long one cut short.
std::string ShownSize(const std::string& size) { return size.size() <= 12 ? size : tree::QuotedValue(size); }

// evolver writes every state as a letter, whatever the kind of data, in
// blocks between blanks.
enum ByteClass : unsigned char { kLetterByte, kBlankByte, kOtherByte };
constexpr std::array<ByteClass, 256> kByteClass = [] {
    std::array<ByteClass, 256> classes{};
    classes.fill(kOtherByte);
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] = classes[c + ('a' - 'A')] = kLetterByte;
    classes[' '] = classes['\t'] = kBlankByte;
    return classes;
}();

constexpr std::uint64_t kEachByte = 0x0101010101010101ULL, kHighBits = 0x8080808080808080ULL;

// Whether all eight bytes are ASCII letters (A to Z, a to z).
bool AllLetters(std::uint64_t bytes) {
    if (bytes & kHighBits) return false;
    // With the high bits clear no sum below carries into the next byte: its
    // high bit tells whether the byte, folded to lower case, is at least "a",
    // or past "z".
    const std::uint64_t lower = bytes | (kEachByte * 0x20);
    const std::uint64_t fromA = lower + kEachByte * (0x80 - 'a');
    const std::uint64_t pastZ = lower + kEachByte * (0x7F - 'z');
    return (fromA & ~pastZ & kHighBits) == kHighBits;
}

// Eight letters with each T made U.
std::uint64_t TsAsUs(std::uint64_t letters) {
    const std::uint64_t diff = letters ^ (kEachByte * 'T');
    // High bit of each byte: whether that byte of diff is not zero.
    const std::uint64_t notT = (((diff & ~kHighBits) + ~kHighBits) | diff) & kHighBits;
    return letters + ((~notT & kHighBits) >> 7);
}

// Copies the letters of a sequence line's blocks into `seq`, as many as it
// holds, T as U with `tToU`, and counts them all; the first byte that is
// neither a letter nor a blank goes to `odd`.
std::size_t CopyLetters(std::string_view blocks, std::string& seq, bool tToU, std::optional<char>& odd) {
    const char t = tToU ? 'U' : 'T';
    char* const out = seq.data();
    const std::size_t room = seq.size();
    std::size_t letters = 0, at = 0;
    while (at < blocks.size() && kByteClass[static_cast<unsigned char>(blocks[at])] == kBlankByte) ++at;
    // evolver's blocks of ten letters and a blank go eight and two bytes at a time.
    constexpr std::size_t kBlock = 10;
    while (at + kBlock < blocks.size() && blocks[at + kBlock] == ' ' && letters + kBlock <= room) {
        std::uint64_t head, tail = kEachByte * 'A';
        std::memcpy(&head, blocks.data() + at, 8);
        std::memcpy(&tail, blocks.data() + at + 8, 2);
        if (!AllLetters(head) || !AllLetters(tail)) break;
        if (tToU) {
            head = TsAsUs(head);
            tail = TsAsUs(tail);
        }
        std::memcpy(out + letters, &head, 8);
        std::memcpy(out + letters + 8, &tail, 2);
        letters += kBlock;
        at += kBlock + 1;
    }
    // Whatever else: a last short block, or another layout.
    for (const char c : blocks.substr(at)) {
        const ByteClass kind = kByteClass[static_cast<unsigned char>(c)];
        if (kind == kBlankByte) continue;
        if (kind == kOtherByte && !odd) odd = c;
        if (letters < room) out[letters] = c == 'T' ? t : c;
        ++letters;
    }
    return letters;
}

// A character as a message shows it: in quotes, or by its code when it
// cannot be printed.
std::string ShownCharacter(char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code >= 0x7F) return "the byte with code " + std::to_string(code);
    return "\"" + std::string(1, c) + "\"";
}

}  // namespace

namespace {

// The line that opens each data set of mc.paml: its sequences and its sites.
constexpr OutputRow kMcPamlSizeRow{"evolver", "the size line of a data set", 2};

// Reads mc.paml a line at a time (see ReadMcPaml), each letter copied once,
// into a string of the sequence's size: the file (tens of megabytes for many
// sets) is never held whole.
class McPamlReader {
public:
    McPamlReader(std::int32_t lNumSeq, std::int32_t lNumSite, std::int32_t lNumSet, bool bTToU)
        : lNumSeq_(lNumSeq), lNumSite_(lNumSite), lNumSet_(lNumSet), bTToU_(bTToU), seqInSet_(lNumSeq) {
        seqs_.reserve(static_cast<std::size_t>(std::max(lNumSeq, 0)) * static_cast<std::size_t>(std::max(lNumSet, 0)));
    }

    // False, with the reason, when the line does not fit.
    bool line(std::string_view line, std::string& why);
    // False, with the reason, when sets are missing; sSeqs otherwise.
    bool finish(std::vector<std::string>& sSeqs, std::string& why);

private:
    bool sizeLine(std::string_view line, std::string& why);
    std::string where() const { return " (line " + std::to_string(lineNo_) + " of mc.paml)"; }

    const std::int32_t lNumSeq_, lNumSite_, lNumSet_;
    const bool bTToU_;
    std::int32_t sets_ = 0, seqInSet_;
    std::size_t lineNo_ = 0;
    std::vector<std::string> seqs_;
};

bool McPamlReader::sizeLine(std::string_view line, std::string& why) {
    const std::vector<std::string> parts = BlankSeparatedParts(std::string(line));
    // Sizes are counts: digits only, however many (a size beyond a double is a wrong size, said below).
    const auto isCount = [](const std::string& part) {
        return std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    if (!HoldsOutputFields(kMcPamlSizeRow, parts.size()) || !isCount(parts[0]) || !isCount(parts[1])) {
        why = "a data set does not begin with its size" + where();
        return false;
    }
    if (tree::ReadFiniteNumber(parts[0]) != lNumSeq_ || tree::ReadFiniteNumber(parts[1]) != lNumSite_) {
        why = "a data set has the size " + ShownSize(parts[0]) + " x " + ShownSize(parts[1]) + " instead of " +
              std::to_string(lNumSeq_) + " x " + std::to_string(lNumSite_) + where();
        return false;
    }
    if (++sets_ > lNumSet_) {
        why = "it holds more than " + std::to_string(lNumSet_) + " data sets";
        return false;
    }
    seqInSet_ = 0;
    return true;
}

bool McPamlReader::line(std::string_view line, std::string& why) {
    ++lineNo_;
    while (!line.empty() && IsAsciiSpace(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsAsciiSpace(line.back())) line.remove_suffix(1);
    if (line.empty()) return true;
    if (seqInSet_ == lNumSeq_) return sizeLine(line, why);
    const std::string name = "S" + std::to_string(seqInSet_ + 1);
    if (line.substr(0, name.size()) != name || line.size() == name.size() ||
        !IsAsciiSpace(line[name.size()])) {
        why = "sequence " + name + " of data set " + std::to_string(sets_) + " is missing" + where();
        return false;
    }
    std::string& seq = seqs_.emplace_back(static_cast<std::size_t>(std::max(lNumSite_, 0)), '\0');
    std::optional<char> odd;
    const std::size_t letters = CopyLetters(line.substr(name.size()), seq, bTToU_, odd);
    if (odd) {
        why = "sequence " + name + " of data set " + std::to_string(sets_) + " holds " + ShownCharacter(*odd) +
              ", which is not a letter" + where();
        return false;
    }
    if (static_cast<std::int32_t>(letters) != lNumSite_) {
        why = "sequence " + name + " of data set " + std::to_string(sets_) + " has " + std::to_string(letters) +
              " letters instead of " + std::to_string(lNumSite_) + where();
        return false;
    }
    ++seqInSet_;
    return true;
}

bool McPamlReader::finish(std::vector<std::string>& sSeqs, std::string& why) {
    if (sets_ != lNumSet_ || seqInSet_ != lNumSeq_) {
        why = "it is cut short after " + std::to_string(sets_) + " of " + std::to_string(lNumSet_) + " data sets";
        return false;
    }
    sSeqs = std::move(seqs_);
    return true;
}

}  // namespace

bool ReadMcPaml(std::string_view text, std::int32_t lNumSeq, std::int32_t lNumSite, std::int32_t lNumSet,
                std::vector<std::string>& sSeqs, std::string& why, bool bTToU) {
    McPamlReader reader(lNumSeq, lNumSite, lNumSet, bTToU);
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        if (!reader.line(text.substr(pos, end - pos), why)) return false;
        pos = end + 1;
    }
    return reader.finish(sSeqs, why);
}

bool ReadMcPamlFile(const std::string& path, std::int32_t lNumSeq, std::int32_t lNumSite, std::int32_t lNumSet,
                    std::vector<std::string>& sSeqs, std::string& why, bool bTToU, std::size_t blockBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) RaiseFileErrorAt("ReadMcPamlFile", path, errno);
    McPamlReader reader(lNumSeq, lNumSite, lNumSet, bTToU);
    // Large blocks, read straight into one buffer; the lines are read where
    // they lie, and only a line that a block cuts is put together.
    const std::unique_ptr<char[]> block(new char[blockBytes]);
    std::string cut;
    while (in) {
        in.read(block.get(), static_cast<std::streamsize>(blockBytes));
        std::string_view rest(block.get(), static_cast<std::size_t>(in.gcount()));
        for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
            std::string_view line = rest.substr(0, end);
            if (!cut.empty()) line = cut.append(line);
            if (!reader.line(line, why)) return false;
            cut.clear();
        }
        cut.append(rest);
    }
    if (in.bad()) RaiseFileErrorAt("ReadMcPamlFile", path, errno);
    if (!cut.empty() && !reader.line(cut, why)) return false;
    return reader.finish(sSeqs, why);
}

std::int16_t ESimulateBaseSets(const std::string& sCtl, std::string& sOut, std::string& sError) {
    std::vector<std::string> seqs;
    return AsLines(EvolveBaseSets(sCtl, false, seqs, sError), seqs, sOut);
}

std::int16_t ESimulateCodonSets(const std::string& sCtl, const sequence::GenCodeTable& code, std::string& sOut,
                                std::string& sError) {
    std::vector<std::string> seqs;
    return AsLines(EvolveCodonSets(sCtl, code, false, seqs, sError), seqs, sOut);
}

std::int16_t ESimulateAASets(const std::string& sCtl, const std::string& sMatrix, std::string& sOut,
                             std::string& sError) {
    std::vector<std::string> seqs;
    return AsLines(EvolveAASets(sCtl, sMatrix, seqs, sError), seqs, sOut);
}

bool SimulateBaseSets(std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                      double dblTreeLen, const std::string& sTree, BaseModel bModel, double dblKappa,
                      double dblAlpha, std::int32_t lNumCat, const StateFreq& dblFreq) {
    const std::string ctl = BaseControlText(lNumSeq, lSeqLen, 1, dblTreeLen, sTree, bModel, dblKappa, dblAlpha,
                                            lNumCat, dblFreq, EvolverSeed(1000000));
    std::vector<std::string> seqs;
    std::string error;
    if (!EvolveBaseSets(ctl, true, seqs, error)) {
        ShowFailure(error);
        return false;
    }
    sSeq = std::move(seqs);
    return true;
}

bool SimulateCodonSets(std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                       double dblTreeLen, const std::string& sTree, double dblOmega, double dblKappa,
                       double /*dblAlpha*/, std::int32_t /*lNumCat*/, const StateFreq& dblFreq,
                       const sequence::GenCodeTable& code) {
    const std::string ctl =
        CodonControlText(lNumSeq, lSeqLen / 3, 1, dblTreeLen, sTree, dblOmega, dblKappa, dblFreq, EvolverSeed(1000));
    std::vector<std::string> seqs;
    std::string error;
    if (!EvolveCodonSets(ctl, code, true, seqs, error)) {
        ShowFailure(error);
        return false;
    }
    sSeq = std::move(seqs);
    return true;
}

bool SimulateAASets(std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, double dblTreeLen,
                    AAModel bModel, const std::string& sTree, double dblAlpha, std::int32_t lNumCat,
                    const StateFreq& dblFreq, AAMatrix lMatrix) {
    const std::string ctl = AAControlText(lNumSeq, lSeqLen, 1, dblTreeLen, sTree, bModel, dblAlpha, lNumCat, dblFreq,
                                          EvolverSeed(1000000));
    std::vector<std::string> seqs;
    std::string error;
    if (!EvolveAASets(ctl, AAMatrixText(lMatrix), seqs, error)) {
        ShowFailure(error);
        return false;
    }
    sSeq = std::move(seqs);
    return true;
}

bool SimulateAASetsMulti(seqio::MultSetData& tMultSet, std::int32_t lNumSeq, std::int32_t lSeqLen,
                         std::int32_t lNumSet, double dblTreeLen, AAModel bModel, const std::string& sTree,
                         double dblAlpha, std::int32_t lNumCat, const StateFreq& dblFreq, AAMatrix lMatrix) {
    const std::string ctl = AAControlText(lNumSeq, lSeqLen, lNumSet, dblTreeLen, sTree, bModel, dblAlpha, lNumCat,
                                          dblFreq, EvolverSeed(1000000));
    std::vector<std::string> seqs;
    std::string error;
    if (!EvolveAASets(ctl, AAMatrixText(lMatrix), seqs, error)) {
        ShowFailure(error);
        return false;
    }
    seqio::ClearDataSets(tMultSet);
    tMultSet.sFileName = "simulated data";
    tMultSet.vSeqSet.resize(static_cast<std::size_t>(lNumSet));
    const auto seq = [&seqs, lNumSeq](std::int32_t set) {
        return std::make_move_iterator(seqs.begin() + static_cast<std::ptrdiff_t>(set) * lNumSeq);
    };
    for (std::int32_t s = 0; s < lNumSet; ++s) tMultSet.vSeqSet[s].emplace(seq(s), seq(s + 1));
    tMultSet.lNumSeqPerSet = lNumSeq;
    tMultSet.lSetSeqLen.assign(static_cast<std::size_t>(lNumSet), lSeqLen);
    tMultSet.lNumSet = lNumSet;
    tMultSet.bAligned = true;
    tMultSet.bIsNuc = false;
    tMultSet.Nuc0AA1Cod2 = 1;
    return true;
}

}  // namespace korvi::analysis::simulation
