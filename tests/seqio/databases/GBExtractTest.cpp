// Reading LOCUS records and extracting features, checked against Biopython
// and EMBOSS on a multi-record file written by Biopython (LF and CR LF), and
// the splicers' worked examples.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "GBOracle.h"
#include "foundation/Random.h"
#include "foundation/WorkerLease.h"
#include "seqio/databases/GBExtract.h"
#include "seqio/databases/GBLocus.h"
#include "seqio/databases/GBSplice.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/formats/cSeqFmt.h"
#include "support/RunErrorChecks.h"
#include "support/Leases.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

// Expected short species name for each organism of the fixture: the first two words joined by an
// underscore, with strain and type dropped. It is read with at(), so an organism missing here
// throws instead of matching an empty name.
const std::map<std::string, std::string> kSpecies = {
    {"Homo sapiens", "Homo_sapiens"},
    {"Escherichia coli str. K-12", "Escherichia_coli"},
    {"Influenza A virus (A/Puerto Rico/8/1934(H1N1))", "Influenza_A"},
    {"Arabidopsis thaliana", "Arabidopsis_thaliana"},
};

// Indexes a file and fails the running test if that does not work. EXPECT is used because ASSERT
// cannot stand in a function that returns a value. The length and the circular flag are required
// by the call and not used here.
GBIndex IndexOf(const std::string& file) {
    GBIndex index;
    std::int64_t length = 0;
    bool circular = false;
    EXPECT_TRUE(IndexGenBankFile(file, index, host().progress(), length, circular));
    return index;
}

// Shares one oracle fixture among all tests of the suite, which read it without changing it. It is
// made once, in SetUpTestSuite, and the static pointers hold it until the last test is done.
class GBOracleRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        temp_ = new test::TempFolder;
        fixture_ = new test::GBFixture(test::MakeGBFixture(temp_->path(), 29, 30));
    }
    static void TearDownTestSuite() {
        // The fixture goes first, since its files lie in the temporary folder.
        delete fixture_;
        delete temp_;
    }
    // Picks the expected features of one type in the order the fixture lists them, which is the
    // order the extraction must produce. The pointers lead into the fixture and hold as long as it
    // does.
    static std::vector<const test::GBFixture::Feature*> Features(const std::string& type, bool completeOnly) {
        std::vector<const test::GBFixture::Feature*> out;
        for (const auto& f : fixture_->features)
            if (f.type == type && (!completeOnly || f.complete)) out.push_back(&f);
        return out;
    }
    static test::TempFolder* temp_;
    static test::GBFixture* fixture_;
};
test::TempFolder* GBOracleRun::temp_ = nullptr;
test::GBFixture* GBOracleRun::fixture_ = nullptr;

TEST_F(GBOracleRun, RecordsReadAsBiopythonReadsThem) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    // The same records with LF and with CR LF line ends have to give identical results.
    for (const std::string& file : {fixture_->gbFile, fixture_->crlfFile}) {
        const GBIndex index = IndexOf(file);
        ASSERT_EQ(index.lNumLocus, static_cast<std::int64_t>(fixture_->records.size()));
        // Binary, because the index holds byte positions; translated line ends would shift them.
        std::ifstream in(file, std::ios::binary);
        for (std::int64_t i = 0; i < index.lNumLocus; ++i) {
            const auto& expected = fixture_->records[i];
            GBLocus locus;
            ASSERT_TRUE(Get1LocusSeqOnly(in, index.lLocusPos[i], LocusEnd(index, i), locus));
            EXPECT_EQ(locus.sLocusName, expected.name);
            EXPECT_EQ(locus.sSpecies, kSpecies.at(expected.organism));
            EXPECT_EQ(locus.bytSeq, expected.sequence);
            GBLocus withFeatures;
            // False is a valid answer for a record without a CDS, so the feature checks apply
            // where one was found.
            if (Get1Locus(in, index.lLocusPos[i], LocusEnd(index, i), kKeyCDS, withFeatures)) {
                EXPECT_EQ(withFeatures.bytSeq, expected.sequence);
                EXPECT_EQ(withFeatures.bytFeat.substr(0, 8), "FEATURES");
                // lKeyPos counts from the start of bytFeat, not from the start of the record or of
                // the file.
                EXPECT_EQ(withFeatures.bytFeat.substr(withFeatures.lKeyPos, kKeyCDS.size()), kKeyCDS);
            }
        }
    }
    EXPECT_TRUE(scripted.messages.empty());
}

