/*
 * Holds the built-in genetic codes as text tables and turns a chosen one into the codon-indexed
 * record that the other routines read. Loading goes through CheckedCode, which refuses a bad
 * number, and LoadCode, which reorders the table and replaces the caller's record. The buffer's
 * type string selects the code: SeqTypeToIDs reads it into numbers, SetSeqTypeStr writes it and
 * loads the code, and ApplySeqTypeGenCode runs one after the other. The stop-codon routines derive
 * their lists from a loaded record, by default the shared one that tGenCode keeps.
 */
#include "sequence/GenCode.h"

#include <algorithm>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/AAAlphabet.h"

namespace korvi::sequence {

namespace {

// One built-in code. The amino-acid string and the start mask follow the
// published layout: position p belongs to the codon whose bases, from the
// order U, C, A, G, are p div 16, (p div 4) mod 4 and p mod 4 (UUU, UUC, UUA,
// UUG, UCU, ..., GGG).
struct BuiltInCode {
    // Doubles as the sequence-type string in the buffer, so it must be unique in the table and
    // differ from "NonProtein", "AA" and "Binary".
    const char* shortName;
    const char* longName;
    // Not the position in kCodes: the seventh entry, for example, carries number 9.
    std::int32_t tableID;
    bool publishedTable;  // the amino-acid string is the published table tableID
    // This string and the mask must each have 64 characters, since LoadCode reads positions 0 to
    // 63 of both.
    const char* aminoAcids;
    const char* startMask;
};

// clang-format off
constexpr BuiltInCode kCodes[kNumGenCodes] = {
    {"Standard", "Standard", 1, true,
     "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
     "---M---------------M---------------M----------------------------"},
    {"VertMtDNA", "Vertebrate Mitochondrial", 2, true,
     "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG",
     "--------------------------------MMMM---------------M------------"},
    {"YeastMtDNA", "Yeast Mitochondrial", 3, true,
     "FFLLSSSSYY**CCWWTTTTPPPPHHQQRRRRIIMMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
     "-----------------------------------M----------------------------"},
    {"MoldMtDNA",
     "Mold, Protozoan, and Coelenterate Mitochondrial Code and the Mycoplasma/Spiroplasma Code", 4, true,
     "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
     "--MM---------------M------------MMMM---------------M------------"},
    {"InvMtDNA", "Invertebrate Mitochondrial", 5, true,
     "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSSSSVVVVAAAADDEEGGGG",
     "---M----------------------------MMMM---------------M------------"},
    {"CiliateNuc", "Ciliate, Dasycladacean and Hexamita Nuclear", 6, true,
     "FFLLSSSSYYQQCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
     "-----------------------------------M----------------------------"},
    {"EchMtDNA", "Echinoderm Mitochondrial", 9, true,
     "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNNKSSSSVVVVAAAADDEEGGGG",
     "-----------------------------------M----------------------------"},
    {"EupotidNuc", "Euplotid Nuclear", 10, true,
     "FFLLSSSSYY**CCCWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
     "-----------------------------------M----------------------------"},
    {"BacterialNuc", "Bacterial and Plant Plastid", 11, true,
     "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
     "---M---------------M------------MMMM---------------M------------"},
    {"AltYeastNuc", "Alternative Yeast Nuclear", 12, true,
     "FFLLSSSSYY**CC*WLLLSPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
     "-------------------M---------------M----------------------------"},
    {"AscMtDNA", "Ascidian Mitochondrial", 13, true,
     "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSSGGVVVVAAAADDEEGGGG",
     "-----------------------------------M----------------------------"},
    {"FlatWormMtDNA", "Flatworm Mitochondrial", 14, true,
     "FFLLSSSSYYY*CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNNKSSSSVVVVAAAADDEEGGGG",
     "-----------------------------------M----------------------------"},
    {"BleNuc", "Blepharisma Nuclear", 15, true,
     "FFLLSSSSYY*QCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
     "-----------------------------------M----------------------------"},
    {"ChlorophMT", "Chlorophycean Mitochondrial", 16, true,
     "FFLLSSSSYY*LCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
     "-----------------------------------M----------------------------"},
    {"TrematodeMT", "Trematode Mitochondrial", 21, true,
     "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNNKSSSSVVVVAAAADDEEGGGG",
     "-----------------------------------M---------------M------------"},
    {"ScenedesmusMT", "Scenedesmus obliquus mitochondrial", 22, true,
     "FFLLSS*SYY*LCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
     "-----------------------------------M----------------------------"},
    {"ThraustochytriumMT", "Thraustochytrium Mitochondrial", 23, true,
     "FF*LSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
     "--------------------------------M--M---------------M------------"},
    // The program's own reading of this code; the published table 24 is another code.
    {"PycnococcusProvasoliiMT", "Pycnococcus provasolii Mitochondrial", 24, false,
     "FF**SSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
     "-----------------------------------M----------------------------"},
};
// clang-format on

constexpr char kLayoutBases[] = "UCAG";

// Indexed by the class number that BuildAAIndexTable gives a letter, so the order must stay in
// step with it; "end" comes last, at 20, for the stop '*'.
const std::vector<std::string>& AA3Names() {
    static const std::vector<std::string> names =
        SplitAt("Ala,Arg,Asn,Asp,Cys,Gln,Glu,Gly,His,Ile,Leu,Lys,Met,Phe,Pro,Ser,Thr,Trp,Tyr,Val,end", ",");
    return names;
}

const BuiltInCode& CheckedCode(std::int16_t id, const char* source) {
    if (id < 1 || id > kNumGenCodes)
        Refuse(errnum::SubscriptOutOfRange, source,
               "There is no genetic code number " + std::to_string(id) + " (1 to 18).");
    return kCodes[id - 1];
}

// Fills the code-dependent fields of `code` from a built-in code. The record is
// built aside and assigned whole, so it is never seen half loaded.
void LoadCode(const BuiltInCode& from, GenCodeTable& code) {
    // SortedCodon needs no step below: its default initializer fills it with the codon texts. The
    // codon counters start at 0 in the same way.
    GenCodeTable loaded;
    // Eight is the largest number of M marks in a mask (MoldMtDNA), so filling the list does not
    // reallocate.
    loaded.StartCodon.reserve(8);
    const auto classOf = BuildAAIndexTable();
    for (int p = 0; p < 64; ++p) {
        const char b1 = kLayoutBases[p / 16], b2 = kLayoutBases[(p / 4) % 4], b3 = kLayoutBases[p % 4];
        // The published order is U, C, A, G but the program's index runs A, C, G, U, so the
        // position has to be converted: p = 35 gives A, U, G and index 0 + 12 + 2 = 14. The
        // letters come from kLayoutBases, so the index is never -1.
        const int x = CodonIndex(b1, b2, b3);
        const char aa = from.aminoAcids[p];
        const int aaClass = classOf[static_cast<unsigned char>(aa)];
        loaded.AAByCodon[x] = aa;
        loaded.AA3ByCodon[x] = AA3Names()[aaClass];
        ++loaded.NumCodonPerAA[aaClass];
        // Start codons keep the published order, not index order: the Standard mask yields UUG,
        // CUG, AUG from positions 3, 19 and 35.
        if (from.startMask[p] == 'M') loaded.StartCodon.push_back({b1, b2, b3});
    }
    loaded.lNumStartCodon = static_cast<std::int32_t>(loaded.StartCodon.size());
    loaded.lTransTableID = from.tableID;
    loaded.sGenCodeName = from.longName;
    code = std::move(loaded);
}

GenCodeTable StandardCode() {
    GenCodeTable code;
    LoadCode(kCodes[0], code);
    return code;
}

}  // namespace

const std::array<std::string, 64>& CodonTexts() {
    // Built on the first call and kept, because every new GenCodeTable copies it as a default. The
    // base-4 digits of x give the letters: 14 is 0, 3, 2, that is AUG, which CodonIndex turns back
    // into 14.
    static const std::array<std::string, 64> texts = [] {
        std::array<std::string, 64> made;
        const char* bases = "ACGU";
        for (int x = 0; x < 64; ++x) made[x] = {bases[x / 16], bases[(x / 4) % 4], bases[x % 4]};
        return made;
    }();
    return texts;
}

GenCodeTable& tGenCode() {
    // Initialised on the first call, so it is ready even for static objects of other source files,
    // whose construction order is not fixed. A load through the returned reference changes the
    // code for all later readers.
    static GenCodeTable current = StandardCode();
    return current;
}

void GetGenCode(std::int16_t GenCodID, GenCodeTable& code, std::string& shortName) {
    const BuiltInCode& from = CheckedCode(GenCodID, "GetGenCode");
    LoadCode(from, code);
    shortName = from.shortName;
}

void ChangeGenCodeForTRNA(std::int16_t InGenCodID, GenCodeTable& code) {
    // The message must come first, as CheckedCode does not return for a bad number.
    if (InGenCodID < 1 || InGenCodID > kNumGenCodes)
        host().message("Error in ChangeGenCodeForTRNA: InGenCodID = " + std::to_string(InGenCodID));
    LoadCode(CheckedCode(InGenCodID, "ChangeGenCodeForTRNA"), code);
}

std::string GenCodeShortName(std::int16_t GenCodID) {
    return (GenCodID < 1 || GenCodID > kNumGenCodes) ? "" : kCodes[GenCodID - 1].shortName;
}

std::int32_t PublishedTableID(const GenCodeTable& code) {
    // Table numbers are unique in kCodes, so the first match decides; a record that was never
    // loaded has number 0 and matches none.
    for (const BuiltInCode& builtIn : kCodes)
        if (builtIn.tableID == code.lTransTableID) return builtIn.publishedTable ? builtIn.tableID : 0;
    return 0;
}

void SetSeqTypeStr(GenCodeTable& code, std::int16_t SeqtypeID, std::int16_t GenCodID, SeqBuffer& buffer) {
    switch (SeqtypeID) {
        // Leaves `code` and bIsRNA as they were, so the previously loaded code stays in place.
        case 0: buffer.sSeqType = "NonProtein"; break;
        case 1:
            buffer.sSeqType = "AA";
            buffer.bIsRNA = false;
            break;
        case 2: GetGenCode(GenCodID, code, buffer.sSeqType); break;
        default:
            buffer.sSeqType = "Binary";
            buffer.bIsRNA = false;
    }
}

void ApplySeqTypeGenCode(GenCodeTable& code, SeqBuffer& buffer) {
    // The 0 matters: SeqTypeToIDs leaves the code number alone for a string it does not know, and
    // the test below recognises such a string by it.
    std::int16_t SeqtypeID = 0, GenCodID = 0;
    SeqTypeToIDs(buffer.sSeqType, SeqtypeID, GenCodID);
    // A type that names no code has no code to load: loading code 0 would only fail.
    if (SeqtypeID == 2 && GenCodID == 0) SeqtypeID = buffer.sSeqType == "Binary" ? 3 : 0;
    SetSeqTypeStr(code, SeqtypeID, GenCodID, buffer);
}

bool IsGenCodeSeqType(const std::string& sSeqType) {
    for (std::int16_t id = 1; id <= kNumGenCodes; ++id)
        if (GenCodeShortName(id) == sSeqType) return true;
    return false;
}

bool IsCodingSeqType(const std::string& sSeqType) { return sSeqType != "NonProtein" && sSeqType != "AA"; }

void RecodeTUForSeqType(std::vector<std::string>& sSeq, std::int32_t count, const std::string& oldType,
                        std::int16_t SeqtypeID) {
    char from = 0, to = 0;
    if (oldType == "AA" && SeqtypeID != 1) from = 'T', to = 'U';
    if (oldType != "AA" && SeqtypeID == 1) from = 'U', to = 'T';
    if (from == 0) return;
    // Just the first count sequences change; at() throws if count exceeds the vector, and by then
    // the earlier ones are already recoded.
    for (std::int32_t i = 0; i < count; ++i) std::replace(sSeq.at(i).begin(), sSeq.at(i).end(), from, to);
}

std::vector<std::array<char, 3>> GetStopCodons(const GenCodeTable& code) {
    std::vector<std::array<char, 3>> stops;
    // Walking x upwards gives the codon-index order that GetStopCodonIndices relies on.
    for (int x = 0; x < 64; ++x)
        if (code.AAByCodon[x] == '*')
            stops.push_back({code.SortedCodon[x][0], code.SortedCodon[x][1], code.SortedCodon[x][2]});
    return stops;
}

void GetStopCodonStrings(std::int32_t& lNumStop, std::vector<std::string>& sStopCodon, const GenCodeTable& code) {
    sStopCodon.clear();
    for (const auto& stop : GetStopCodons(code)) sStopCodon.emplace_back(stop.begin(), stop.end());
    lNumStop = static_cast<std::int32_t>(sStopCodon.size());
}

void GetStopCodonIndices(std::int32_t& lNumStop, std::vector<std::array<char, 3>>& bStopCodon,
                         std::vector<std::uint8_t>& bStopIndex, const GenCodeTable& code) {
    bStopCodon = GetStopCodons(code);
    bStopIndex.clear();
    // Same walk and same test as in GetStopCodons, so bStopIndex[i] and bStopCodon[i] describe the
    // same codon; change both together.
    for (int x = 0; x < 64; ++x)
        if (code.AAByCodon[x] == '*') bStopIndex.push_back(static_cast<std::uint8_t>(x));
    lNumStop = static_cast<std::int32_t>(bStopCodon.size());
}

void CountNucByCodonPos(std::string_view bSeq, numeric::Matrix& dCount, bool bAccumulate) {
    if (!bAccumulate)
        for (std::size_t r = 0; r < dCount.rows(); ++r)
            for (std::size_t c = 0; c < dCount.cols(); ++c) dCount(r, c) = 0;
    // Adding on the left avoids the unsigned wrap-around that size() - 3 would cause for sequences
    // shorter than 3. A length of 7 gives starts 0 and 3 and drops the seventh letter.
    for (std::size_t start = 0; start + 3 <= bSeq.size(); start += 3)
        for (std::size_t p = 0; p < 3; ++p) {
            // The position found in "ACGU" is the matrix column and agrees with BaseCode; any
            // other letter gives npos and is skipped.
            const std::size_t n = std::string_view("ACGU").find(bSeq[start + p]);
            if (n != std::string_view::npos) dCount(p, n) += 1;
        }
}

void SeqTypeToIDs(const std::string& sSeqType, std::int16_t& SeqtypeID, std::int16_t& GenCodID) {
    if (sSeqType == "NonProtein") {
        // GenCodID is not written here, so a caller that reads it afterwards must have set it
        // before the call.
        SeqtypeID = 0;
        return;
    }
    if (sSeqType == "AA") {
        SeqtypeID = 1;
        return;
    }
    // Set before the search, so a string that matches no short name also reports 2; the caller can
    // tell the cases apart by the code number it preset.
    SeqtypeID = 2;
    for (std::int16_t id = 1; id <= kNumGenCodes; ++id)
        if (GenCodeShortName(id) == sSeqType) GenCodID = id;
}

}  // namespace korvi::sequence
