// The reference codon files: record layout, listing, reading, editing and
// compiling, and the shipped files against the sources they are compiled
// from. With KORVI_WRITE_REFERENCE_DATA=1 the shipped-files test writes them
// into data/ instead (how they were made).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "analysis/codonusage/CodSeqUtil.h"
#include "analysis/codonusage/CutRecord.h"
#include "foundation/StrUtil.h"
#include "sequence/GenCode.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::analysis::codonusage {
namespace {

namespace fs = std::filesystem;

// Builds small reference files in a temporary folder, reads them back as raw bytes and as records,
// edits them from text tables, and compiles them from EMBOSS and tRNA sources. A record fills 613
// bytes, and records start 908 bytes apart, so the offsets in the byte checks follow from those
// two numbers. The helpers at the top supply records and tables with predictable counts. The last
// test recompiles the shipped files from their sources and compares the bytes, so a change to
// layout, record order or parsing shows up there.
const std::string kEmbossFolder = "/usr/share/EMBOSS/data/CODONS/";

// Makes a full record whose contents follow from the codon index. The long name is left unset when
// none is given, which the listing must answer with the short name. Counts run from -5 for codon 0
// to 62995 for codon 63, so a negative value and values wider than 16 signed bits both pass
// through the file.
CutRecord Named(const std::string& shortName, const std::string& longName = {}) {
    CutRecord r;
    r.shortName = PadFixed(shortName, 20, true);
    if (!longName.empty()) r.longName = PadFixed(longName, 80, true);
    for (std::size_t i = 0; i < 64; ++i) {
        r.codons[i] = sequence::CodonTexts()[i];
        r.letters[i] = sequence::tGenCode().AAByCodon[i];
        r.counts[i] = static_cast<std::int32_t>(i) * 1000 - 5;
    }
    return r;
}

// A user table in the EMBOSS layout (codon, letter, three unused columns,
// count), every codon once.
std::string UserTable(const std::string& extraFirstLine = {}, char fourth = 'T') {
    // The extra line goes ahead of the codon rows, which lets a caller put a heading where the
    // first codon is expected.
    std::string text = extraFirstLine;
    for (std::size_t i = 0; i < 64; ++i) {
        std::string c = sequence::CodonTexts()[i];
        // The codon texts are spelled with U; this respells them, with T unless the caller asks
        // otherwise. Codon 3 thus goes out as AAT, with count 3 + 7 = 10.
        std::replace(c.begin(), c.end(), 'U', fourth);
        text += c + "\t" + sequence::tGenCode().AAByCodon[i] + "  0.1 1.0 " + std::to_string(i + 7) + "\n";
    }
    return text;
}

TEST(CutRecordFile, LayoutListingAndReading) {
    test::TempFolder dir;
    const std::string file = dir / "three.Bin";
    WriteCutFile(file, {Named("Eone", "Species one"), Named("Etwo"), Named("Ethree", "Species three")});
    // Two full strides and one bare record: 2 * 908 + 613 = 2429. The last record has no padding
    // after it.
    EXPECT_EQ(fs::file_size(file), 2429u);
    const std::string bytes = test::ReadWholeFile(file);
    // The second record starts at byte 908. Within a record the short name is at 0, the long name
    // at 20, the codons at 100, the letters at 292 and the counts at 357.
    EXPECT_EQ(bytes.substr(908, 20), PadFixed("Etwo", 20, true));
    // An unset long name is stored as zero bytes, not blanks. A short name, by contrast, is padded
    // to its full width.
    EXPECT_EQ(bytes.substr(908 + 20, 80), std::string(80, '\0'));
    EXPECT_EQ(bytes.substr(908 + 292, 4), "KNKN");
    // Skips the four bytes of count 0 to reach count 1, which Named set to 1 * 1000 - 5 = 995, or
    // 0x03E3.
    EXPECT_EQ(bytes.substr(908 + 357 + 4, 4), std::string("\xE3\x03\0\0", 4));  // 995 little-endian
    // The gap between the first record's end at 613 and the second's start at 908 must be zeros,
    // so that the same records give the same bytes.
    EXPECT_EQ(bytes.substr(613, 295), std::string(295, '\0'));

    std::vector<std::string> names;
    long count = 0;
    GetSpName(names, count, file, true);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(names[0], PadFixed("Species one", 80, true));
    EXPECT_EQ(names[1], PadFixed("Etwo", 20, true));  // no long name: the short one
    // The same vector and count are passed again without clearing, so the second listing must
    // replace the first one.
    GetSpName(names, count, file, false);
    EXPECT_EQ(names[2], PadFixed("Ethree", 20, true));

    std::array<std::string, 64> codons;
    std::array<std::int32_t, 64> counts{};
    std::array<char, 65> letters{};
    // Record numbers start at 1, so 3 is the last record here and 4 is refused below.
    ReadCutRecord(3, file, codons, counts, letters);
    EXPECT_EQ(codons[63], "UUU");
    EXPECT_EQ(counts[0], -5);
    // The letters array has 65 places for 64 codons; the last one holds a terminating zero.
    EXPECT_EQ(letters[64], 0);
    EXPECT_REFUSAL(ReadCutRecord(4, file), 9);
}

TEST(CutRecordFile, MissingAndDamagedFilesAreRefusedNotCreated) {
    test::TempFolder dir;
    std::vector<std::string> names;
    long count = 0;
    EXPECT_TRUE_ERROR(GetSpName(names, count, dir / "none.Bin", true), 53);
    // A failed listing must not leave an empty file behind, which a later read would find in place
    // of a missing one.
    EXPECT_FALSE(fs::exists(dir / "none.Bin"));
    // One whole stride and then 600 of the 613 bytes of a second record, so the file ends 13 bytes
    // too early.
    test::WriteWholeFile(dir / "short.Bin", std::string(908 + 600, '\0'));
    const CaughtError e = test::Raised([&] { ReadCutFile(dir / "short.Bin"); });
    EXPECT_EQ(e.number, 62);
    // The message has to name the damaged file, since the number alone does not tell the user
    // which one it was.
    EXPECT_NE(e.description.find("short.Bin"), std::string::npos);
    // A folder given in place of a file must raise an error too; the number is left open here.
    EXPECT_TRUE_ERROR(ReadCutFile(dir.path()));
}

TEST(CutRecordFile, AddAndChangeFromUserTables) {
    test::TempFolder dir;
    const std::string file = dir / "ref.Bin";
    WriteCutFile(file, {Named("Eone", "Species one"), Named("Etwo")});
    // Kept to prove below that adding a record leaves the existing bytes as they were.
    const std::string before = test::ReadWholeFile(file);
    test::WriteWholeFile(dir / "Mine.cut", UserTable());
    std::string name;
    // The numbers 1, 2 and 5 are the fields of a table row that hold the codon, the letter and the
    // count. The last argument brings back the record's name, taken from the file name without its
    // extension.
    ASSERT_TRUE(AddCutRecord(dir / "Mine.cut", file, 1, 2, 5, name));
    EXPECT_EQ(name, "Mine");
    const std::vector<CutRecord> added = ReadCutFile(file);
    ASSERT_EQ(added.size(), 3u);
    const std::string grown = test::ReadWholeFile(file);
    EXPECT_EQ(grown.substr(0, before.size()), before);
    // The old file ended with a bare record of 613 bytes, so adding must first fill the gap up to
    // the 908-byte stride. Without it the new record would start 295 bytes too early for a reader.
    EXPECT_EQ(grown.substr(before.size(), 295), std::string(295, '\0'));
    // The codon keeps the table's own spelling with T and is not turned into U.
    EXPECT_EQ(added[2].codons[3], "AAT");
    EXPECT_EQ(added[2].counts[3], 10);
    EXPECT_EQ(added[2].longName, std::string(80, '\0'));

    // Replacing clears the long name: the list shows the table's name.
    ASSERT_TRUE(ChangeCutRecord(dir / "Mine.cut", file, 1, 2, 5, 1, name));
    std::vector<std::string> names;
    long count = 0;
    GetSpName(names, count, file, true);
    EXPECT_EQ(names[0], PadFixed("Mine", 20, true));

    // Bad tables change nothing.
    const std::string kept = test::ReadWholeFile(file);
    // Four ways to spoil a table: a heading in front of the rows; a cut after 200 characters,
    // which leaves 11 whole rows and part of another; a first codon spelled with U among rows
    // spelled with T, which also loses AAA; and a word where a count belongs. The last replacement
    // hits one row, because the leading blank keeps 17 and 27 from matching.
    const std::map<std::string, std::string> bad{
        {"heading.cut", UserTable("#Codon AA Fraction Frequency Number\n")},
        {"short.cut", UserTable().substr(0, 200)},
        {"mixed.cut", UserTable().replace(0, 3, "AAU")},
        {"word.cut", ReplaceAll(UserTable(), " 7\n", " seven\n")}};
    for (const auto& [table, text] : bad) {
        test::WriteWholeFile(dir / table, text);
        // The same bad table is reported in two ways: changing returns false, while adding raises
        // a refusal. Callers must handle both.
        EXPECT_FALSE(ChangeCutRecord(dir / table, file, 1, 2, 5, 1, name)) << table;
        const auto path = dir / table;
        EXPECT_REFUSAL(AddCutRecord(path, file, 1, 2, 5, name), 13);
        // Compared after both attempts, so neither may have written part of a record before
        // finding the fault.
        EXPECT_EQ(test::ReadWholeFile(file), kept) << table;
    }
    EXPECT_FALSE(ChangeCutRecord(dir / "absent.cut", file, 1, 2, 5, 1, name));
    // The table is good this time, but the file holds three records, so there is no record 9 to
    // replace.
    EXPECT_FALSE(ChangeCutRecord(dir / "Mine.cut", file, 1, 2, 5, 9, name));
}

TEST(TRNATables, StopsNamesAndGenera) {
    test::TempFolder dir;
    std::string sense;
    // Builds the table from the current genetic code, leaving out its stop codons, since tRNA
    // tables list sense codons. The counts cycle through 0, 1 and 2.
    for (std::size_t i = 0; i < 64; ++i) {
        const char aa = sequence::tGenCode().AAByCodon[i];
        if (aa == '*') continue;
        sense += sequence::CodonTexts()[i] + " " + sequence::tGenCode().AA3ByCodon[i] + " " + std::to_string(i % 3) +
                 "\n";
    }
    std::string file = dir / "my mycoplasma genitalium strain (G37).txt";
    test::WriteWholeFile(file, sense);
    CutRecord r;
    // Here the fields are codon, amino acid name and gene count, at 1, 2 and 3. The path argument
    // is both input and output, as the next check shows.
    ASSERT_TRUE(ReadTRNACutFile(file, 1, 2, 3, r, true, "strain", true));
    // What comes back is a name and no longer a path: folder, extension, the given word and the
    // part in parentheses are gone, and blanks have become underscores.
    EXPECT_EQ(file, "my_mycoplasma_genitalium__");
    // The short name field is 20 wide, so the longer name is cut to its first 20 characters.
    EXPECT_EQ(r.shortName, "my_mycoplasma_genita");
    // UGA read as Trp here; UAA and UAG first, with no genes.
    EXPECT_EQ(std::string(r.letters.data(), 2), "**");
    EXPECT_EQ(r.counts[0] + r.counts[1], 0);
    // The codon's place is searched for because this reader puts the stop codons first and does
    // not keep the order of the rows.
    const auto uga = std::find(r.codons.begin(), r.codons.end(), "UGA") - r.codons.begin();
    EXPECT_EQ(r.letters[static_cast<std::size_t>(uga)], 'W');

    // A stop codon listed in the table keeps its count at its codon. The
    // reader turns the path it is given into the table's short name, so each
    // read gets a fresh copy of the path (the next write must not land in the
    // current folder under that name).
    const std::string plain = dir / "Escherichia coli.txt";
    const auto readPlain = [&] {
        std::string path = plain;
        return ReadTRNACutFile(path, 1, 2, 3, r, false, "", false);
    };
    // The stop codon is the last row of the text, yet its count must turn up among the first three
    // places of the record.
    test::WriteWholeFile(plain, sense + "UAA End 7\n");
    ASSERT_TRUE(readPlain());
    EXPECT_EQ(std::string(r.letters.data(), 3), "***");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r.counts[i], r.codons[i] == "UAA" ? 7 : 0) << r.codons[i];
    // Not the sense codons: refused.
    test::WriteWholeFile(plain, sense.substr(0, sense.size() - 12));
    // With three-letter names a row takes 10 characters, so cutting 12 removes the last row and
    // also the count of the row before it.
    EXPECT_REFUSAL(readPlain(), 13);
    // The rows stay complete in number and form, but Aln is not a known amino acid name, so the
    // table as a whole is refused.
    test::WriteWholeFile(plain, ReplaceAll(sense, "Ala", "Aln"));
    EXPECT_REFUSAL(readPlain(), 13);
}