TEST_F(GBOracleRun, SplicedFeaturesEqualBiopythonExtract) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    // Pairs the key the extraction searches for with the type name used by the oracle.
    const std::pair<std::string_view, std::string> keys[] = {
        {kKeyCDS, "CDS"}, {kKeymRNA, "mRNA"}, {kKeyrRNA, "rRNA"}, {kKeytRNA, "tRNA"}};
    for (const std::string& file : {fixture_->gbFile, fixture_->crlfFile}) {
        const GBIndex index = IndexOf(file);
        for (const auto& [key, type] : keys) {
            for (bool completeOnly : {false, true}) {
                SeqBuffer out;
                std::string messages;
                GBExtractOptions options;
                options.bCompleteOnly = completeOnly;
                ASSERT_EQ(ExtractFeatureSeqs(index, out, key, options, messages, host().progress()),
                          GBExtractEnd::Done);
                const auto expected = Features(type, completeOnly);
                // Fatal, because the loop below indexes both lists in step.
                ASSERT_EQ(out.lNumSeq, static_cast<std::int32_t>(expected.size())) << type;
                // Guards against an empty pass: with no expected feature of this type the loop
                // would check nothing.
                ASSERT_FALSE(expected.empty()) << type;
                for (std::size_t k = 0; k < expected.size(); ++k) {
                    EXPECT_EQ(out.sSeq[k], expected[k]->spliced) << type << " " << k;
                    // A feature without an id of its own is named after its record.
                    const std::string id = expected[k]->id.empty()
                                               ? fixture_->records[expected[k]->record].name
                                               : expected[k]->id;
                    // Compared as a prefix, since a running number may follow the record name.
                    EXPECT_EQ(out.sSeqName[k].substr(0, id.size()), id) << type << " " << k;
                }
                // The lengths of the features differ; lSeqLen is that of the first one.
                EXPECT_EQ(out.lSeqLen, static_cast<std::int32_t>(out.sSeq[0].size()));
            }
        }
    }
    EXPECT_TRUE(scripted.messages.empty());
}

TEST_F(GBOracleRun, FlanksEqualBiopythonPositions) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    const GBIndex index = IndexOf(fixture_->gbFile);
    GBExtractOptions options;
    // Must equal the width of the oracle's upstream50 and downstream50.
    options.NumNuc = 50;
    SeqBuffer up;
    SeqBuffer down;
    ExtractUpstreamOfCDS(index, up, kKeyCDS, options, host().progress());
    ExtractDownstreamOfCDS(index, down, kKeyCDS, options, host().progress());
    std::vector<std::string> expectedUp;
    std::vector<std::string> expectedDown;
    for (const auto* f : Features("CDS", false)) {
        // "-" marks a flank that the sequence cannot supply. The extraction leaves such a flank
        // out and adds no empty entry, so the expected list skips it too.
        if (f->upstream50 != "-") expectedUp.push_back(f->upstream50);
        if (f->downstream50 != "-") expectedDown.push_back(f->downstream50);
    }
    EXPECT_EQ(up.sSeq, expectedUp);
    EXPECT_EQ(down.sSeq, expectedDown);
}

// EMBOSS extractfeat splices the same CDSs (it writes T in its own case).
TEST_F(GBOracleRun, SplicedCDSEqualEMBOSSExtractfeat) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    // -join asks for the spliced CDS and not its separate exons. Error output is discarded, so a
    // failed run shows up as a wrong count below.
    std::istringstream fasta(test::RunCommand("extractfeat -sequence " + fixture_->gbFile +
                                              " -type CDS -join -outseq stdout -auto 2>/dev/null"));
    std::vector<std::string> emboss;
    for (std::string line; std::getline(fasta, line);) {
        // A header line opens a new sequence and the wrapped lines after it are joined to it; text
        // before the first header is ignored.
        if (!line.empty() && line[0] == '>') emboss.emplace_back();
        else if (!emboss.empty()) emboss.back() += line;
    }
    SeqBuffer out;
    std::string messages;
    ExtractFeatureSeqs(IndexOf(fixture_->gbFile), out, kKeyCDS, {}, messages, host().progress());
    ASSERT_EQ(emboss.size(), static_cast<std::size_t>(out.lNumSeq));
    for (std::size_t k = 0; k < emboss.size(); ++k) {
        std::string ours = out.sSeq[k];
        // Brings both sides to one spelling: our U becomes t and everything else goes to lower
        // case, on the EMBOSS side as well.
        for (char& c : ours) c = c == 'U' ? 't' : static_cast<char>(std::tolower(c));
        for (char& c : emboss[k]) c = static_cast<char>(std::tolower(c));
        EXPECT_EQ(ours, emboss[k]) << k;
    }
}

TEST_F(GBOracleRun, StopKeepsTheRecordsDoneSoFar) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    // Stops the run part-way, so the result must hold at least one record but not all of them,
    // starting with the first of the file.
    scripted.requestCancelAfter(4);
    SeqBuffer out;
    EXPECT_EQ(ExtractWholeSeqs(IndexOf(fixture_->gbFile), out, 0, host().progress()), GBExtractEnd::Cancelled);
    ASSERT_GE(out.lNumSeq, 1);
    EXPECT_LT(out.lNumSeq, static_cast<std::int32_t>(fixture_->records.size()));
    EXPECT_EQ(out.sSeqName[0], fixture_->records[0].name);
}

// ---- Worked examples on small records ---------------------------------------

