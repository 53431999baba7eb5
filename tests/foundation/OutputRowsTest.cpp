// Every row of another program's output is read whole: a row with a field
// too many is refused like a row with a field too few, before anything of the
// output is shown. The kinds of row are found in the code (each reader
// declares its rows as OutputRow constants), so that a new reader of rows is
// fed here, or the census names it, the day it is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "align/pairwise/BlastPrograms.h"
#include "analysis/simulation/EvolverCalls.h"
#include "foundation/CatchError.h"
#include "phylo/ml/BasemlRuns.h"
#include "support/TempFolder.h"
#include "tree/build/seq/BasemlAlpha.h"

namespace korvi {
namespace {

// What a reader made of an output: nothing when it read it, else why not.
struct Refused {
    // The reader's own words, shown when a whole output is refused or a refusal is of the wrong
    // kind.
    std::string why;
    // Starts as true for readers that report by a return value and have no error number; Raising
    // works it out from the error it catches.
    bool trueError62 = true;  // raised as error 62, the output that cannot be read
};
using RowReader = std::function<std::optional<Refused>(const std::string& output)>;

// Turns a reader that raises its errors into one that returns them, so that the test treats both
// sorts alike. No error gives nullopt. An error with another number, or one marked as a refusal,
// still comes back as Refused but with trueError62 false, so the test fails on the kind of error
// and not only on a missing one.
RowReader Raising(std::function<void(const std::string&)> read) {
    return [read](const std::string& output) -> std::optional<Refused> {
        const std::optional<CaughtError> error = CatchRunError([&] { read(output); });
        if (!error) return std::nullopt;
        return Refused{error->description + " " + error->context, error->number == 62 && !error->refusal};
    };
}

// One kind of row: a whole output that holds it, the row as it stands there
// (a line of its own) and what separates its fields.
struct RowCase {
    // Must be an output the reader accepts as it stands; otherwise a refusal of the altered copy
    // would prove nothing about the row.
    std::string output;
    // Copied character for character, leading blanks included, because WithRow looks for this text
    // followed by a newline.
    std::string row;
    // A comma for the hit table, a blank for the other cases. Fields may be parted by several
    // blanks; the helpers that alter a row work from the last separator.
    char separator;
    RowReader read;
};

// The count of hits agrees with the single hit row that the case puts after this heading.
const std::string kBlastHead = "# BLASTN 2.12.0+\n# Query: q1\n# Database: wm\n# 1 hits found\n";

// baseml's main output of the eight models, in their order.
std::string EightModelsOutput() {
    // One label line with its log-likelihood; the number of parameters comes as text so that its
    // padding stays as given.
    const auto fit = [](const char* np, const char* lnL) {
        return std::string("lnL(ntime:  5  np: ") + np + "):    " + lnL + "    +0.000000\n";
    };
    // The heading names the model and the values stand on the line below it, which is the row the
    // kappa cases alter.
    const auto kappas = [](const char* model, const char* values) {
        return std::string("Parameters (kappa) in the rate matrix (") + model +
               ") (Yang 1994 J Mol Evol 39:105-111):\n" + values + "\n";
    };
    // Eight fits in a fixed order, the first followed by the rate parameters and base frequencies,
    // and four of the later ones by kappas. The two fits with 5 parameters have no kappa line.
    // Each model's kappas differ, so a row such as "  3.50000" occurs once and WithRow alters the
    // model that was meant.
    return fit("10", "-55.285574") + "Rate parameters:    0.00001 998.99999 742.55208 242.90432  0.00001\n" +
           "Base frequencies:   0.23750  0.23750  0.28750  0.23750\n" + fit(" 7", "-58.626948") +
           kappas("TN93", "  0.00002  0.00003") + fit(" 6", "-58.7") + kappas("T92", "  2.50000") +
           fit(" 6", "-58.8") + kappas("HKY85", "  3.50000") + fit(" 6", "-58.9") + kappas("F84", "  4.50000") +
           fit(" 5", "-59.1") + fit(" 6", "-59.2") + kappas("K80", "  5.50000") + fit(" 5", "-59.3");
}

// The keys must be spelled exactly as DeclaredRows builds them, program, colon, blank and row,
// because the census compares the two sets of names in both directions. Several cases share one
// output and one reader and differ only in the row that is altered.
const std::map<std::string, RowCase>& RowCases() {
    static const std::map<std::string, RowCase> cases{
        {"BLAST+: a hit of the hit table",
         {kBlastHead + "q1,No305,100.000,41,0,0,1,41,1,41,1.85e-145,76.8\n# BLAST processed 1 queries\n",
          "q1,No305,100.000,41,0,0,1,41,1,41,1.85e-145,76.8", ',',
          Raising([](const std::string& output) { align::BlastHitRows(output, "hits.csv"); })}},
        {"baseml: a site pattern of the per-site log-likelihoods",
         {"     2      3      2\n\n 1\n\n"
          "     1      2    -1.5   0.2    0.1  AAC\n     2      1    -2.0   0.1    0.1  ACG\n\n 2\n\n"
          "     1      2    -1.5   0.2    0.1  AAC\n     2      1    -2.0   0.1    0.1  ACG\n",
          "     1      2    -1.5   0.2    0.1  AAC", ' ', Raising([](const std::string& output) {
              // The altered row stands under both trees of this output. WithRow changes the first
              // only, so the reader must refuse although the second tree's rows are still in
              // order.
              phylo::ml::BasemlTreeFit fit;
              phylo::ml::ReadBasemlLnf(output, 2, fit);
          })}},
        {"baseml: the parameter values of a tree",
         {"\nTREE #  1\nlnL(ntime:  3  np:  4):   -100.000000      +0.000000\n(1, 2, 3);\n  0.1 0.2 0.3 0.45\n"
          "\n\n\n\n\n(1: 0.1, 2: 0.2, 3: 0.3);\n",
          "  0.1 0.2 0.3 0.45", ' ', Raising([](const std::string& output) {
              // The row holds four values, as many as the "np:  4" of its label line says, and the
              // first three are the lengths in the tree printed below. One value more or less
              // therefore contradicts the label.
              phylo::ml::BasemlTreeFit fit;
              fit.dAlpha = 0.5;
              phylo::ml::ReadBasemlTrees(output, 1, false, fit);
          })}},
        {"baseml: the rate parameters of GTR",
         {EightModelsOutput(), "Rate parameters:    0.00001 998.99999 742.55208 242.90432  0.00001", ' ',
          Raising([](const std::string& output) { phylo::ml::ReadEightModelFits(output); })}},
        {"baseml: the base frequencies of GTR",
         {EightModelsOutput(), "Base frequencies:   0.23750  0.23750  0.28750  0.23750", ' ',
          Raising([](const std::string& output) { phylo::ml::ReadEightModelFits(output); })}},
        {"baseml: the two kappas of TN93",
         {EightModelsOutput(), "  0.00002  0.00003", ' ',
          Raising([](const std::string& output) { phylo::ml::ReadEightModelFits(output); })}},
        {"baseml: the kappa of T92, HKY85 and F84",
         {EightModelsOutput(), "  3.50000", ' ',
          Raising([](const std::string& output) { phylo::ml::ReadEightModelFits(output); })}},
        {"baseml: a site's changes of the reconstruction",
         {"Counts of changes at sites\n\n   1  (0)\n   2  AG CT (2)\n   3  GT (1)\n\n(2) Joint reconstruction\n",
          "   2  AG CT (2)", ' ', [](const std::string& output) -> std::optional<Refused> {
              // This reader returns false with its reason instead of raising, so Raising does not
              // fit. There is no error number to look at, and the flag is simply given as true.
              std::vector<tree::RstSiteChanges> sites;
              std::string why;
              if (tree::ReadRstSiteChanges(output, sites, why)) return std::nullopt;
              return Refused{why, true};
          }}},
        {"evolver: the size line of a data set",
         {"\n\n2 12\n\nS1          ACGTACGTAC GT \nS2          TTTTACGTAC GA \n", "2 12", ' ',
          [](const std::string& output) -> std::optional<Refused> {
              // The size asked for, 2 and 12, agrees with the size line and with the two sequences
              // of twelve letters below it. The altered lines become "2 12 12" and "2".
              std::vector<std::string> sequences;
              std::string why;
              if (analysis::simulation::ReadMcPaml(output, 2, 12, 1, sequences, why)) return std::nullopt;
              return Refused{why, true};
          }}},
    };
    return cases;
}

// Kinds of row that no case above feeds, each with the reason.
const std::map<std::string, std::string>& RowsNotFed() {
    // Empty, so at present each declared kind must have a case in RowCases. An entry added here
    // must name a declared kind and must not also be fed.
    static const std::map<std::string, std::string> rows{};
    return rows;
}

// Files that read another program's output without rows of a fixed number of
// fields, each with how it reads the output whole instead.
const std::map<std::string, std::string>& ReadersWithoutRows() {
    // The keys are paths as SourcePath gives them, relative to the source folder and with forward
    // slashes. An entry takes precedence over the row checks: a listed file is reported with its
    // reason even if it calls them. The census fails on an entry whose file no longer counts as a
    // reader, so a moved or changed file needs its entry changed too.
    static const std::map<std::string, std::string> readers{
        {"src/foundation/DOSOutput.cpp", "the runner, where the checks of a program's output are made"},
        {"src/foundation/mFileAssociation.cpp",
         "runs the desktop's own tools to register the program; reads only their exit status"},
        {"src/align/clustal/ClustalDLL.cpp",
         "reads clustalw's alignment as an alignment file, each row taken back against its input "
         "(TakeAlignmentBack)"},
        {"src/align/external/ExternalAlign.cpp",
         "reads MAFFT's and MUSCLE's alignment as FASTA, each row taken back against its input "
         "(TakeAlignmentBack)"},
        {"src/align/search/LocalBlast.cpp",
         "takes the hits of its searches from BlastHitRows and shows makeblastdb's and blastdbcmd's words as "
         "they stand"},
        {"src/phylo/external/PamlRun.cpp",
         "shows the output of PAML's programs as it stands, once baseml's is found whole "
         "(RequireWholeBasemlOutput)"},
        {"src/phylo/external/PhylipPlans.cpp", "runs PHYLIP's programs through PhylipRun, which reads their output"},
        {"src/foundation/StrUtil.cpp", "where a number of a program's output is read whole"},
        {"src/align/pairwise/mBlastAnchoredPairwiseAlign.cpp",
         "takes its hits from BlastHitRows, which reads every row whole"},
        {"src/phylo/external/PhylipRun.cpp",
         "reads the value after each \"Ln Likelihood =\" whole (a word after it is no number), trees by their "
         "parentheses, lengths and names, and the branch table by the names it holds"},
        {"src/phylo/external/PhyMLRun.cpp",
         "reads the value after each \". Log-likelihood:\" whole (a word after it is no number) and its trees "
         "as PHYLIP's are read"},
        {"src/tree/build/BASEMLDLL.cpp",
         "checks that baseml's output is whole: its heading, one number after each \"lnL\" label, and a tree with "
         "lengths in each \"TREE #\" piece; its rows are read by the readers of phylo/ml"},
        {"src/phylo/clock/ClockLRT.cpp",
         "takes the first word after each \"lnL(...):\", read whole; the words after it are baseml's own"},
        {"src/tree/build/KORVIDLL.cpp", "reads the counts of consense's tree, each between ':' and ',' or ')'"},
        {"src/tree/build/mEvolverTree.cpp",
         "reads the bipartition comparison made in this process; a partition line holds as many OTUs as its "
         "partition has"},
    };
    return readers;
}

// Read once: the census looks at every file several times.
const std::string& SourceText(const std::filesystem::path& file) {
    // A std::map keeps its elements in place when others are added, so the references handed out
    // stay valid to the end of the run. The regex iterators below depend on that, as they point
    // into the text.
    static std::map<std::filesystem::path, std::string> texts;
    const auto known = texts.find(file);
    return known != texts.end() ? known->second : texts.emplace(file, test::ReadWholeFile(file)).first->second;
}

// Whether any of the names stands in the text: a quick look before a regex
// goes through the whole file.
bool Mentions(const std::string& text, std::initializer_list<const char*> names) {
    // A plain substring search, so a hit may be a false one, which the regex then settles. A miss
    // skips the file for good, so the names given must cover whatever the regex could match.
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return text.find(name) != std::string::npos; });
}

