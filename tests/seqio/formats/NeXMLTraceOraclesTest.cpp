// Cross-checks with independent tools, all from one run of
// tests/seqio/oracles/nexml_trace_oracles.py: DendroPy and Biopython read the
// NeXML written here, NeXML written by DendroPy is read here, and the trace
// readers agree with Biopython and io_lib's extract_seq and trace_dump on
// synthetic ABIF files and on SCF and ZTR files made from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/StrUtil.h"
#include "seqio/formats/ABITrace.h"
#include "seqio/formats/NeXMLModel.h"
#include "seqio/formats/NeXMLWrite.h"
#include "seqio/formats/TraceLib.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/model/NHTreeRead.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

using Names = std::vector<std::string>;

// The oracle's lines by their first fields: key "kind\tfile\treader\titem" -> last field.
std::map<std::string, std::string> RunNeXMLOracles(const test::TempFolder& temp) {
    // The script path is built from KORVI_SOURCE_DIR, so the test finds it whatever the working
    // directory is.
    const std::string script = std::string(KORVI_SOURCE_DIR) + "/tests/seqio/oracles/nexml_trace_oracles.py";
    const std::string log = temp / "oracle.out";
    // The shell sends the script's error output into the same log, so a failed run shows its
    // Python error in the test's message below.
    const int status = std::system(("/usr/bin/python3 " + script + " " + temp.path() + " > " + log + " 2>&1").c_str());
    // An ASSERT cannot stand here because the function returns a value. After a failed run the
    // lines that were printed are still parsed, and keys without a result fail later, one by one.
    EXPECT_EQ(status, 0) << test::ReadWholeFile(log);
    std::map<std::string, std::string> results;
    std::istringstream lines(test::ReadWholeFile(log));
    for (std::string line; std::getline(lines, line);) {
        // The split is at the last tab, so the key may hold several fields but the value cannot
        // hold a tab. "tree\tours-trees.xml\tbiopython\t0\tX" gives a four-field key and the value
        // "X". A line with no tab, such as a warning, is skipped, and a repeated key keeps its
        // last value.
        const std::size_t last = line.rfind('\t');
        if (last != std::string::npos) results[line.substr(0, last)] = line.substr(last + 1);
    }
    return results;
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? separator : "") + parts[i];
    return text;
}

// Inner nodes' tip sets and each tip's distance from the root, as the oracle prints them.
std::string Canon(const tree::MyNode& root) {
    std::vector<std::string> clusters;
    // The map sorts the tips by name, so the order of children in the tree does not reach the
    // text. Two tips with the same caption would become one entry.
    std::map<std::string, double> tips;
    struct Item {
        const tree::MyNode* node;
        double depth;
    };
    // The walk uses its own stack in place of recursion. The order of visits does not matter,
    // because the clusters are sorted afterwards and the tips lie in a map. The root starts at
    // depth 0, so a branch length on the root itself is left out.
    std::vector<Item> stack{{&root, 0.0}};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        if (item.node->Children.empty()) {
            tips[item.node->Caption] = item.depth;
            continue;
        }
        // Each inner node gathers its tips by a second walk from itself down. This repeats work
        // for nested nodes, which is cheap for trees of a few tips.
        std::vector<std::string> below;
        std::vector<const tree::MyNode*> walk{item.node};
        while (!walk.empty()) {
            const tree::MyNode* n = walk.back();
            walk.pop_back();
            if (n->Children.empty()) below.push_back(n->Caption);
            for (const auto& c : n->Children) walk.push_back(c.get());
        }
        std::sort(below.begin(), below.end());
        // A node with a single tip below it adds no cluster, so a chain of one-child nodes leaves
        // no mark in the text.
        if (below.size() > 1) clusters.push_back(Join(below, ","));
        for (const auto& c : item.node->Children) stack.push_back({c.get(), item.depth + c->BranchLen});
    }
    std::sort(clusters.begin(), clusters.end());
    std::vector<std::string> tipTexts;
    for (const auto& [name, depth] : tips) {
        char buffer[64];
        // Six decimals hide rounding differences between readers but still show the 1e-05 branch
        // in kTrees: a tip at 3.00001 prints as 3.000010.
        std::snprintf(buffer, sizeof buffer, "%s=%.6f", name.c_str(), depth);
        tipTexts.push_back(buffer);
    }
    // With captions kept as written, the first of kTrees gives
    // "1,12|1,12,Homo,Pan_t|Homo,Pan_t;1=1.625000,12=0.425000,Homo=0.150000,Pan_t=0.250000".
    // Homo's depth is 0.05 + 0.1.
    return Join(clusters, "|") + ";" + Join(tipTexts, ",");
}