std::string Record(const std::string& name, const std::string& organism, const std::vector<std::string>& features,
                   const std::string& seq, const std::string& lb = "\n") {
    // Builds a small GenBank record whose stated length is the true one; tests that need a wrong
    // length or a missing line patch the text afterwards.
    std::string r = "LOCUS       " + name + "  " + std::to_string(seq.size()) + " bp    DNA     linear" + lb +
                    "SOURCE      x" + lb + "  ORGANISM  " + organism + lb + "            Eukaryota." + lb +
                    "FEATURES             Location/Qualifiers" + lb;
    for (const std::string& f : features) r += f + lb;
    r += "ORIGIN" + lb;
    for (std::size_t k = 0; k < seq.size(); k += 60) {
        std::string line = std::to_string(k + 1);
        // The number of a line's first base is right-aligned in nine columns: the second line
        // starts at base 61, written as seven blanks and "61".
        line = std::string(9 - line.size(), ' ') + line;
        // Six groups of ten bases on a line, each with a blank before it; the last line may be
        // shorter.
        for (std::size_t g = k; g < std::min(seq.size(), k + 60); g += 10) line += " " + seq.substr(g, 10);
        r += line + lb;
    }
    return r + "//" + lb;
}

// Lays out a feature in fixed columns: five blanks, the key, then padding so that the location
// starts in column 22. "CDS" makes eight characters and gets 13 blanks. A key of more than 16
// letters would make the unsigned difference wrap round.
std::string Feature(const std::string& key, const std::string& location, const std::string& qualifiers = "") {
    std::string line = "     " + key;
    line += std::string(21 - line.size(), ' ') + location;
    if (!qualifiers.empty()) line += "\n                     " + qualifiers;
    return line;
}

// Makes the same text on every run, so expected pieces can be cut from it with substr. The index
// runs 0, 3, 2, 1, 0 for k = 0 to 4 and then repeats, giving "atgca" over and over; pieces whose
// starts differ by a multiple of five therefore read alike.
std::string Bases(std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s += "acgt"[(k * 7 + k / 5) % 4];
    return s;
}

TEST(GBLocusRecord, LengthsAndBrokenRecords) {
    {
        test::ScriptedHost scripted;
        test::UseHost use(scripted);
        scripted.answerMessage(MsgResult::OK);
        std::string rec = Record("L1", "Homo sapiens", {Feature("CDS", "1..9")}, Bases(990));
        // The record now states 1000 bases and holds 990. Reading still succeeds with the 990
        // found, and one message reports both numbers.
        rec.replace(rec.find("990 bp"), 6, "1000 bp");
        GBLocus locus;
        EXPECT_TRUE(ReadLocusRecord(rec, kKeyCDS, locus));
        EXPECT_EQ(locus.bytSeq.size(), 990u);
        ASSERT_EQ(scripted.messages.size(), 1u);
        EXPECT_NE(scripted.messages[0].text.find("Observed and recorded sequences not of equal length. (990 vs. 1000)"),
                  std::string::npos);
    }
    {
        // Longer than stated: the ORIGIN line is still found.
        test::ScriptedHost scripted;
        test::UseHost use(scripted);
        scripted.answerMessage(MsgResult::OK);
        std::string rec = Record("L2", "Homo sapiens", {Feature("CDS", "1..9")}, Bases(3000));
        // States 10 bases for a record of 3000, a far larger error in the other direction; all
        // 3000 must be kept.
        rec.replace(rec.find("3000 bp"), 7, "10 bp");
        GBLocus locus;
        EXPECT_TRUE(ReadLocusRecord(rec, kKeyCDS, locus));
        EXPECT_EQ(locus.bytSeq.size(), 3000u);
    }
    {
        test::ScriptedHost scripted;
        test::UseHost use(scripted);
        GBLocus locus;
        const std::string noTRNA = Record("L3", "Homo sapiens", {Feature("CDS", "1..9")}, Bases(30));
        // A record without the wanted key is an ordinary case: the reader returns false and shows
        // nothing.
        EXPECT_FALSE(ReadLocusRecord(noTRNA, kKeytRNA, locus));
        EXPECT_TRUE(scripted.messages.empty());
        // Two answers for the two broken records that follow, one message each.
        scripted.answerMessage(MsgResult::OK);
        scripted.answerMessage(MsgResult::OK);
        // Cuts the last three characters, which are the closing "//" and its line break.
        std::string noClosing = noTRNA.substr(0, noTRNA.size() - 3);
        EXPECT_FALSE(ReadLocusRecord(noClosing, kKeyCDS, locus));
        std::string noOrigin = noTRNA;
        // Swaps in a word of the same length, so every other position in the record stays where it
        // was.
        noOrigin.replace(noOrigin.find("ORIGIN"), 6, "ORIGIX");
        EXPECT_FALSE(ReadLocusRecord(noOrigin, kKeyCDS, locus));
        ASSERT_EQ(scripted.messages.size(), 2u);
        EXPECT_EQ(scripted.messages[0].text, "This LOCUS is incomplete, i.e., not ended with '//'");
        EXPECT_NE(scripted.messages[1].text.find("Get1Locus: Error reading L3"), std::string::npos);
    }
    {
        // Blank lines after "//", no line break after "//", gaps and ambiguity codes.
        test::ScriptedHost scripted;
        test::UseHost use(scripted);
        std::string rec = Record("L4", "Homo sapiens", {}, "acgt-.nryk");
        // The ten characters include one "-" and one ".", which are dropped, leaving eight
        // letters. Stating 8 keeps the length check quiet, and no answer is queued for it.
        rec.replace(rec.find("10 bp"), 5, "8 bp");
        GBLocus locus;
        EXPECT_TRUE(ReadLocusRecord(rec + "\n\n", {}, locus));
        EXPECT_EQ(locus.bytSeq, "acgtnryk");
        EXPECT_TRUE(ReadLocusRecord(rec.substr(0, rec.size() - 1), {}, locus));
        EXPECT_EQ(locus.bytSeq, "acgtnryk");
    }
}