// The C++ files under src/.
std::vector<std::filesystem::path> SourceFiles() {
    // The directory iterator promises no order; the callers collect into a map or a set, which
    // sorts the results.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(KORVI_SOURCE_DIR) + "/src"))
        if (entry.is_regular_file() && (entry.path().extension() == ".h" || entry.path().extension() == ".cpp"))
            files.push_back(entry.path());
    return files;
}

std::string SourcePath(const std::filesystem::path& file) {
    // The generic form has forward slashes on every platform, which the keys of ReadersWithoutRows
    // and the foundation prefix below rely on.
    return std::filesystem::relative(file, KORVI_SOURCE_DIR).generic_string();
}

// Every kind of row declared in the code, "program: row" with its count.
std::map<std::string, std::string> DeclaredRows() {
    // Matches a declaration of the form OutputRow kHit{"BLAST+", "a hit of the hit table", 12} and
    // makes the key "BLAST+: a hit of the hit table" from it. The constant's name must start with
    // k, both texts must be plain literals and the count must be digits; a declaration written
    // otherwise goes unseen by the census.
    static const std::regex declared(
        R"re(OutputRow\s+(k\w+)\s*\{\s*"([^"]*)"\s*,\s*"([^"]*)"\s*,\s*(\d+)\s*\})re");
    // The value is the file's path, a blank and the constant's name; a later test takes the name
    // back from behind the last blank. Program and row together must be unique, since a second
    // declaration with the same key replaces the first.
    std::map<std::string, std::string> rows;
    for (const auto& file : SourceFiles()) {
        const std::string& text = SourceText(file);
        if (!Mentions(text, {"OutputRow"})) continue;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), declared); it != std::sregex_iterator(); ++it)
            rows[(*it)[2].str() + ": " + (*it)[3].str()] = SourcePath(file) + " " + (*it)[1].str();
    }
    return rows;
}