std::string CanonOfNewick(const std::string& newick) {
    std::unique_ptr<tree::MyNode> root;
    std::string error;
    // A text that cannot be read fails the test but does not end it. With no root the result is an
    // empty string, which a real tree cannot give because its text holds at least the ";".
    EXPECT_TRUE(tree::ReadNHTree(newick, root, false, error, "")) << newick << error;
    return root ? Canon(*root) : std::string();
}

// Blank pieces are skipped, so "3  7" split at blanks gives two numbers and no zero between them.
std::vector<double> Numbers(const std::string& text, char separator) {
    std::vector<double> values;
    std::istringstream in(text);
    for (std::string v; std::getline(in, v, separator);)
        if (!TrimBlanks(v).empty()) values.push_back(std::strtod(v.c_str(), nullptr));
    return values;
}

// With asUnsigned16 a negative sample is printed as its 16-bit pattern, so -1 becomes 65535. This
// is the form in which the trace_dump channels are compared.
template <class T>
std::string Csv(const std::vector<T>& values, bool asUnsigned16 = false) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(asUnsigned16 ? static_cast<long>(static_cast<std::uint16_t>(values[i]))
                                                             : static_cast<long>(values[i]));
    return text;
}

// Results from extract_seq are compared with "-" where the readers here give "N".
std::string NAsDash(std::string bases) {
    std::replace(bases.begin(), bases.end(), 'N', '-');
    return bases;
}

// "12" consists of digits, which XML does not allow as an id, so a label of this kind has to
// survive apart from any id made for it.
const Names kTraceNames = {"Homo", "Pan_t", "12"};
const Names kRnaSeqs = {"ACGUUAGC-A", "ACGUUAGCUA", "ACCUUAG-UA"};
// The 1e-05 branch tests exponents: reading it as 1 would move Pan_t from depth 3.00001 to 4.
const Names kTrees = {"((Homo:0.1,Pan_t:0.2):0.05,(12:0.3,1:1.5):0.125);",
                      "(((12:1,Homo:2):0.5,1:0.25):0.75,(Pan_t:3,Gorilla:0.5):1e-05);"};

}  // namespace