TEST(GBLocusRecord, SequenceLinesOfAnyLayoutKeepEveryLetter) {
    // Lines of every width and gap, CR LF, stray digits and bytes past ASCII:
    // what is kept equals a plain byte-by-byte filter of the same text.
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    // The record states the 4 bases it was built with while the lines put in hold many more, so
    // one message about the length is due.
    scripted.answerMessage(MsgResult::OK);
    // A fixed seed, so each run reads the same lines.
    Random random(11);
    std::string lines;
    for (int line = 0; line < 400; ++line) {
        lines += std::to_string(line * 17 + 1);
        // A run count of 0 leaves a line with nothing but its number, which must add no letter.
        for (int run = static_cast<int>(random.between(0, 9)); run > 0; --run) {
            lines.append(static_cast<std::size_t>(random.between(1, 3)), ' ');
            for (int k = static_cast<int>(random.between(1, 23)); k > 0; --k)
                lines += "acgtNRYK-.0\xe9"[random.between(0, 11)];
        }
        lines += line % 3 ? "\n" : "\r\n";
    }
    // A filter simple enough to be right by inspection: whatever lies above '9' is kept, so
    // digits, blanks, line ends, "-" and "." fall out. Without the unsigned cast the byte e9 would
    // be negative where char is signed, and would be lost.
    std::string expected;
    for (char c : lines)
        if (static_cast<unsigned char>(c) > '9') expected += c;
    std::string rec = Record("L5", "Homo sapiens", {}, "acgt");
    // Replaces everything from ORIGIN to the end, so the closing "//" has to be added again.
    rec.replace(rec.find("ORIGIN"), std::string::npos, "ORIGIN\n" + lines + "//\n");
    GBLocus locus;
    EXPECT_TRUE(ReadLocusRecord(rec, {}, locus));
    EXPECT_EQ(locus.bytSeq, expected);
}

void WriteFile(const std::string& path, const std::string& text) { test::WriteWholeFile(path, text); }

TEST(GBDrivers, NamesPrefixesAndCompleteOnly) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    const std::string seq = Bases(1000);
    WriteFile(temp / "f.gb",
              Record("L1", "Homo sapiens",
                     {Feature("CDS", "<1..300", "/gene=\"p1\""), Feature("CDS", "join(100..200,300..>450)"),
                      Feature("CDS", "complement(join(100..200,300..450))", "/gene=\"g3\""),
                      Feature("CDS", "join(100..200,300..450)", "/gene=\"abcA\""),
                      Feature("CDS", "J00194.1:100..202", "/gene=\"remote\""), Feature("CDS", "5..20")},
                     seq));
    const GBIndex index = IndexOf(temp / "f.gb");
    SeqBuffer out;
    std::string messages;
    GBExtractOptions o;
    o.bCompleteOnly = true;
    o.bIncludeLocationID = true;
    // Three of the six features are taken: the two with < or > are partial, and J00194.1 points
    // into another record. The unnamed partial join gets number 1 and the unnamed 5..20 gets
    // number 2, so "L12" is the record name L1 followed by 2. C before the range marks the
    // complementary strand.
    ExtractFeatureSeqs(index, out, kKeyCDS, o, messages, host().progress());
    // The running number counts the features it names, taken or not.
    EXPECT_EQ(out.sSeqName, (std::vector<std::string>{"g3|C100_450", "abcA|100_450", "L12|5_20"}));
    o.bIncludeLocationID = false;
    // 1 puts the record name before the id and 2, further down, puts the species there; entry 1 is
    // abcA in both lists.
    o.IncludeLOCUS1SpName2 = 1;
    SeqBuffer prefixed;
    ExtractFeatureSeqs(index, prefixed, kKeyCDS, o, messages, host().progress());
    EXPECT_EQ(prefixed.sSeqName[1], "L1_abcA");
    o.IncludeLOCUS1SpName2 = 2;
    SeqBuffer species;
    ExtractFeatureSeqs(index, species, kKeyCDS, o, messages, host().progress());
    EXPECT_EQ(species.sSeqName[1], "Homo_sapiens_abcA");

    SeqBuffer whole;
    // For whole sequences 2 appends the species to the record name.
    ExtractWholeSeqs(index, whole, 2, host().progress());
    EXPECT_EQ(whole.sSeqName, std::vector<std::string>{"L1_Homo_sapiens"});
}