TEST(EmbossCompile, IndexMustMatchTheTables) {
    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder dir;
    const std::string table = "#Codon AA Fraction Frequency Number\n" + UserTable();
    // The two tables have different numbers of lines before their first codon, so the compiler has
    // to find the rows by content and not at a fixed line. The same heading is refused when a user
    // table is added to a file.
    test::WriteWholeFile(dir / "Eaa.cut", "#Species: a\n\n" + table);
    test::WriteWholeFile(dir / "Ebb.cut", "#Species: b\n" + table);
    // In an index row the table's name comes first and the species name starts after 17
    // characters. Blank lines and lines that start with # do not count as tables.
    test::WriteWholeFile(dir / "Cut.index", "#head\n\nEaa.cut          Species aa\nEbb.cut          Species bb\n\n#x\n");
    const std::string out = dir / "out.Bin";
    test::WriteWholeFile(out, std::string(908 * 4 + 613, 'x'));  // an older, longer file
    // The paths are passed with Ebb first, yet the records must come out with Eaa first and each
    // long name must stay with its own table.
    ASSERT_TRUE(EmbossCutFile2BIN({dir / "Ebb.cut", dir / "Eaa.cut"}, 1, 2, 5, out));
    const std::vector<CutRecord> records = ReadCutFile(out);
    // The old content had room for five records, so a file overwritten without being cut short
    // would yield more than two here.
    ASSERT_EQ(records.size(), 2u);  // nothing left of the old file
    EXPECT_EQ(records[0].longName, PadFixed("Species aa", 80, true));
    EXPECT_EQ(records[1].shortName, PadFixed("Ebb", 20, true));
    EXPECT_EQ(records[1].counts[63], 70);

    // Now the index names one table while two are passed, so the species names can no longer be
    // matched to the tables.
    test::WriteWholeFile(dir / "Cut.index", "Eaa.cut          Species aa\n#x\n");
    ui.answerMessage(MsgResult::OK);
    const std::string written = test::ReadWholeFile(out);
    EXPECT_FALSE(EmbossCutFile2BIN({dir / "Eaa.cut", dir / "Ebb.cut"}, 1, 2, 5, out));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.substr(0, 27), "Number of .cut files in the");
    // The mismatch must be found before the output is opened for writing, or the earlier good file
    // would be lost.
    EXPECT_EQ(test::ReadWholeFile(out), written);
}

