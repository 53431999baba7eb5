// The control files of the PAML windows: what each writes, how a loaded file
// changes the settings, and that every file written loads back the same.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "phylo/external/PamlCtl.h"
#include "support/RunErrorChecks.h"

namespace korvi::phylo::external {
namespace {

// Checks the two directions between the settings of a PAML window and its control file.
// PamlCtlText turns the settings and the work file paths into text, and raises an error quoting
// the box when a typed number will not do. LoadPamlCtl applies a text line by line to settings
// that already hold the defaults, so a line it cannot use leaves the earlier value standing. The
// last test joins both by writing, loading and writing again. These paths are shared by the baseml
// tests, and the text is compared without a program being run.
const PamlWorkFiles kBasemlFiles = PamlWorkFilesIn("/tmp/w", PamlModule::Baseml);

TEST(PamlCtl, TheBasemlWindowsOpeningStateWritesTheKnownFile) {
    // The whole text is compared, so the order of the keys, their padding and the CR LF line ends
    // count too. There is one kappa line and one alpha line: the fix_ switch above tells whether
    // the value came from the initial or the fixed box.
    EXPECT_EQ(PamlCtlText(PamlModule::Baseml, DefaultPamlOptions(PamlModule::Baseml), kBasemlFiles),
              "      seqfile = /tmp/w/baseml.pml\r\n"
              "      outfile = /tmp/w/baseml.out\r\n"
              "     treefile = /tmp/w/baseml.tre\r\n"
              "        noisy = 3\r\n"
              "      verbose = 1\r\n"
              "      runmode = 2\r\n"
              "        model = 3\r\n"
              "        Mgene = 0\r\n"
              "    fix_kappa = 0\r\n"
              "        kappa = 5\r\n"
              "    fix_alpha = 1\r\n"
              "        alpha = 0\r\n"
              "       Malpha = 0\r\n"
              "        ncatG = 8\r\n"
              "        clock = 0\r\n"
              "        nhomo = 0\r\n"
              "        getSE = 0\r\n"
              " RateAncestor = 0\r\n"
              "       method = 0\r\n"
              "    cleandata = 1\r\n");
}

TEST(PamlCtl, EachWindowWritesItsOwnKeys) {
    PamlOptions codon = DefaultPamlOptions(PamlModule::CodonML);
    // Some settings are positions in a list and not the value PAML reads. Position 5 of runmode is
    // written as -2 and position 7 of aaDist as +, while nsSites, codonFreq, icode and model go
    // out here with the numbers they hold.
    codon.runmode = 5;
    codon.aaDist = 7;
    codon.icode = 1;
    codon.nsSites = 13;
    codon.codonFreq = 3;
    codon.model = 2;
    const std::string codonText = PamlCtlText(PamlModule::CodonML, codon, PamlWorkFilesIn("/w", PamlModule::CodonML));
    // The line end is part of what is searched for, so "icode = 1" cannot be satisfied by a line
    // holding 10 or 11.
    for (const char* line : {"      runmode = -2\r\n", "      seqtype = 1\r\n", "    CodonFreq = 3\r\n",
                             "      aaDist = +\r\n", "      aaRatefile = \r\n", "      model = 2\r\n",
                             "      NSsites = 13\r\n", "      icode = 1\r\n", "    fix_omega = 0\r\n",
                             "        omega = 0.5\r\n", "     treefile = /w/codonml.tre\r\n"})
        EXPECT_NE(codonText.find(line), std::string::npos) << line;

    // CodonML and AAML are both run by codeml, and seqtype tells it which of the two is meant: 1
    // above, 2 here. The rate file is a full path here, while the codon window leaves that key
    // empty.
    PamlOptions aaml = DefaultPamlOptions(PamlModule::AAML);
    aaml.aaDist = 8;
    const std::string aamlText = PamlCtlText(PamlModule::AAML, aaml, PamlWorkFilesIn("/w", PamlModule::AAML));
    EXPECT_NE(aamlText.find("      aaRatefile = /usr/lib/paml/data/dat/wag.dat\r\n"), std::string::npos);
    EXPECT_NE(aamlText.find("      aaDist = -\r\n"), std::string::npos);
    EXPECT_NE(aamlText.find("      seqtype = 2\r\n"), std::string::npos);

    PamlOptions pamp = DefaultPamlOptions(PamlModule::PAMP);
    pamp.ncatG = "16";
    // Comparing the full text also shows that none of the keys of the other windows, such as kappa
    // or clock, gets into pamp's file.
    EXPECT_EQ(PamlCtlText(PamlModule::PAMP, pamp, PamlWorkFilesIn("/w", PamlModule::PAMP)),
              "      seqfile = /w/pamp.pml\r\n      outfile = /w/pamp.out\r\n     treefile = /w/pamp.tre\r\n\r\n"
              "      seqtype = 0\r\n        ncatG = 16\r\n        nhomo = 0\r\n");
}

// The categories each program takes, found by running it: baseml stops at
// 101 ("Error: ncatG."), codeml at 41, pamp at 17 ("raise NCATG?"), and
// pamp's estimate of alpha is nan below 2.
TEST(PamlCtl, NcatGIsAWholeNumberInTheProgramsRangeOrRefusedNamingIt) {
    struct Case {
        PamlModule module;
        const char* typed;
        const char* written;  // nothing: refused, naming what was typed and the range
        const char* range;
    };
    // Both sides of a limit are tried, as with 100 and 101 for baseml. The \r closes the expected
    // value, so that "ncatG = 2" is not found in a line holding 20. A fraction such as 2.5 is
    // refused and not rounded.
    const std::vector<Case> cases = {
        {PamlModule::Baseml, "100", "ncatG = 100\r", ""},
        {PamlModule::Baseml, "101", nullptr, "from 2 to 100"},
        {PamlModule::Baseml, "2", "ncatG = 2\r", ""},
        {PamlModule::Baseml, "1", nullptr, "from 2 to 100"},
        {PamlModule::Baseml, "2.5", nullptr, "from 2 to 100"},
        {PamlModule::Baseml, "-3", nullptr, "from 2 to 100"},
        {PamlModule::CodonML, "40", "ncatG = 40\r", ""},
        {PamlModule::CodonML, "41", nullptr, "from 2 to 40"},
        {PamlModule::AAML, "41", nullptr, "from 2 to 40"},
        {PamlModule::PAMP, "16", "ncatG = 16\r", ""},
        {PamlModule::PAMP, "17", nullptr, "from 2 to 16"},
        {PamlModule::PAMP, "40000", nullptr, "from 2 to 16"},
    };
    for (const Case& c : cases) {
        PamlOptions options = DefaultPamlOptions(c.module);
        // The default baseml settings have a fixed alpha, and the box is still checked there: a
        // bad ncatG is refused whether or not alpha is being estimated.
        options.ncatG = c.typed;
        const PamlWorkFiles files = PamlWorkFilesIn("/w", c.module);
        if (c.written) {
            EXPECT_NE(PamlCtlText(c.module, options, files).find(c.written), std::string::npos) << c.typed;
            continue;
        }
        EXPECT_REFUSAL(PamlCtlText(c.module, options, files), 13) << c.typed;
        // The call is made a second time to get hold of the error's description. For 2.5 under
        // baseml it must read: The box "ncatG" holds "2.5", which is not a whole number from 2 to
        // 100.
        const std::string said = test::Raised([&] { PamlCtlText(c.module, options, files); }).description;
        EXPECT_EQ(said, "The box \"ncatG\" holds \"" + std::string(c.typed) + "\", which is not a whole number " +
                            c.range + ".");
    }
}

// baseml stops at a kappa or a starting alpha of 0 or below; a negative
// fixed alpha, or fixed omega, runs to a likelihood of nan or nonsense.
TEST(PamlCtl, KappaAlphaAndOmegaOutsideWhatTheProgramsTakeAreRefused) {
    struct Case {
        const char* what;
        std::function<void(PamlOptions&)> set;
        const char* said;
    };
    // A box is tested while its switch makes it the one in use, so the fixed boxes are filled
    // together with their fix flag. Kappa must be above 0 in either box. Alpha must be above 0 as
    // a starting value, but may be 0 when fixed.
    const std::vector<Case> cases = {
        {"initial kappa 0", [](PamlOptions& o) { o.initialKappa = "0"; },
         "The box \"Initial kappa\" holds \"0\", which is not a positive number."},
        {"fixed kappa -1", [](PamlOptions& o) { o.fixKappa = true, o.fixedKappa = "-1"; },
         "The box \"Fix kappa\" holds \"-1\", which is not a positive number."},
        {"initial alpha 0", [](PamlOptions& o) { o.fixAlpha = false, o.initialAlpha = "0"; },
         "The box \"Initial alpha\" holds \"0\", which is not a positive number."},
        {"fixed alpha -0.5", [](PamlOptions& o) { o.fixAlpha = true, o.fixedAlpha = "-0.5"; },
         "The box \"Fix alpha\" holds \"-0.5\", which is not a number from 0 up."},
        {"fixed omega -1", [](PamlOptions& o) { o.fixOmega = true, o.fixedOmega = "-1"; },
         "The box \"Fix omega\" holds \"-1\", which is not a number from 0 up."},
    };
    for (const Case& c : cases) {
        // The codon window is used because its file has an omega as well, which baseml's lacks.
        PamlOptions options = DefaultPamlOptions(PamlModule::CodonML);
        c.set(options);
        const PamlWorkFiles files = PamlWorkFilesIn("/w", PamlModule::CodonML);
        EXPECT_REFUSAL(PamlCtlText(PamlModule::CodonML, options, files), 13) << c.what;
        EXPECT_EQ(test::Raised([&] { PamlCtlText(PamlModule::CodonML, options, files); }).description, c.said);
    }
    // A fixed alpha of 0 is one rate for every site.
    PamlOptions oneRate = DefaultPamlOptions(PamlModule::Baseml);
    oneRate.fixAlpha = true;
    oneRate.fixedAlpha = "0";
    EXPECT_NE(PamlCtlText(PamlModule::Baseml, oneRate, kBasemlFiles).find("        alpha = 0\r\n"), std::string::npos);
}

TEST(PamlCtl, PampsTreeFileGetsItsLineOfCountsWhenItHasNone) {
    const std::string two = "((a,b),c,d);\n((a,c),b,d);\n";
    // The line put in front holds the number of sequences, passed in as 4, and the number of trees
    // found in the text, here 2. The trees themselves follow unchanged.
    EXPECT_EQ(PampTreeFileText(two, 4), " 4 2\r\n" + two);
    // A blank first line is not taken for a line of counts, and a last tree without a line end
    // still counts as one. The leading line break stays where it was, after the new line.
    EXPECT_EQ(PampTreeFileText("\n ((a,b),c,d);", 4), " 4 1\r\n\n ((a,b),c,d);");
    const std::string counted = "  4  1\n\n((a,b),c,d);\n";
    // A text that already starts with its two counts comes back as it is, with its own spacing,
    // since a second line of counts would stand where a tree is expected.
    EXPECT_EQ(PampTreeFileText(counted, 4), counted);
}

TEST(PamlCtl, NumbersAreWrittenInShortFormAndBoxesWithoutOneAreRefused) {
    PamlOptions options = DefaultPamlOptions(PamlModule::Baseml);
    struct Case {
        std::string ncatG;
        std::string line;
    };
    options.initialKappa = "2.50";
    // The list position and PAML's number part ways here: position 5 is written as model 6.
    // Loading has to undo the same shift, which the test of loading checks with "model = 6".
    options.model = 5;  // TN93
    const std::string text = PamlCtlText(PamlModule::Baseml, options, kBasemlFiles);
    EXPECT_NE(text.find("        kappa = 2.5\r\n"), std::string::npos);
    EXPECT_NE(text.find("        model = 6\r\n"), std::string::npos);

    // A box is read whole: what is not one number is refused quoting it.
    for (const std::string typed : {"two", "0,2", "nan", "0x1A", "1.5abc", "1 000", ""}) {
        for (std::string* box : {&options.initialKappa, &options.ncatG}) {
            // The good value is put back after the checks. Otherwise a bad kappa would still be
            // there when ncatG is tried, and the refusal could be about the wrong box.
            const std::string kept = *box;
            *box = typed;
            EXPECT_REFUSAL(PamlCtlText(PamlModule::Baseml, options, kBasemlFiles), 13) << typed;
            const std::string said = test::Raised([&] { PamlCtlText(PamlModule::Baseml, options, kBasemlFiles); }).description;
            EXPECT_NE(said.find("\"" + typed + "\""), std::string::npos) << said;
            *box = kept;
        }
    }
    // Blanks around a number are allowed, and the value is written anew and not copied: +.5e1 is
    // 0.5 times 10 and goes out as 5.
    for (const auto& [typed, line] : {std::pair{" 7", "kappa = 7\r"}, {"+.5e1", "kappa = 5\r"}, {"0.2 ", "kappa = 0.2\r"}}) {
        options.initialKappa = typed;
        EXPECT_NE(PamlCtlText(PamlModule::Baseml, options, kBasemlFiles).find(line), std::string::npos) << typed;
    }
}

// Order matters because a line can depend on one before it. With "kappa = 3, fix_kappa = 1, kappa
// = 7" the 3 goes to the initial box, the switch turns, and the 7 goes to the fixed box. In the
// same way a later runmode = 2 empties the tree file label that an earlier line had set.
TEST(PamlCtl, LoadingFollowsTheLinesInOrder) {
    struct Case {
        PamlModule module;
        std::string text;
        std::function<bool(const PamlOptions&)> holds;
        const char* what;
    };
    // An unusable value leaves the setting as it was: after "model = 5" and "model = 12" the
    // default 3 still stands, and "1x" is not read as 1. Switches differ in what they take as on:
    // verbose = 2 turns detailed output off, while method = 2 turns its option on.
    const std::vector<Case> cases{
        {PamlModule::Baseml, "  noisy=9   * all of it", [](auto& o) { return o.noisy == 3; }, "noisy 9 is All"},
        {PamlModule::CodonML, "noisy = 7", [](auto& o) { return o.noisy == 3; }, "codeml: beyond the list is All"},
        {PamlModule::Baseml, "NOISY = 1\r\nnoisy 1", [](auto& o) { return o.noisy == 3; }, "keys are exact"},
        {PamlModule::Baseml, "model = 6", [](auto& o) { return o.model == 5; }, "6 is TN93"},
        {PamlModule::Baseml, "model = 3", [](auto& o) { return o.model == 3; }, "3 is F84"},
        {PamlModule::Baseml, "model = 5\nmodel = 12", [](auto& o) { return o.model == 3; }, "5 and 12 name nothing"},
        {PamlModule::CodonML, "runmode = -2", [](auto& o) { return o.runmode == 5; }, "-2 is Pairwise"},
        {PamlModule::CodonML, "aaDist = +", [](auto& o) { return o.aaDist == 7; }, "+ is geometric"},
        {PamlModule::AAML, "aaRatefile = ..\\dat\\jones.dat", [](auto& o) { return o.aaRatefile == 1; },
         "the old relative rate file"},
        {PamlModule::AAML, "aaRatefile = WAG.dat", [](auto& o) { return o.aaRatefile == 2; }, "the bare name"},
        {PamlModule::AAML, "aaRatefile = /usr/lib/paml/data/dat/mtmam.dat", [](auto& o) { return o.aaRatefile == 3; },
         "the full path"},
        {PamlModule::AAML, "aaRatefile = other.dat", [](auto& o) { return o.aaRatefile == 2; }, "unknown file"},
        {PamlModule::Baseml, "kappa = 3\nfix_kappa = 1\nkappa = 7",
         [](auto& o) { return o.initialKappa == "3" && o.fixedKappa == "7" && o.fixKappa; }, "kappa goes with its option"},
        {PamlModule::Baseml, "verbose = 2\nmethod = 2\nfix_alpha = 0.5",
         [](auto& o) { return !o.detailedOutput && o.oneBranchAtATime && !o.fixAlpha; }, "switches"},
        {PamlModule::CodonML, "fix_omega = 1\romega = 0.8\ricode = 10",
         [](auto& o) { return o.fixOmega && o.fixedOmega == "0.8" && o.icode == 10; }, "CR breaks"},
        {PamlModule::Baseml, "seqfile = /My Data/x.pml", [](auto& o) { return o.seqFileLabel == "/My"; }, "cut at a blank"},
        {PamlModule::Baseml, "runmode = 0\ntreefile = t.tre\nrunmode = 2",
         [](auto& o) { return o.treeFileLabel.empty() && o.runmode == 2; }, "no tree for Automatic"},
        {PamlModule::Baseml, "getSE = 7\nRateAncestor = 1\nMalpha = 2",
         [](auto& o) { return o.getSE == 0 && o.getAnc == 1 && o.mAlpha == 2; }, "check states"},
        {PamlModule::Baseml, "no equals sign\n*noisy = 0", [](auto& o) { return o.noisy == 3; }, "comments and junk"},
        {PamlModule::Baseml, "noisy = 9E999", [](auto& o) { return o.noisy == 3; }, "a number beyond any list"},
        {PamlModule::Baseml, "model = 1x\nMgene = 0x1\nclock = 1,0", [](auto& o) { return o.model == 3 && o.mgene == 0 && o.clock == 0; },
         "no number, not its leading digits"},
        {PamlModule::PAMP, "seqtype = 2\nnhomo = 1\nncatG = 4",
         [](auto& o) { return o.seqtype == 2 && o.nhomo == 1 && o.ncatG == "4"; }, "pamp keys"},
    };
    for (const auto& c : cases) {
        // Each case starts from fresh defaults, because loading changes just what the text names
        // and would otherwise carry values over from the case before.
        PamlOptions options = DefaultPamlOptions(c.module);
        LoadPamlCtl(c.module, c.text, options);
        EXPECT_TRUE(c.holds(options)) << c.what;
    }
}

TEST(PamlCtl, EveryFileWrittenLoadsBackToTheSameSettings) {
    for (const PamlModule module : {PamlModule::Baseml, PamlModule::CodonML, PamlModule::AAML, PamlModule::PAMP}) {
        PamlOptions written = DefaultPamlOptions(module);
        // The values from here on are mostly away from the defaults, so that a key lost in writing
        // or loading falls back to its default and makes the two texts differ.
        written.noisy = 1;
        written.detailedOutput = false;
        written.runmode = 0;
        written.model = module == PamlModule::AAML ? 8 : 2;
        written.mgene = 1;
        written.clock = 2;
        // The boxes filled are the ones in use, the fixed kappa and the initial alpha. The file
        // has a single line for each of the two, so a value in the unused box could not come back.
        written.fixKappa = true;
        written.fixedKappa = "3.5";
        written.fixAlpha = false;
        written.initialAlpha = "0.25";
        written.ncatG = "4";
        written.mAlpha = written.getSE = written.getAnc = 1;
        written.oneBranchAtATime = true;
        written.codonFreq = 1;
        written.aaDist = 8;
        written.nsSites = 7;
        written.icode = 4;
        written.aaRatefile = 0;
        written.seqtype = 1;
        written.nhomo = 1;
        const PamlWorkFiles files = PamlWorkFilesIn("/w", module);
        written.seqFileLabel = files.seq;
        written.outFileLabel = files.out;
        written.treeFileLabel = files.tree;

        PamlOptions loaded = DefaultPamlOptions(module);
        LoadPamlCtl(module, PamlCtlText(module, written, files), loaded);
        // The texts are compared and not the settings, because a window writes its own keys alone.
        // For pamp a kappa of 3.5 is not in the file, and the loaded settings rightly keep the
        // default.
        EXPECT_EQ(PamlCtlText(module, loaded, files), PamlCtlText(module, written, files)) << static_cast<int>(module);
        // This needs its own check: the paths in the text come from files and not from the labels,
        // so a lost label would not show above. Run mode 0 matters too, as mode 2 would have
        // emptied it.
        EXPECT_EQ(loaded.treeFileLabel, files.tree);
    }
}

}  // namespace
}  // namespace korvi::phylo::external