TEST(GBDrivers, ManyRecordsComeOutInFileOrderWithTheirMessages) {
    // More records than are read ahead at a time; every seventh states a
    // wrong length and one has no ORIGIN line.
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    std::string file;
    std::vector<std::string> names;
    std::vector<std::string> expectedMessages;
    for (int k = 0; k < 90; ++k) {
        const std::string name = "R" + std::to_string(k);
        const std::string bases = Bases(static_cast<std::size_t>(30 + k));
        std::string rec = Record(name, "Homo sapiens", {Feature("CDS", "2..9", "/gene=\"g" + std::to_string(k) + "\"")},
                                 bases);
        // 41 leaves 6 when divided by 7, so this record is not one of those with a wrong length.
        // It gives a message and no name.
        if (k == 41) {
            rec.replace(rec.find("ORIGIN"), 6, "ORIGIX");
            expectedMessages.push_back("Get1Locus: Error reading R41");
        } else if (k % 7 == 3) {
            // Inserts a 0 before " bp" in the LOCUS line: R3 holds 33 bases and now states 330.
            // Its feature is still extracted, so its name is expected along with the message.
            rec.replace(rec.find(" bp"), 0, "0");
            expectedMessages.push_back("LOCUS: " + name + ": Observed and recorded");
            names.push_back("g" + std::to_string(k));
        } else {
            names.push_back("g" + std::to_string(k));
        }
        file += rec;
    }
    WriteFile(temp / "many.gb", file);
    const GBIndex index = IndexOf(temp / "many.gb");
    // Read ahead by as many readers as the lease leaves beside the calling
    // thread, or by none.
    std::vector<test::LeaseWay> ways = test::LeaseWays();
    ways.push_back({"one thread", 1, std::nullopt, 1});
    for (const test::LeaseWay& way : ways) {
        SCOPED_TRACE(way.name);
        // Held for one pass of the loop, so each way ends before the next begins.
        const test::LeaseOf lease(way.threads, way.cores);
        scripted.messages.clear();
        // Each pass brings up all the messages again and needs a fresh set of answers.
        for (std::size_t k = 0; k < expectedMessages.size(); ++k) scripted.answerMessage(MsgResult::OK);
        // The peak is kept from run to run, so it has to be reset before each one.
        ResetThreadsAtWorkPeak();
        SeqBuffer out;
        std::string messages;
        EXPECT_EQ(ExtractFeatureSeqs(index, out, kKeyCDS, {}, messages, host().progress()), GBExtractEnd::Done);
        // The peak leaves out the calling thread; adding 1 gives the total that must stay within
        // the lease.
        EXPECT_LE(ThreadsAtWorkPeak() + 1, way.most);
        EXPECT_EQ(out.sSeqName, names);
        // The messages must come in file order too, although records may be read ahead by several
        // threads.
        ASSERT_EQ(scripted.messages.size(), expectedMessages.size());
        for (std::size_t k = 0; k < expectedMessages.size(); ++k)
            EXPECT_EQ(scripted.messages[k].text.rfind(expectedMessages[k], 0), 0u) << scripted.messages[k].text;
        // No record before R5 is dropped, so entry 5 is R5 with its 30 + 5 bases, and its CDS 2..9
        // is the eight letters from offset 1.
        EXPECT_EQ(out.sSeq[5], Bases(35).substr(1, 8));
    }
}

TEST(GBDrivers, RecordsWithoutOriginAskForOneBoxAndAreCounted) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    std::string file = Record("OK1", "Homo sapiens", {}, "acgt");
    for (const char* name : {"A", "B", "C", "D", "E"}) file += std::string("LOCUS       ") + name + "\n//\n";
    WriteFile(temp / "f.gb", file + Record("OK2", "Homo sapiens", {}, "ggcc"));
    // Two boxes for five bad records: one when the first of them is met, and one at the end with
    // the count.
    scripted.answerMessage(MsgResult::OK);
    scripted.answerMessage(MsgResult::OK);
    SeqBuffer out;
    EXPECT_EQ(ExtractWholeSeqs(IndexOf(temp / "f.gb"), out, 0, host().progress()), GBExtractEnd::Done);
    // The bad records are skipped and the reading goes on, so the good one after them is still
    // taken.
    EXPECT_EQ(out.sSeqName, (std::vector<std::string>{"OK1", "OK2"}));
    ASSERT_EQ(scripted.messages.size(), 2u);
    EXPECT_EQ(scripted.messages[0].text,
              "Get1LocusSeqOnly: Error reading A\r\n. The locus does not have an 'ORIGIN line, and is\r\ntherefore not a "
              "valid GenBank LOCUS. Will quit the reading now.");
    EXPECT_EQ(scripted.messages[1].text, "5 LOCUS records had no ORIGIN line; all of them were skipped.");
}

TEST(GBDrivers, IntergenicPiecesSortedAndMerged) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    // Written out of order and with 150..180 lying inside 101..200, so correct gaps need both
    // sorting and merging. The partial <500..900 does not split the last piece, which runs from
    // 401 to 1000.
    WriteFile(temp / "f.gb", Record("L1", "Homo sapiens",
                                    {Feature("CDS", "301..400"), Feature("CDS", "101..200"),
                                     Feature("CDS", "150..180"), Feature("CDS", "<500..900")},
                                    Bases(1000)));
    // The pieces hold 100, 100 and 600 bases. A least length of 50 keeps all three, while 101
    // drops the two that are one base short.
    for (const auto& [minLen, names] : std::vector<std::pair<int, std::vector<std::string>>>{
             {50, {"L1_1_100", "L1_201_300", "L1_401_1000"}}, {101, {"L1_401_1000"}}}) {
        SeqBuffer out;
        ExtractIntergenicSeqs(IndexOf(temp / "f.gb"), minLen, out, kKeyCDS, host().progress());
        EXPECT_EQ(out.sSeqName, names);
        EXPECT_EQ(out.sSeq.back(), Bases(1000).substr(400));
    }
}