// ---- The shipped files ----------------------------------------------------------

std::string Shipped(const std::string& name) { return std::string(KORVI_SOURCE_DIR) + "/data/" + name; }

// The EMBOSS tables that the index names and Debian ships (one named table
// is missing there), with an index of just those, in a folder of their own.
std::vector<std::string> EmbossSources(const test::TempFolder& dir) {
    std::ifstream index(kEmbossFolder + "Cut.index");
    std::string line, kept;
    std::vector<std::string> files;
    while (std::getline(index, line)) {
        // The test for an empty line comes first, so that the first character is not looked at
        // when there is none.
        if (line.empty() || line[0] != 'E') continue;
        // The file name sits in the first 16 characters of the row, padded with blanks that must
        // go before it can be used as a path.
        const std::string name = TrimBlanks(line.substr(0, 16));
        if (!fs::exists(kEmbossFolder + name)) continue;
        fs::copy_file(kEmbossFolder + name, dir / name);
        files.push_back(dir / name);
        // The row is kept only once its table has been copied. The compiler refuses an index whose
        // number of tables differs from the files it is given.
        kept += line + "\n";
    }
    test::WriteWholeFile(dir / "Cut.index", "#EMBOSS tables shipped by Debian\n\n" + kept + "\n#end\n");
    return files;
}