TEST(NeXMLTraceOracles, IndependentReadersAgree) {
    test::TempFolder temp;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // The files must be written before the oracle runs, because its single run reads them from
    // this folder. It also leaves there the dendropy and trace files that the later checks open.
    WriteNeXML(temp / "ours-dna.xml", kRnaSeqs, kTraceNames, 3, false, true);
    WriteNeXML(temp / "ours-protein.xml", {"MKVL*", "MRV-A"}, {"p1", "p2"}, 2, true, false);
    SeqToNEXML({"1.5 -2 0.25", "3 1e-05 7"}, {"x", "y"}, 2, NeXMLDataType::Continuous, "FromKORVI", "l",
               temp / "ours-continuous.xml");
    std::string trees = kTrees[0] + "\n" + kTrees[1] + "\n";
    std::string errors;
    ASSERT_TRUE(MultNHTreeToNEXML(trees, "FromKORVI", "FromKORVI", NeXMLTreeType::FloatTree, temp / "ours-trees.xml",
                                  errors))
        << errors;

    const std::map<std::string, std::string> found = RunNeXMLOracles(temp);
    // A missing key is reported by name and yields "(none)", so the comparison fails as well but
    // the rest of the test goes on.
    auto result = [&](const std::string& key) {
        const auto it = found.find(key);
        EXPECT_NE(it, found.end()) << "the oracles gave no " << key;
        return it == found.end() ? std::string("(none)") : it->second;
    };

    // DendroPy reads our characters; DNA comes out with T.
    for (std::size_t i = 0; i < kTraceNames.size(); ++i) {
        std::string dna = ReplaceAll(kRnaSeqs[i], "U", "T");
        std::string symbols = result("chars\tours-dna.xml\tdendropy\t" + kTraceNames[i]);
        EXPECT_EQ(RemoveString(symbols, " "), dna);
    }
    EXPECT_EQ(RemoveString(result("chars\tours-protein.xml\tdendropy\tp2"), " "), "MRV-A");
    // The doubles are compared exactly, so 1e-05 has to come through the file without loss of
    // digits.
    EXPECT_EQ(Numbers(result("chars\tours-continuous.xml\tdendropy\ty"), ' '), (std::vector<double>{3, 1e-05, 7}));
    // DendroPy and Biopython read our trees as the Newick text says.
    for (std::size_t i = 0; i < kTrees.size(); ++i) {
        // The expected text comes from the Newick source and not from the NeXML file, so an error
        // in writing cannot appear on both sides.
        const std::string expected = CanonOfNewick(kTrees[i]);
        for (const char* reader : {"dendropy", "biopython"})
            EXPECT_EQ(result(std::string("tree\tours-trees.xml\t") + reader + "\t" + std::to_string(i)), expected)
                << reader << " tree " << i;
    }

    // NeXML written by DendroPy reads here.
    NeXMLDoc doc;
    ASSERT_TRUE(LoadNEXMLDoc(temp / "dendropy-trees.xml", doc));
    ASSERT_EQ(doc.colTrees.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const tree::MyNode* root = nullptr;
        std::string newick;
        doc.colTrees.at(i).GetTree(root, newick, true, doc.colOTUSets.find(doc.sTreesOTUS));
        EXPECT_EQ(CanonOfNewick(newick), result("wrote\tdendropy-trees.xml\ttree\t" + std::to_string(i))) << newick;
    }
    NeXMLDoc continuous;
    ASSERT_TRUE(LoadNEXMLDoc(temp / "dendropy-continuous.xml", continuous));
    cNEXMLDataSet& matrix = continuous.colDataSets.at(0);
    std::string dataText = matrix.GetData().sDataStr;
    const cNEXMLOTUSet* otus = continuous.colOTUSets.find(matrix.sOTUS);
    ASSERT_NE(otus, nullptr);
    const std::vector<std::string> lines = SplitAt(dataText, "\r\n");
    EXPECT_EQ(lines[0], "3 3");
    for (std::size_t row = 1; row <= 3; ++row) {
        // A row begins with the OTU's id in an 11-character field, and the numbers follow it. The
        // oracle's keys use labels, so the id is first looked up in the OTU set that the matrix
        // names.
        const std::string id = TrimBlanks(lines[row].substr(0, 11));
        const std::string label = *otus->colOTUS.find(id);
        EXPECT_EQ(Numbers(lines[row].substr(11), ' '), Numbers(result("wrote\tdendropy-continuous.xml\tchars\t" + label), ' '))
            << label;
    }

    // Traces: this reader, Biopython and io_lib on the same files.
    for (const char* file : {"plain.ab1", "long.ab1", "fwo-order.ab1", "negative.ab1", "preamble.ab1"}) {
        SCOPED_TRACE(file);
        const std::string key = std::string("trace\t") + file + "\t";
        clsABI reader;
        std::string error;
        std::int16_t largest = 0;
        ASSERT_TRUE(reader.ReadTrace(temp / file, error, nullptr, true, largest)) << error;
        const std::string bases = reader.GetBaseCalls();
        EXPECT_EQ(NAsDash(bases), result(key + "extract_seq\tseq"));
        EXPECT_EQ(Csv(reader.GetPeakLocations()), result(key + "trace_dump\tpeaks"));
        // Presence is tested with count, since result() would record a failure. The else branch
        // lets preamble.ab1 alone go without Biopython's answer.
        const bool biopython = found.count(key + "biopython\tseq") > 0;
        if (biopython) {
            EXPECT_EQ(bases, result(key + "biopython\tseq"));
            EXPECT_EQ(Csv(reader.GetPeakLocations()), result(key + "biopython\tpeaks"));
        } else {
            EXPECT_EQ(std::string(file), "preamble.ab1") << "Biopython reads no file with a preamble";
        }
        for (const char* base : {"A", "C", "G", "T"}) {
            const std::vector<std::int16_t> channel = reader.GetChannel(base[0]);
            // Biopython's samples are compared as signed numbers and trace_dump's as unsigned
            // ones, so a sample of -5 must be "-5" here and "65531" in the next check.
            if (biopython) { EXPECT_EQ(Csv(channel), result(key + "biopython\t" + base)) << base; }
            EXPECT_EQ(Csv(channel, true), result(key + "trace_dump\t" + base)) << base;
        }
        // The general trace reader must give the same bases as the ABI class used directly.
        TraceReading reading;
        ASSERT_TRUE(ReadTraceReading(temp / file, reading));
        EXPECT_EQ(reading.bases, bases);
    }
    for (const char* file : {"plain.scf", "plain.ztr"}) {
        SCOPED_TRACE(file);
        const std::string key = std::string("trace\t") + file + "\t";
        TraceReading reading;
        ASSERT_TRUE(ReadTraceReading(temp / file, reading));
        EXPECT_EQ(NAsDash(reading.bases), result(key + "extract_seq\tseq"));
        EXPECT_EQ(Csv(reading.peaks), result(key + "trace_dump\tpeaks"));
        // The four traces lie in the order A, C, G, T, which ties index c to the letter in the
        // key.
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_EQ(Csv(reading.traces[c]), result(key + "trace_dump\t" + std::string(1, "ACGT"[c])));
        std::string report, sequence, name;
        std::int32_t length = 0;
        ReadOneTraceFile(temp / file, report, sequence, name, length);
        // The fifth base stays "N" here, although extract_seq's form of it is "-".
        EXPECT_EQ(sequence, "ACGTNACGTTGCAACGTAGC");
        EXPECT_EQ(length, 20);
        EXPECT_EQ(name, "plain");
        // rfind with position 0 can match at the start alone, so this tests that the report begins
        // with the path and a rule of 48 dashes.
        EXPECT_EQ(report.rfind(temp / file + "\r\n" + std::string(48, '-') + "\r\n", 0), 0u) << report;
    }
}

TEST(TraceLib, AFileTheLibraryCannotReadRaisesTheError) {
    test::TempFolder temp;
    test::WriteWholeFile(temp / "x.txt", "not a trace");
    // The outputs are filled beforehand so that the checks at the end can show that a refused file
    // leaves the sequence and the length as they were.
    std::string report = "kept", sequence = "kept", name = "kept";
    std::int32_t length = 7;
    const CaughtError e = test::Raised([&] { ReadOneTraceFile(temp / "x.txt", report, sequence, name, length); });
    EXPECT_EQ(e.number, 1);
    EXPECT_EQ(e.source, "ReadOneTraceFile");
    EXPECT_TRUE(e.refusal);
    EXPECT_EQ(e.description, "The trace reader (ABI, SCF, ZTR and the like) cannot read the file " + temp / "x.txt" +
                                 ". Is it not a trace file? Please check.");
    EXPECT_EQ(sequence, "kept");
    EXPECT_EQ(length, 7);
}