TEST(GBDrivers, WholeSequencesKeepIUPACCodes) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    // The second record mixes cases and holds an x, which is not a nucleotide code: it comes out
    // as ?, T becomes U, and the ambiguity codes N, R and B stay.
    WriteFile(temp / "f.gb", Record("L1", "Homo sapiens", {}, "acgtnr") + Record("L2", "Mus musculus", {}, "ACGTxb"));
    SeqBuffer out;
    ExtractWholeSeqs(IndexOf(temp / "f.gb"), out, 0, host().progress());
    EXPECT_EQ(out.sSeq, (std::vector<std::string>{"ACGUNR", "ACGU?B"}));
    EXPECT_EQ(out.sSeqName, (std::vector<std::string>{"L1", "L2"}));
}

// A protein record (GenPept: its length in "aa") holding the 20 amino-acid
// letters twice.
const char* const kGenPept =
    "LOCUS       TESTP001                  40 aa            linear   BCT 01-JAN-2020\n"
    "DEFINITION  made-up protein holding each of the 20 amino-acid letters twice.\n"
    "SOURCE      made-up organism\n  ORGANISM  made-up organism\n            Bacteria.\n"
    "FEATURES             Location/Qualifiers\n     source          1..40\n"
    "ORIGIN      \n        1 acdefghikl mnpqrstvwy acdefghikl mnpqrstvwy\n//\n";

// A protein record is read as the protein it holds, by both roads that take
// whole sequences: the GenBank window's and the sequence-file reader's.
TEST(GBDrivers, ProteinRecordsKeepTheirLetters) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    WriteFile(temp / "p.gp", kGenPept);
    // T stays T: the change to U belongs to nucleotide records and would spoil a protein.
    const std::string twice = "ACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWY";
    SeqBuffer out;
    ExtractWholeSeqs(IndexOf(temp / "p.gp"), out, 0, host().progress());
    EXPECT_EQ(out.sSeq, (std::vector<std::string>{twice}));
    EXPECT_EQ(out.sSeqName, (std::vector<std::string>{"TESTP001"}));
    std::vector<std::string> seqs, names;
    std::int32_t count = 0, length = 0;
    // The second road goes through the general reader of sequence files, told that the format is
    // GenBank.
    ASSERT_TRUE(ReadSeqFile(temp / "p.gp", static_cast<std::int16_t>(InFmt::GenBank), seqs, names, count, length,
                            host().progress()));
    EXPECT_EQ(seqs.front(), twice);
    EXPECT_TRUE(scripted.messages.empty());
}

// One set of sequences holds one kind: a file that mixes protein and
// nucleotide records is refused, naming the first record of the other kind.
TEST(GBDrivers, AFileOfProteinsAndNucleotidesIsRefusedNamingTheRecord) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    // The nucleotide record stands first and sets the kind, so the protein record is the one the
    // refusal names.
    WriteFile(temp / "mixed.gb", Record("N1", "Homo sapiens", {}, "acgt") + kGenPept);
    SeqBuffer out;
    const CaughtError e = test::Raised([&] { ExtractWholeSeqs(IndexOf(temp / "mixed.gb"), out, 0, host().progress()); });
    EXPECT_TRUE(e.refusal);
    EXPECT_EQ(e.description,
              "The LOCUS TESTP001 holds a protein (its length in \"aa\"), but the records before it hold nucleotides. "
              "One set of sequences holds one kind; please put the two kinds in files of their own.");
    // The context tells the user which file to split.
    EXPECT_EQ(e.context, "File: " + (temp / "mixed.gb"));
}

// Protein records written and read back by Biopython, every letter of the
// protein alphabet and the stop "*" among them.
TEST(GBDrivers, ProteinRecordsReadAsBiopythonReadsThem) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    const std::string file = temp / "proteins.gp";
    std::vector<std::string> names, seqs;
    // The oracle writes the file as well as returning what Biopython read from it, so it has to
    // run before the file is indexed. Fields 1 and 2 of a row are the name and the sequence.
    for (const test::Row& row : test::RunGBOracle("genpept " + file + " 7 12")) {
        ASSERT_EQ(row.size(), 3u);
        names.push_back(row[1]);
        seqs.push_back(row[2]);
    }
    // Shows that the oracle delivered all the records asked for; with none, the comparison would
    // prove little.
    ASSERT_EQ(names.size(), 12u);
    SeqBuffer out;
    ExtractWholeSeqs(IndexOf(file), out, 0, host().progress());
    EXPECT_EQ(out.sSeqName, names);
    EXPECT_EQ(out.sSeq, seqs);
    EXPECT_TRUE(scripted.messages.empty());
}

// Parses a location into a feature and gives it an id, which the splicers use in names and
// messages. A location that cannot be parsed fails the test with its text.
GBFeature Parsed(const std::string& text, const std::string& id = "g1") {
    GBFeature f;
    EXPECT_TRUE(ParseLocationText(text, f)) << text;
    f.sID = id;
    return f;
}