std::vector<std::string> TRNASources(const std::string& kingdom) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(std::string(KORVI_TEST_DATA) + "/codonusage/trna/" + kingdom))
        files.push_back(entry.path().string());
    // A folder is listed in no particular order. Sorting fixes the order of the records, without
    // which the byte comparison could fail from one machine to the next.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ShippedReferenceFiles, AreCompiledFromTheirSources) {
    // Stops at once when the EMBOSS data are not installed, since the sources would otherwise come
    // out as an empty list.
    ASSERT_TRUE(test::Installed(kEmbossFolder + "Cut.index", "emboss-data"));
    test::ScriptedHost ui;
    test::UseHost use{ui};
    // Being set is what counts: any value, even 0, turns writing on.
    const bool write = std::getenv("KORVI_WRITE_REFERENCE_DATA") != nullptr;
    test::TempFolder dir, out;
    ASSERT_TRUE(EmbossCutFile2BIN(EmbossSources(dir), 1, 2, 5, out / "EmbossCut.Bin"));
    for (const char* kingdom : {"BacteriaTRNA", "ArchaeaTRNA", "EukaryoteTRNA"})
        TRNACutFile2BIN(TRNASources(kingdom), 1, 2, 3, out / (std::string(kingdom) + ".BIN"), false, "", false);
    for (const char* name : {"EmbossCut.Bin", "BacteriaTRNA.BIN", "ArchaeaTRNA.BIN", "EukaryoteTRNA.BIN"}) {
        if (write) fs::copy_file(out / name, Shipped(name), fs::copy_options::overwrite_existing);
        // In writing mode the shipped file has just been replaced by this output, so the
        // comparison then checks the copy and not the earlier content.
        EXPECT_EQ(test::ReadWholeFile(out / name), test::ReadWholeFile(Shipped(name))) << name;
        std::vector<std::string> names;
        long count = 0;
        GetSpName(names, count, Shipped(name), false);
        // The codon usage window preselects the eleventh species of the eukaryote set, so that
        // file cannot do with fewer than 11 records.
        EXPECT_GE(count, 11) << name;
    }

    // The E. coli record holds the table's Number column, and its w is each
    // count over the largest of its (sub)family after adding 1.
    std::vector<std::string> names;
    long count = 0;
    GetSpName(names, count, Shipped("EmbossCut.Bin"), false);
    const auto at = std::find(names.begin(), names.end(), PadFixed("Eecoli", 20, true)) - names.begin();
    // A name that is not found gives the position past the end, which must stop the test before it
    // is used as a record number.
    ASSERT_LT(at, count);
    // Positions in the list start at 0 and record numbers at 1.
    const CutRecord r = ReadCutRecord(at + 1, Shipped("EmbossCut.Bin"));
    std::ifstream cut(kEmbossFolder + "Eecoli.cut");
    std::string line;
    std::map<std::string, std::int32_t> number;
    while (std::getline(cut, line)) {
        std::istringstream fields(line);
        std::string codon, aa, fraction, frequency;
        long n = 0;
        // Reads the text on its own, apart from the code under test. Lines without five fields
        // ending in a number are passed over.
        if (line.empty() || line[0] == '#' || !(fields >> codon >> aa >> fraction >> frequency >> n)) continue;
        number[codon] = static_cast<std::int32_t>(n);
    }
    ASSERT_EQ(number.size(), 64u);
    // The lookup uses the codon as the record spells it. A spelling the table lacks would give 0
    // and so fail for any codon with a count.
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(r.counts[i], number[r.codons[i]]) << r.codons[i];
    EXPECT_EQ(TrimBlanks(r.longName), "Escherichia coli K12");
}

}  // namespace
}  // namespace korvi::analysis::codonusage