// Every source file that runs another program or reads its output: those
// that run one through the runner, or raise or check through the helpers of
// such outputs.
std::set<std::string> OutputReaders() {
    // The two literals join into one pattern, the first ending in the bar that parts the
    // alternatives. The opening parenthesis is part of the match, so a name that is merely
    // mentioned without one does not count.
    static const std::regex reads(
        R"(\b(ExecuteCommand|ExecuteConcurrently|RunBlastPlus|RunBlastProgram|RaiseUnreadableOutput|)"
        R"(ProgramOutputNumber|RequireOutputNumber|RequireOutputFields|HoldsOutputFields|OutputUnreadable)\s*\()");
    std::set<std::string> files;
    // Every name in the pattern contains one of these three pieces, which is what lets the quick
    // look skip files. A helper added to the pattern needs its piece here as well, or its callers
    // are passed over.
    for (const auto& file : SourceFiles())
        if (file.extension() == ".cpp" && Mentions(SourceText(file), {"Execute", "RunBlast", "Output"}) &&
            std::regex_search(SourceText(file), reads))
            files.insert(SourcePath(file));
    return files;
}

// The row with its last field doubled or gone.
std::string WithFieldTooMany(const std::string& row, char separator) {
    // Blanks at the end of the row are left out first, so that the last field is a real one. For
    // "2 12" the end is 4 and the last field starts at 2, which gives "2 12 12". A row without a
    // separator would be doubled whole, because npos plus one is 0.
    const std::size_t end = row.find_last_not_of(' ') + 1;
    const std::size_t last = row.find_last_of(separator, end - 1) + 1;
    return row.substr(0, end) + separator + row.substr(last, end - last);
}