TEST(GBSplicers, WorkedExamples) {
    std::string msg;
    SeqBuffer out;
    // Base 3 belongs to both exons, so acg and gta give "acggta" with the g twice. The overlap is
    // reported but not removed.
    SpliceFeature(Parsed("join(1..3,3..5)"), "acgtacgt", out, false, msg);
    EXPECT_EQ(out.sSeq.back(), "acggta");
    EXPECT_EQ(msg, "Gene g1: overlapping exons. Programmed frameshifting?\r\n");
    msg.clear();
    // Bases 1..3 are aac and 6..8 are tgc. Joined they read aactgc, and the reverse complement in
    // RNA letters is GCAGUU.
    SpliceFeature(Parsed("complement(join(1..3,6..8))"), "aactttgcaa", out, true, msg);
    EXPECT_EQ(out.sSeq.back(), "GCAGUU");
    EXPECT_EQ(out.sSeqName.back(), "g1|C1_8");
    // The second exon lies before the first on the plus strand, which is read as a feature running
    // over the origin.
    SpliceFeature(Parsed("join(6..8,1..3)"), "aactttgcaa", out, false, msg);
    EXPECT_NE(msg.find("crosses the origin"), std::string::npos);
    msg.clear();
    // The first location ends at 12 in a sequence of 8 bases. The second has an end too large for
    // 32 bits, which must be seen as outside and not wrap to a small number. Neither may add a
    // sequence.
    for (const char* beyond : {"join(1..5,8..12)", "complement(<1..>99999999999)"}) {
        msg.clear();
        const std::int32_t before = out.lNumSeq;
        SpliceFeature(Parsed(beyond), "acgtacgt", out, false, msg);
        EXPECT_NE(msg.find("outside the sequence"), std::string::npos) << beyond;
        EXPECT_EQ(out.lNumSeq, before);
    }

    const std::string seq = Bases(60);
    SeqBuffer introns;
    // The gaps between the exons are 0, 1 and 2 bases. Only the last counts as an intron: bases 11
    // and 12, named after its first base.
    for (const char* loc : {"join(1..10,11..20)", "join(1..10,12..20)", "join(1..10,13..20)"})
        SpliceIntrons(Parsed(loc), seq, introns, true, msg);
    EXPECT_EQ(introns.sSeq, std::vector<std::string>{seq.substr(10, 2)});
    EXPECT_EQ(introns.sSeqName, std::vector<std::string>{"g1|11"});

    SeqBuffer exons;
    // The outer exons are open at one end, so asking for complete ones leaves 20..30, which is 11
    // bases from offset 19.
    SpliceCDSExons(Parsed("join(<1..10,20..30,40..>50)"), seq, exons, true, false, msg);
    EXPECT_EQ(exons.sSeq, std::vector<std::string>{seq.substr(19, 11)});
    // A single exon that is partial adds nothing, so the count stays at 1.
    SpliceCDSExons(Parsed("<1..10"), seq, exons, true, false, msg);
    EXPECT_EQ(exons.lNumSeq, 1);

    SeqBuffer first, middle, last, single;
    // On the complementary strand the order turns round: the first exon is 40..50 with 11 bases
    // and the last is 1..10 with 10.
    SpliceExonsByPosition(Parsed("complement(join(1..10,20..30,40..50))"), seq, first, middle, last, single, false,
                          msg);
    EXPECT_EQ(first.sSeq[0].size(), 11u);
    EXPECT_EQ(last.sSeq[0].size(), 10u);
    EXPECT_EQ(middle.sSeq[0].size(), 11u);
    // Two exons make a first and a last but no middle one, so `middle` keeps its single entry from
    // the call before.
    SpliceExonsByPosition(Parsed("join(1..10,40..50)"), seq, first, middle, last, single, false, msg);
    // This splicer returns upper-case RNA letters even on the plus strand, so the expected piece
    // is converted in the same way.
    EXPECT_EQ(first.sSeq[1], [&] {
        std::string s = seq.substr(0, 10);
        for (char& c : s) c = c == 't' ? 'U' : static_cast<char>(std::toupper(c));
        return s;
    }());
    EXPECT_EQ(middle.lNumSeq, 1);
    // A feature with one exon is neither first nor last and goes to a list of its own.
    SpliceExonsByPosition(Parsed("5..9"), seq, first, middle, last, single, false, msg);
    EXPECT_EQ(single.lNumSeq, 1);
}