// Cuts the row before its last separator, so "2 12" becomes "2". A row of one field keeps only
// what precedes it: "  3.50000" becomes a single blank, a line with no field at all. The row must
// hold a separator, or it would come back unchanged.
std::string WithFieldTooFew(const std::string& row, char separator) {
    const std::size_t end = row.find_last_not_of(' ') + 1;
    return row.substr(0, row.find_last_of(separator, end - 1));
}

// Works on its own copy of the output, so each altered row starts from the intact text. The
// newline is part of the search but not of the replacement, which keeps the line structure. The
// row must be present, as replace throws when the position is npos; the test asserts this first.
std::string WithRow(std::string output, const std::string& row, const std::string& by) {
    const std::size_t at = output.find(row + "\n");
    return output.replace(at, row.size(), by);
}

TEST(OutputRows, ARowWithAFieldTooManyOrTooFewIsRefusedAndTheWholeRowIsRead) {
    for (const auto& [name, c] : RowCases()) {
        SCOPED_TRACE(name);
        // An assertion and not an expectation: without the row WithRow would throw, so the test
        // stops here.
        ASSERT_NE(c.output.find(c.row + "\n"), std::string::npos) << "the case's output does not hold its row";
        const std::optional<Refused> whole = c.read(c.output);
        // The intact output comes first, to show that a later refusal is due to the altered row.
        // The message reads whole->why only when the expectation fails, which is when there is a
        // value.
        EXPECT_FALSE(whole) << "the output as the program writes it is refused: " << whole->why;
        for (const std::string& odd : {WithFieldTooMany(c.row, c.separator), WithFieldTooFew(c.row, c.separator)}) {
            const std::optional<Refused> refused = c.read(WithRow(c.output, c.row, odd));
            EXPECT_TRUE(refused) << "the row \"" << odd << "\" is read";
            // EXPECT_TRUE lets the test go on after a failure, so the empty optional must be kept
            // from being read.
            if (refused) {
                EXPECT_TRUE(refused->trueError62) << refused->why;
            }
        }
    }
}