TEST(GBSplicers, FlanksAtTheSequenceEnds) {
    const std::string seq = Bases(200);
    const std::int64_t L = 200;
    // `end` is the 1-based position of the coding end that the flank adjoins; an empty `expected`
    // means that no sequence may be added.
    struct Case {
        bool upstream, minus;
        std::int64_t end;
        std::string expected;
    };
    // Reverse complement of lower-case DNA in upper-case RNA letters, written apart from the
    // splicers so that it can check them.
    const auto rc = [](std::string s) {
        std::string out;
        for (auto c = s.rbegin(); c != s.rend(); ++c) out += *c == 'a' ? 'U' : *c == 'c' ? 'G' : *c == 'g' ? 'C' : 'A';
        return out;
    };
    // With a width of 50, an upstream flank has to be complete: end 51 has bases 1 to 50 before
    // it, while end 50 has 49 and gives nothing. A downstream flank may be short: end 197 of 200
    // still gives the last three bases, and only a flank of no bases is left out. On the minus
    // strand both sides are mirrored.
    const Case cases[] = {
        {true, false, 51, seq.substr(0, 50)}, {true, false, 50, ""},
        {true, true, L - 50, rc(seq.substr(150))}, {true, true, L - 49, ""},
        {false, false, L - 3, seq.substr(197)}, {false, false, L, ""},
        {false, true, 10, rc(seq.substr(0, 9))}, {false, true, 50, rc(seq.substr(0, 49))}, {false, true, 1, ""},
    };
    for (const Case& c : cases) {
        SeqBuffer out;
        const GBFeatureEnd end{"g", c.minus, c.end};
        if (c.upstream) SpliceUpstream(end, seq, out, 50, false);
        else SpliceDownstream(end, seq, out, 50, false);
        EXPECT_EQ(out.lNumSeq, c.expected.empty() ? 0 : 1) << c.end;
        // The guard keeps entry 0 from being read when nothing was added.
        if (out.lNumSeq) { EXPECT_EQ(out.sSeq[0], c.expected) << c.end; }
    }
}

TEST(GBSplicers, JunctionWindows) {
    const std::string seq = Bases(500);
    SeqBuffer five, three;
    // Five exon bases and twelve intron bases make 17. The 5' window takes 196..200 and 201..212,
    // from offset 195; the 3' window takes 289..300 and 301..305, from offset 288. The names carry
    // these offsets counted from 0.
    SpliceExonIntronJunctions(Parsed("join(100..200,301..400)"), seq, five, three, 5, 12, true);
    EXPECT_EQ(three.sSeq, std::vector<std::string>{seq.substr(288, 17)});
    EXPECT_EQ(three.sSeqName, std::vector<std::string>{"g1|288"});
    EXPECT_EQ(five.sSeq, std::vector<std::string>{seq.substr(195, 17)});
    EXPECT_EQ(five.sSeqName, std::vector<std::string>{"g1|195"});
    SeqBuffer fiveC, threeC;
    // The same intron read from the other strand: its 5' end is now the high one, so the two
    // windows change places and get a C in their names.
    SpliceExonIntronJunctions(Parsed("complement(join(100..200,301..400))"), seq, fiveC, threeC, 5, 12, true);
    EXPECT_EQ(fiveC.sSeqName, std::vector<std::string>{"g1|C288"});
    EXPECT_EQ(threeC.sSeqName, std::vector<std::string>{"g1|C195"});
    // The intron must hold the intron-side width: 11 bases are too few for 12.
    SeqBuffer none5, none3;
    SpliceExonIntronJunctions(Parsed("join(100..200,212..300)"), seq, none5, none3, 5, 12, true);
    EXPECT_EQ(none5.lNumSeq + none3.lNumSeq, 0);
    // One base more makes the intron 201..212, exactly 12 bases, and both windows appear.
    SpliceExonIntronJunctions(Parsed("join(100..200,213..300)"), seq, none5, none3, 5, 12, true);
    EXPECT_EQ(none5.lNumSeq + none3.lNumSeq, 2);
    // Windows that would reach outside the sequence are left out.
    SeqBuffer edge5, edge3;
    SpliceExonIntronJunctions(Parsed("join(1..200,300..500)"), seq, edge5, edge3, 5, 12, true);
    EXPECT_EQ(edge5.lNumSeq + edge3.lNumSeq, 2);
    // The intron 11..19 has 9 bases, fewer than the 12 asked for, so nothing is added and the
    // total stays at 2.
    SpliceExonIntronJunctions(Parsed("join(1..10,20..30)"), seq, edge5, edge3, 5, 12, true);
    EXPECT_EQ(edge5.lNumSeq + edge3.lNumSeq, 2);

    SeqBuffer ee;
    // Six bases from each side of the joint: 195..200 from the first exon and 301..306 from the
    // second, with the intron left out. The name gives the offset where the left part starts.
    SpliceExonExonJunctions(Parsed("join(100..200,301..400)"), seq, ee, 6, 6, true);
    EXPECT_EQ(ee.sSeq, std::vector<std::string>{seq.substr(194, 6) + seq.substr(300, 6)});
    EXPECT_EQ(ee.sSeqName, std::vector<std::string>{"g1|194"});
    SeqBuffer eeC;
    // On the complementary strand the 5-base exon 31..35 comes first. It can supply the 3 bases
    // asked of the left side, and 1..20 supplies the other 8.
    SpliceExonExonJunctions(Parsed("complement(join(1..20,31..35))"), seq, eeC, 3, 8, false);
    ASSERT_EQ(eeC.lNumSeq, 1);
    EXPECT_EQ(eeC.sSeq[0].size(), 11u);
    // With the widths exchanged, the 5-base exon would have to give 8, so no junction is added and
    // the count stays at 1.
    SpliceExonExonJunctions(Parsed("complement(join(1..20,31..35))"), seq, eeC, 8, 3, false);
    EXPECT_EQ(eeC.lNumSeq, 1);
}

}  // namespace