// Compares the lists with the code in both directions: what the code declares or reads must be
// covered here, and what is named here must still be in the code. The printed lines show the
// coverage of each kind and file even when all is well.
TEST(OutputRowCensus, EveryKindOfRowIsFedOrListedAndEveryReaderHasItsRowsOrItsReason) {
    const std::map<std::string, std::string> declared = DeclaredRows();
    // Guards against a scan that finds nothing, for instance under a wrong source folder, where
    // the loop over the declared kinds would pass without checking any.
    ASSERT_TRUE(declared.contains("BLAST+: a hit of the hit table")) << "no kind of row found under " << KORVI_SOURCE_DIR;
    std::cout << "row census: " << declared.size() << " kinds of row of other programs' output\n";
    for (const auto& [name, where] : declared) {
        const bool fed = RowCases().contains(name), listed = RowsNotFed().contains(name);
        EXPECT_TRUE(fed || listed) << name << " (" << where
                                   << ") is neither fed a row too long and too short nor listed with its reason";
        // A kind that has gained a case must leave the list of exceptions, so that its reason does
        // not outlive its need.
        EXPECT_FALSE(fed && listed) << name << " is fed and listed";
        std::cout << "  " << name << " (" << where << "): "
                  << (fed ? "fed a field too many and too few" : listed ? RowsNotFed().at(name) : "NOT COVERED") << "\n";
    }
    for (const auto& [name, c] : RowCases()) EXPECT_TRUE(declared.contains(name)) << name << " is no row of the code";
    for (const auto& [name, why] : RowsNotFed()) EXPECT_TRUE(declared.contains(name)) << name << " is no row of the code";

    static const std::regex checksRows(R"(\b(RequireOutputFields|HoldsOutputFields)\s*\()");
    const std::set<std::string> readers = OutputReaders();
    std::cout << "reader census: " << readers.size() << " files read other programs' output\n";
    for (const std::string& file : readers) {
        const std::string& text = SourceText(std::filesystem::path(KORVI_SOURCE_DIR) / file);
        // Calling a check is enough here; whether the row it names is a declared one is left to
        // the next test.
        const bool rows = std::regex_search(text, checksRows) && !ReadersWithoutRows().contains(file);
        EXPECT_TRUE(rows || ReadersWithoutRows().contains(file))
            << file << " reads another program's output: declare its rows (OutputRow, checked by "
            << "RequireOutputFields) or list it with how it reads the output whole";
        std::cout << "  " << file << ": "
                  << (rows ? "reads rows of the kinds above"
                           : ReadersWithoutRows().contains(file) ? ReadersWithoutRows().at(file) : "NOT COVERED")
                  << "\n";
    }
    for (const auto& [file, why] : ReadersWithoutRows())
        EXPECT_TRUE(readers.contains(file)) << file << " is listed but reads no program's output";
}

// Every check of a row names a declared kind, or a parameter that callers
// hand one, so that the census above sees it.
TEST(OutputRowCensus, EveryCheckOfARowNamesADeclaredKind) {
    // Captures the first word of the first argument, so a call such as RequireOutputFields(kHit,
    // ...) yields kHit. A qualified name would yield its namespace instead and fail, so the row
    // must be passed by its bare name.
    static const std::regex check(R"(\b(?:RequireOutputFields|HoldsOutputFields)\s*\(\s*(\w+))");
    static const std::regex parameter(R"(const\s+OutputRow&\s+(\w+))");
    std::set<std::string> constants;
    // From a value such as "src/a/b.cpp kHit" this takes "kHit", the part behind the last blank.
    for (const auto& [name, where] : DeclaredRows()) constants.insert(where.substr(where.rfind(' ') + 1));
    for (const std::string& file : OutputReaders()) {
        // The program's foundation files are left out of this check only; the census above still
        // asks for their rows or their reason.
        if (file.starts_with("src/foundation/")) continue;
        const std::string& text = SourceText(std::filesystem::path(KORVI_SOURCE_DIR) / file);
        // A fresh copy for each file, so that a parameter name found in one file does not excuse
        // the same name in another. The declared constants count in every file, wherever they are
        // declared.
        std::set<std::string> passed = constants;
        // Accepts names declared as const OutputRow& in the file, as a function may check a row
        // its caller chose. The match goes by name over the whole file, not by the function in
        // which the check stands.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), parameter); it != std::sregex_iterator(); ++it)
            passed.insert((*it)[1].str());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), check); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(passed.contains((*it)[1].str()))
                << file << " checks a row of " << (*it)[1].str() << ", which is no declared OutputRow";
    }
}

}  // namespace
}  // namespace korvi
