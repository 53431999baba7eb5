// NeXML documents: the writers' exact layout, reading what they write, the
// reader's rules on hand-made documents, and documents it must refuse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "seqio/formats/NeXMLExport.h"
#include "seqio/formats/NeXMLModel.h"
#include "seqio/formats/NeXMLWrite.h"
#include "support/CommandOutput.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

using Names = std::vector<std::string>;

// Exercises NeXML in both directions: sequences, trees and number tables are written to a
// temporary folder, compared with the expected text and loaded again, while hand-made documents
// probe the reader alone. Loading fills a NeXMLDoc; turning a data set or a tree into usable form
// is a later call, so a document can load and still be refused at conversion. Python's XML parser
// serves as a second judge of what is well formed. Failures show up in two ways, which the tests
// keep apart: a message on the scripted host with a false result, or a raised refusal.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<nex:nexml version=\"0.9\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.nexml.org/2009 ../xsd/nexml.xsd\" xmlns:nex=\"http://www.nexml.org/2009\" "
    "xmlns=\"http://www.nexml.org/2009\">";

// Checks with EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in
// a function that returns one. After a failed load the caller goes on with whatever the document
// then holds.
NeXMLDoc Load(const std::string& text) {
    NeXMLDoc doc;
    EXPECT_TRUE(LoadNEXMLText(text, "t.xml", doc));
    return doc;
}

// Tip names come from the set when one is given; the same pointer supplies both the flag and the
// set.
std::string Newick(cNEXMLTree& tree, const cNEXMLOTUSet* otus) {
    const tree::MyNode* root = nullptr;
    std::string text;
    tree.GetTree(root, text, otus != nullptr, otus);
    return text;
}

// Declares the default namespace and the xsi prefix, so a body can use plain element names and
// xsi:type. No line break is added: the body begins on the line of the root element, which the
// tests on error positions count on.
std::string Doc(const std::string& body) {
    return "<nexml xmlns=\"http://www.nexml.org/2009\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
           body + "</nexml>";
}

// What Python's XML parser (expat, strict XML 1.0) makes of each file: "refused",
// or the otu labels and seq texts, one per line ("otu\tLABEL", "seq\tTEXT").
std::map<std::string, std::string> ReadByExpat(const std::vector<std::string>& files) {
    // The output encoding is set in the command so that names come back as UTF-8, whatever the
    // environment of the test run says.
    EXPECT_TRUE(test::Installed("/usr/bin/python3", "python3"));
    std::string command = "PYTHONIOENCODING=utf-8 /usr/bin/python3 " + std::string(KORVI_SOURCE_DIR) +
                          "/tests/seqio/oracles/xml10_reader.py";
    // Single quotes let a path hold blanks; a path with a single quote in it would break the
    // command.
    for (const std::string& file : files) command += " '" + file + "'";
    std::map<std::string, std::string> read;
    std::istringstream lines(test::CommandOutput(command));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        const std::string file = line.substr(0, tab);
        const std::string rest = line.substr(tab + 1);
        // A "refused" line replaces whatever was gathered for its file. A bare "read" line adds no
        // entry, so a document with neither otu nor seq has no key in the map: at() would throw
        // for it, and operator[] gives an empty text.
        if (rest.rfind("refused", 0) == 0)
            read[file] = "refused";
        else if (rest != "read")
            read[file] += rest + "\n";
    }
    return read;
}

// The refusal a call raises: its sentence, or what it did instead.
std::string RefusalOf(const std::function<void()>& call) {
    const CaughtError e = test::Raised(call);
    // The three outcomes give texts that begin differently, so a comparison from the first
    // character fails both when nothing was raised and when a true error carries the expected
    // sentence.
    if (e.number == 0) return "no refusal";
    return e.refusal ? e.description : "a true error: " + e.description;
}

}  // namespace

TEST(NeXMLWrite, SequencesHaveTheLayoutAndReadBack) {
    test::TempFolder temp;
    const std::string path = temp / "s.xml";
    // The buffers hold RNA letters while the type is Dna: ACGU goes to the file as ACGT, UUAG as
    // TTAG. Ids are made by counting from 1 (t1, r1, c1), with one char element for each of the
    // four columns.
    ASSERT_TRUE(SeqToNEXML({"ACGU", "UUAG"}, {"a", "b c"}, 2, NeXMLDataType::Dna, "FromKORVI", "lab", path));
    EXPECT_EQ(test::ReadWholeFile(path),
              kHead +
                  "\r\n  <otus id=\"FromKORVI\" label=\"lab\">\r\n    <otu id=\"t1\" label=\"a\"/>\r\n    "
                  "<otu id=\"t2\" label=\"b c\"/>\r\n  </otus>\r\n  "
                  "<characters otus=\"FromKORVI\" id=\"m1\" xsi:type=\"nex:DnaSeqs\">\r\n    <format>\r\n      "
                  "<char id=\"c1\"/>\r\n      <char id=\"c2\"/>\r\n      <char id=\"c3\"/>\r\n      "
                  "<char id=\"c4\"/>\r\n    </format>\r\n    <matrix>\r\n      "
                  "<row otu=\"t1\" id=\"r1\">\r\n        <seq>ACGT\r\n        </seq>\r\n      </row>\r\n      "
                  "<row otu=\"t2\" id=\"r2\">\r\n        <seq>TTAG\r\n        </seq>\r\n      </row>\r\n    "
                  "</matrix>\r\n  </characters>\r\n</nex:nexml>");

    NeXMLDoc doc;
    ASSERT_TRUE(LoadNEXMLDoc(path, doc));
    ASSERT_EQ(doc.colOTUSets.size(), 1u);
    EXPECT_EQ(doc.colOTUSets.keyAt(0), "FromKORVI");
    // The label is "b c" in the file; the underscore comes in on reading.
    EXPECT_EQ(*doc.colOTUSets.at(0).colOTUS.find("t2"), "b_c");
    ASSERT_EQ(doc.colDataSets.size(), 1u);
    const NeXMLData& data = doc.colDataSets.at(0).GetData();
    EXPECT_TRUE(data.bIsSeq);
    // The line break and blanks that the writer puts before the closing seq tag must not end up in
    // the sequence.
    EXPECT_EQ(data.SeqArray, (Names{"ACGU", "UUAG"})) << "the buffer's U comes back";
    // Rows are named by the OTU's id, not by its label; the label has to be looked up in the OTU
    // set.
    EXPECT_EQ(data.SeqNameArray, (Names{"t1", "t2"}));
}

TEST(NeXMLWrite, EmptyAndOtherTypes) {
    test::TempFolder temp;
    // With a count of 0 the elements are still written as an opening and a closing tag with
    // nothing between them.
    SeqToNEXML({}, {}, 0, NeXMLDataType::Protein, "x", "y", temp / "e.xml");
    EXPECT_NE(test::ReadWholeFile(temp / "e.xml").find("<otus id=\"x\" label=\"y\">\r\n    </otus>"), std::string::npos);
    EXPECT_NE(test::ReadWholeFile(temp / "e.xml").find("<matrix>\r\n      </matrix>"), std::string::npos);
    struct Case {
        bool protein, rna;
        const char* type;
    };
    // The first flag wins: with protein true the type is ProteinSeqs whatever the second says.
    // With protein false, a true second flag gives DnaSeqs and a false one RnaSeqs, so go by this
    // table and not by the flag's name.
    for (const Case c : {Case{true, true, "nex:ProteinSeqs"}, Case{false, true, "nex:DnaSeqs"},
                         Case{false, false, "nex:RnaSeqs"}}) {
        WriteNeXML(temp / "w.xml", {"MKU"}, {"p"}, 1, c.protein, c.rna);
        NeXMLDoc doc;
        ASSERT_TRUE(LoadNEXMLDoc(temp / "w.xml", doc));
        EXPECT_EQ(doc.colDataSets.at(0).sXsiType, c.type);
        // The U must survive each of the three types, including DnaSeqs, where the file itself
        // holds T.
        EXPECT_EQ(doc.colDataSets.at(0).GetData().SeqArray[0], "MKU") << c.type;
    }
}

TEST(NeXMLWrite, TreesFollowTheWorkedExampleAndRelabelWholeNames) {
    test::TempFolder temp;
    const std::string path = temp / "t.xml";
    // Three tips take n0 to n2 in reading order, so the root becomes n3 and the inner node above A
    // and B n4. OTU ids of trees count from t0, those of sequences from t1.
    std::string trees = "((A:0.1,B:2.5):1e-05,C:3);";
    std::string errors;
    ASSERT_TRUE(MultNHTreeToNEXML(trees, "FromKORVI", "FromKORVI", NeXMLTreeType::FloatTree, path, errors));
    const std::string text = test::ReadWholeFile(path);
    // Pins the order of the elements too: the root node comes first, then the others, then the
    // edges, each pointing from parent to child. The length 1e-05 is written as 1E-05.
    EXPECT_NE(text.find("<tree id=\"KORVITree0\" xsi:type=\"nex:FloatTree\" label=\"KORVITree0\">\r\n      "
                        "<node id=\"n3\" label=\"n3\" root=\"true\"/>\r\n      "
                        "<node id=\"n0\" label=\"n0\" otu=\"t0\"/>\r\n      <node id=\"n1\" label=\"n1\" otu=\"t1\"/>\r\n"
                        "      <node id=\"n4\" label=\"n4\"/>\r\n      <node id=\"n2\" label=\"n2\" otu=\"t2\"/>\r\n"
                        "      <edge source=\"n4\" target=\"n0\" id=\"e0\" length=\"0.1\"/>\r\n"
                        "      <edge source=\"n4\" target=\"n1\" id=\"e1\" length=\"2.5\"/>\r\n"
                        "      <edge source=\"n3\" target=\"n4\" id=\"e2\" length=\"1E-05\"/>\r\n"
                        "      <edge source=\"n3\" target=\"n2\" id=\"e3\" length=\"3\"/>\r\n    </tree>"),
              std::string::npos)
        << text;

    // Numeric names and names inside other names: relabelling works on the parsed tree.
    trees = "((1:0.1,2:0.25):0.5,12:1e-07);\r\n(bad\r\n(12:1,(2:2,X:3):4);\r\ntrailing comment";
    // The result is false because one tree could not be parsed, yet the file is written with the
    // two good ones. The error counts trees from 0, so "(bad" is Tree 1. Replacing the name 2 in
    // the raw text would also hit the name 12 and the length 0.25.
    EXPECT_FALSE(MultNHTreeToNEXML(trees, "o", "l", NeXMLTreeType::FloatNetwork, path, errors));
    EXPECT_NE(errors.find("Error in ReadNHTree within MultNHTreeToNEXML: Tree 1\r\n"), std::string::npos) << errors;
    NeXMLDoc doc;
    ASSERT_TRUE(LoadNEXMLDoc(path, doc));
    const cNEXMLOTUSet& otus = doc.colOTUSets.at(0);
    // The first tree brings 1, 2 and 12; the last adds only X, which therefore gets t3, while its
    // 12 and 2 reuse their entries.
    ASSERT_EQ(otus.colOTUS.size(), 4u) << "every tree's OTUs are in the set";
    EXPECT_EQ(*otus.colOTUS.find("t3"), "X");
    ASSERT_EQ(doc.colTrees.size(), 2u);
    // A tree keeps the number of its place in the input: the skipped one leaves a gap between
    // KORVITree0 and KORVITree2.
    EXPECT_EQ(doc.colTrees.keyAt(1), "KORVITree2");
    EXPECT_EQ(doc.colTrees.at(1).sType, "nex:FloatNetwork");
    // The Newick text has five decimals, so the length 1e-07 shows as 0.00000.
    EXPECT_EQ(Newick(doc.colTrees.at(0), &otus), "((1:0.10000,2:0.25000):0.50000,12:0.00000);");
    EXPECT_EQ(Newick(doc.colTrees.at(1), &otus), "(12:1.00000,(2:2.00000,X:3.00000):4.00000);");
}

TEST(NeXMLWrite, NamesBeyondLatin1ComeBackWholeThroughOurReaderAndAnother) {
    test::TempFolder temp;
    // Names arrive as UTF-8; the file stays Latin-1 and what Latin-1 cannot hold
    // goes as character references, so that no two names collapse into "?1".
    const Names names = {"\u03A9mega", "\u65E5\u672C", "\u03B11", "\u03B21", "\u03B31", "M\u00FCller", "\u00C5ngstr\u00F6m",
                         "\U0001F600x"};
    Names rows(names.size(), "ACGT");
    // The label of the OTU set also holds a letter outside Latin-1, so it has to go through the
    // same escaping as the names.
    ASSERT_TRUE(SeqToNEXML(rows, names, static_cast<std::int32_t>(names.size()), NeXMLDataType::Dna, "FromKORVI",
                           "\u03A9.fas", temp / "seqs.xml"));
    std::string trees = "((\u03A9mega:1,\u65E5\u672C:1):1,\u03B11:1,(\u03B21:1,\u03B31:0.5):1,M\u00FCller:1);";
    std::string errors;
    ASSERT_TRUE(MultNHTreeToNEXML(trees, "FromKORVI", "FromKORVI", NeXMLTreeType::FloatTree, temp / "tree.xml", errors));

    const std::string seqText = test::ReadWholeFile(temp / "seqs.xml");
    EXPECT_EQ(seqText.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u);
    // U+03A9 is 937 in decimal, the form the writer uses for references.
    EXPECT_NE(seqText.find("label=\"&#937;mega\""), std::string::npos) << seqText;
    EXPECT_NE(seqText.find("label=\"M\xfcller\""), std::string::npos) << "Latin-1 letters stay single bytes";
    // The search starts after the first line break because the XML declaration has question marks
    // of its own.
    EXPECT_EQ(seqText.find('?', seqText.find('\n')), std::string::npos) << seqText;

    NeXMLDoc doc;
    ASSERT_TRUE(LoadNEXMLDoc(temp / "seqs.xml", doc));
    const cNEXMLOTUSet& otus = doc.colOTUSets.at(0);
    ASSERT_EQ(otus.colOTUS.size(), names.size());
    for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(otus.colOTUS.at(k), names[k]);
    EXPECT_EQ(otus.sLabel, "\u03A9.fas");
    // A successful load replaces the former contents of the document: the first OTU set is now the
    // one from the tree file, whose ids the tips refer to.
    ASSERT_TRUE(LoadNEXMLDoc(temp / "tree.xml", doc));
    EXPECT_EQ(Newick(doc.colTrees.at(0), &doc.colOTUSets.at(0)),
              "((\u03A9mega:1.00000,\u65E5\u672C:1.00000):1.00000,\u03B11:1.00000,(\u03B21:1.00000,\u03B31:0.50000):1.00000,"
              "M\u00FCller:1.00000);");

    // Bytes that only look like UTF-8 (a surrogate, a non-character, an overlong
    // NUL) are read as the Latin-1 text they are, not written as references
    // no XML reader takes.
    ASSERT_TRUE(SeqToNEXML({"A", "C", "G"}, {"a\xED\xA0\x80", "b\xEF\xBF\xBF", "c\xC0\x80"}, 3, NeXMLDataType::Dna,
                           "FromKORVI", "FromKORVI", temp / "odd.xml"));
    ASSERT_TRUE(LoadNEXMLDoc(temp / "odd.xml", doc));
    // Each byte becomes the character of the same number: ED A0 80 gives U+00ED, U+00A0 and
    // U+0080, so a name of four bytes comes back as four characters.
    EXPECT_EQ(doc.colOTUSets.at(0).colOTUS.at(0), "a\u00ED\u00A0\u0080");
    EXPECT_EQ(doc.colOTUSets.at(0).colOTUS.at(1), "b\u00EF\u00BF\u00BF");
    EXPECT_EQ(doc.colOTUSets.at(0).colOTUS.at(2), "c\u00C0\u0080");

    // The other parser must report all OTU labels first and then the rows, in the order in which
    // they were written.
    std::string expected;
    for (const std::string& name : names) expected += "otu\t" + name + "\n";
    for (std::size_t k = 0; k < names.size(); ++k) expected += "seq\tACGT\n";
    std::map<std::string, std::string> read = ReadByExpat({temp / "seqs.xml", temp / "tree.xml"});
    EXPECT_EQ(read[temp / "seqs.xml"], expected);
    // Only the six names that occur in the tree are listed, in the order they appear there, and
    // there are no seq lines.
    EXPECT_EQ(read[temp / "tree.xml"], "otu\t\u03A9mega\notu\t\u65E5\u672C\notu\t\u03B11\notu\t\u03B21\notu\t\u03B31\n"
                                       "otu\tM\u00FCller\n");
}

TEST(NeXMLRead, FollowsTheDocumentsRules) {
    // One document gathers many rules: edges stand before the nodes they join, an edge has no
    // length, an OTU has no label, and a row names an OTU outside the set. Each check below picks
    // out one part of it.
    NeXMLDoc doc = Load(Doc(
        "<nex:otus xmlns:nex=\"http://www.nexml.org/2009\" id=\"os\"><nex:otu id=\"o1\" label=\" Homo  sapiens \"/>"
        "<nex:otu id=\"o2\"/><nex:otu id=\"o3\" label=\"C\"/></nex:otus>"
        "<trees id=\"ts\" otus=\"os\"><network id=\"w\" xmlns:s=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "s:type=\"nex:FloatNetwork\">"
        "<edge id=\"e1\" source=\"r\" target=\"a\" length=\"1\"/><edge id=\"e2\" source=\"r\" target=\"b\" length=\"2\"/>"
        "<edge id=\"e3\" source=\"a\" target=\"h\" length=\"0.5\"/><edge id=\"e4\" source=\"b\" target=\"h\" length=\"0.25\"/>"
        "<edge id=\"e5\" source=\"a\" target=\"c\"/>"
        "<node id=\"h\" otu=\"o1\"/><node id=\"a\"/><node id=\"b\"/><node id=\"r\"/><node id=\"c\" otu=\"o3\"/>"
        "</network><tree id=\"t2\" xsi:type=\"nex:FloatTree\"><node id=\"x\" otu=\"o2\" root=\"true\"/>"
        "<node id=\"y\" root=\"false\"/></tree></trees>"
        "<characters id=\"d\" otus=\"os\" xsi:type=\"nex:DnaSeqs\"><format/><matrix><row id=\"r1\" otu=\"o1\">"
        "<seq>AC\n  Tt\nG</seq></row></matrix></characters>"
        "<characters id=\"c\" otus=\"os\" xsi:type=\"nex:ContinuousCells\"><matrix><row id=\"r1\" otu=\"o2\">"
        "<cell char=\"x\" state=\"1.5\"/><cell char=\"y\" state=\"2\"/><cell state=\"0.25\"/></row>"
        "<row id=\"r2\" otu=\"a_very_long_id\"><cell state=\"3\"/><cell state=\"-4\"/><cell state=\"5e-1\"/></row>"
        "</matrix></characters>"
        "<characters id=\"rs\" otus=\"os\" xsi:type=\"nex:RestrictionSeqs\"><matrix><row id=\"r1\" otu=\"o1\">"
        "<seq>01101</seq></row><row id=\"r2\" otu=\"o2\"><seq>011</seq></row></matrix></characters>"
        "<characters id=\"u\" xsi:type=\"nex:DnaCells\"/>"));
    ASSERT_EQ(doc.colOTUSets.size(), 1u) << "prefixed elements are read by their local names";
    const cNEXMLOTUSet& otus = doc.colOTUSets.at(0);
    // Outer blanks are trimmed and each inner blank becomes one underscore, so two blanks give
    // two.
    EXPECT_EQ(*otus.colOTUS.find("o1"), "Homo__sapiens");
    // Without a label the id serves as the name.
    EXPECT_EQ(*otus.colOTUS.find("o2"), "o2");
    EXPECT_EQ(doc.sTreesOTUS, "os");

    cNEXMLTree& network = doc.colTrees.at(0);
    EXPECT_EQ(network.sType, "nex:FloatNetwork") << "xsi:type under another prefix of the namespace";
    // No node is marked root: the one no edge leads to; the hybrid appears under both parents.
    EXPECT_EQ(Newick(network, &otus),
              "((Homo__sapiens:0.50000,C:0.00000):1.00000,(Homo__sapiens:0.25000):2.00000);");
    EXPECT_FALSE(doc.colTrees.at(1).bRooted) << "the last root attribute counts";
    EXPECT_EQ(Newick(doc.colTrees.at(1), &otus), "();") << "a lone tip, as the Newick writer shows one";

    const NeXMLData& dna = doc.colDataSets.at(0).GetData();
    // Line breaks and blanks inside the seq element are dropped. Only a capital T becomes U in the
    // converted array, so a small t stays; the matrix row keeps the letters as the document has
    // them.
    EXPECT_EQ(dna.SeqArray, (Names{"ACUtG"}));
    EXPECT_EQ(doc.colDataSets.at(0).Matrix.at(0).sDataSeq, "ACTtG");
    // Names are padded to ten columns and followed by a blank; a longer name is not cut. The
    // numbers stay as the text that was read, so 5e-1 is not rewritten as 0.5.
    EXPECT_EQ(doc.colDataSets.at(1).GetData().sDataStr,
              "2 3\r\no2         1.5 2 0.25 \r\na_very_long_id 3 -4 5e-1 \r\n");
    EXPECT_REFUSAL(doc.colDataSets.at(2).GetData()) << "a restriction row shorter than the first";
    // A type that is none of the known kinds does not fail: it loads, and its conversion yields a
    // data set with no OTUs.
    EXPECT_EQ(DataKindOf(doc.colDataSets.at(3).sXsiType), NeXMLDataKind::Other);
    EXPECT_EQ(doc.colDataSets.at(3).GetData().lNumOTU, 0);

    NeXMLDoc restriction = Load(Doc("<characters id=\"rs\" xsi:type=\"nex:RestrictionSeqs\"><matrix>"
                                    "<row id=\"1\" otu=\"o1\"><seq>0110</seq></row><row id=\"2\" otu=\"o2\"><seq>10101"
                                    "</seq></row></matrix></characters>"));
    // The first row sets the number of characters. A longer row is cut to it, so 10101 loses its
    // last digit, whereas a shorter row, as above, is refused.
    EXPECT_EQ(restriction.colDataSets.at(0).GetData().sDataStr, "2 4\r\no1         0 1 1 0\r\no2         1 0 1 0\r\n");
}

TEST(NeXMLRead, BrokenTreesFailTheirConversionOnly) {
    struct Case {
        const char* what;
        std::string tree;
        const char* says;
    };
    // The cycle needs its root attribute: each of its two nodes has an edge leading to it, so no
    // root could be found from the edges alone. The length "nan" is refused although common number
    // parsers accept it.
    const Case cases[] = {
        {"edge to no node", "<node id=\"a\"/><edge id=\"e\" source=\"a\" target=\"zz\"/>", "joins a node"},
        {"length no number", "<node id=\"a\"/><node id=\"b\" otu=\"o\"/><edge id=\"e\" source=\"a\" target=\"b\" "
                             "length=\"1,5\"/>",
         "no number"},
        {"length not finite", "<node id=\"a\"/><node id=\"b\" otu=\"o\"/><edge id=\"e\" source=\"a\" target=\"b\" "
                              "length=\"nan\"/>",
         "no number"},
        {"cycle", "<node id=\"a\" root=\"true\"/><node id=\"b\"/><edge id=\"e\" source=\"a\" target=\"b\"/>"
                  "<edge id=\"f\" source=\"b\" target=\"a\"/>",
         "cycle"},
        {"tip outside the set", "<node id=\"a\"/><node id=\"b\" otu=\"q\"/><edge id=\"e\" source=\"a\" target=\"b\"/>",
         "not in the OTU set"},
        {"no nodes", "", "no nodes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading must succeed for each of these trees, which Load itself checks; the fault shows
        // only when the tree is turned into Newick text.
        NeXMLDoc doc = Load(Doc("<otus id=\"s\"><otu id=\"o\"/></otus><trees otus=\"s\"><tree id=\"t\">" + c.tree +
                                "</tree></trees>"));
        const CaughtError e = test::Raised([&] { Newick(doc.colTrees.at(0), &doc.colOTUSets.at(0)); });
        EXPECT_NE(e.description.find(c.says), std::string::npos) << e.description;
    }
}

TEST(NeXMLRead, RefusesBadDocumentsWithAMessage) {
    test::TempFolder temp;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // Filled beforehand so that each failed load below can be seen to leave the earlier contents
    // alone.
    NeXMLDoc doc = Load(Doc("<otus id=\"kept\"/>"));
    // In the long line, 17 characters come before the run of i, then a million of them, then 16 up
    // to the equals sign: the unquoted 1 is character 1000034. The excerpt starts 30 characters
    // earlier, which leaves 14 of the i. In the sums, "/" binds tighter than "+", so the path is
    // complete before it is joined to the text.
    const struct {
        const char* what;
        std::string text;
        std::string says;
    } cases[] = {
        {"no root", "<?xml version=\"1.0\"?>\n", "Parse Error line "},
        {"unclosed", "<nexml>\n<otus id=\"a\">\n</nexml>", "Parse Error line 3, character "},
        // A document on one line of any length: the message shows the place of the error.
        {"one long line", "<nexml><otus id=\"" + std::string(1'000'000, 'i') + "\"><otu id=\"o\" x=1/></otus></nexml>",
         "Parse Error line 1, character 1000034\r\n..." + std::string(14, 'i') +
             "\"><otu id=\"o\" x=1/></otus></nexml>\r\n(Error parsing element attribute in "},
        // XML of other kinds begins as NeXML does.
        {"SeqXML", "<?xml version=\"1.0\"?>\n<seqXML seqXMLversion=\"0.4\"><entry id=\"P1\" source=\"x\">"
                   "<AAseq>MKV</AAseq></entry></seqXML>\n",
         "The file " + temp / "bad.xml" + " is XML of another kind: its document element is <seqXML>, where a NeXML "
                                         "document has <nexml>. Only NeXML documents are read as XML."},
        {"UniProt XML", "<?xml version=\"1.0\"?>\n<uniprot xmlns=\"http://uniprot.org/uniprot\"><entry><accession>P1"
                        "</accession><sequence length=\"3\">MKV</sequence></entry></uniprot>\n",
         "The file " + temp / "bad.xml" + " is XML of another kind: its document element is <uniprot>"},
    };
    for (const auto& c : cases) {
        // Each failing load shows one message, so one answer is queued for each.
        ui.answerMessage(MsgResult::OK);
        test::WriteWholeFile(temp / "bad.xml", c.text);
        EXPECT_FALSE(LoadNEXMLDoc(temp / "bad.xml", doc)) << c.what;
        // Prints 300 characters at most, so that a message which did quote the whole
        // million-character line would not flood the test log.
        EXPECT_EQ(ui.messages.back().text.rfind(c.says, 0), 0u) << ui.messages.back().text.substr(0, 300);
        EXPECT_LT(ui.messages.back().text.size(), 400u);
        EXPECT_NE(ui.messages.back().text.find(temp / "bad.xml"), std::string::npos);
        EXPECT_EQ(doc.colOTUSets.keyAt(0), "kept");
    }
    ui.answerMessage(MsgResult::OK);
    // An address is turned down with a message before any attempt to open it, and it counts as a
    // failed load like the others.
    EXPECT_FALSE(LoadNEXMLDoc("https://example.org/a.xml", doc));
    EXPECT_NE(ui.messages.back().text.find("not fetched from the network"), std::string::npos);

    // An external entity is never loaded; an internal one is not expanded.
    test::WriteWholeFile(temp / "secret.txt", "SECRET");
    // The DOCTYPE has to stand before the root element, which works because Doc writes no XML
    // declaration. The load must succeed; only the content of the external file has to stay out of
    // the label.
    NeXMLDoc entities = Load("<!DOCTYPE nexml [<!ENTITY x SYSTEM \"file://" + temp / "secret.txt" +
                             "\"><!ENTITY y \"yy\">]>" +
                             Doc("<otus id=\"s\"><otu id=\"o\" label=\"&x;&y;\"/></otus>"));
    EXPECT_EQ(entities.colOTUSets.at(0).colOTUS.at(0).find("SECRET"), std::string::npos);

    // A repeated id is well-formed XML, so it takes the other way out: the loader raises an error
    // with this number where the malformed documents above give a message and false.
    EXPECT_REFUSAL(LoadNEXMLText(Doc("<otus id=\"a\"/><otus id=\"a\"/>"), "d.xml", doc), 457)
        << "a repeated id was accepted";
}

TEST(NeXMLExport, TablesAndTreeTexts) {
    // The header announces three rows, so the fourth line is ignored. The blank before "a" and the
    // one after "3.5 4" are trimmed, as are the carriage returns.
    std::string text = "3 2\r\n a 1 2\r\nb 3.5 4 \r\nc -1 0\r\nignored\r\n";
    NonSeqTable table;
    ASSERT_TRUE(ReadNonSeqTable(text, table));
    EXPECT_EQ(table.names, (Names{"a", "b", "c"}));
    EXPECT_EQ(table.values, (Names{"1 2", "3.5 4", "-1 0"}));
    // A false result means that the header is not two whole numbers above zero, so the text is no
    // such table at all. A usable header over rows that do not fit it is refused instead, as the
    // next loop checks.
    for (std::string bad : {"0 3\na 1", "3 0\na 1", "x 3\na 1", "1x 1\na 1", "1 1.5\na 1", "-1 1\na 1", "1\na 1"})
        EXPECT_FALSE(ReadNonSeqTable(bad, table)) << bad;
    for (std::string broken : {"3 2\na 1\nb 2", "2 2\na 1\nb"}) EXPECT_REFUSAL(ReadNonSeqTable(broken, table));

    std::string refusal;
    // The cut runs from the first opening bracket to the last semicolon, which drops the title and
    // the closing comment.
    EXPECT_EQ(CutNewickTrees("#title\n((a,b),c);\n(a,(b,c));\n[end]", refusal), "((a,b),c);\n(a,(b,c));");
    EXPECT_EQ(CutNewickTrees("no tree", refusal), "");
    EXPECT_EQ(refusal, "Not a NH tree. Here are the first 300 characters: \r\nno tree");
    // Here a bracket is found but no semicolon ends the tree, so the message quotes the text from
    // that bracket on; without any bracket it quotes the beginning of the text.
    EXPECT_EQ(CutNewickTrees("x(a,b)", refusal), "");
    EXPECT_EQ(refusal, "Not a NH tree. Here are the last 300 characters: \r\n(a,b)");
    // A "(" or ";" in a comment neither begins nor ends the trees; a NEXUS
    // file's trees are read by NEXUS's rules, TRANSLATE and comments alike.
    EXPECT_EQ(CutNewickTrees("[by x; (v2)]\n((a,b),c);\n(a,(b,c));\n[end; x]", refusal), "((a,b),c);\n(a,(b,c));");
    // The numbers 1 to 3 are replaced by the names of the TRANSLATE list, and the tree names and
    // the [&U] mark are left out.
    EXPECT_EQ(CutNewickTrees("#NEXUS\n[a (first; comment]\nBEGIN TREES;\n TRANSLATE 1 a, 2 b, 3 c;\n"
                             " TREE one = [&U] ((1,2),3);\n TREE two = (1,(2,3));\nEND;\n",
                             refusal),
              "((a,b),c);\n(a,(b,c));");
}

TEST(NeXMLExport, TablesThatMakeNoMatrixAreRefusedNamingTheRowAndValue) {
    const std::string data = KORVI_TEST_DATA "/nexml/";
    const struct {
        std::string text;
        const char* sentence;
    } cases[] = {
        {test::ReadWholeFile(data + "nx-short.phy"),
         "Row 1 (\"Aa\") holds 1 value, but the header announces 3 characters; every row needs one value per "
         "character."},
        {"2 3\nAa 1 2 3\nBb 1 2 3 4 5\n", "Row 2 (\"Bb\") holds 5 values, but the header announces 3 characters"},
        {test::ReadWholeFile(data + "nx-word.phy"),
         "Row 1 (\"Aa\") holds the value \"word\", which is no finite number; continuous characters take numbers "
         "only."},
        {"1 3\nA 1 nan 2", "Row 1 (\"A\") holds the value \"nan\", which is no finite number"},
        {"1 3\nA 1 2 1e999", "Row 1 (\"A\") holds the value \"1e999\", which is no finite number"},
        {"1 3\nA -inf 1 2", "Row 1 (\"A\") holds the value \"-inf\", which is no finite number"},
        {"1 3\nA 1 0.2x 2", "Row 1 (\"A\") holds the value \"0.2x\""},
        {"1 3\nA 1 0x1A 2", "Row 1 (\"A\") holds the value \"0x1A\""},
        {"1 2\nA 1 0,2", "Row 1 (\"A\") holds the value \"0,2\""},
        {test::ReadWholeFile(data + "nexml-2-xml-specials.phy"), "Row 2 (\"]]>\") holds the value \"<!--x-->\""},
        {"3 2\n<a&\"'> 1 2\n]]> 4 3\nC\x01\x1f 5 6\n",
         "The name of row 3 holds the control character 0x01 at position 2, which an XML file cannot hold. Please "
         "remove it and save again."},
        {std::string("1 1\nA\0B 1", 10), "The name of row 1 holds the control character 0x00 at position 2"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        NonSeqTable table;
        const std::string refusal = RefusalOf([&] { ReadNonSeqTable(text, table); });
        // Compares from the first character but not to the end, so a case may give just the
        // opening of a sentence.
        EXPECT_EQ(refusal.rfind(c.sentence, 0), 0u) << refusal;
    }
}

TEST(NeXMLWrite, EveryFileIsXml10ThatAnotherParserReadsBack) {
    test::TempFolder temp;
    // Names with every character that XML marks up, and one from a Latin-1 file.
    std::string text = "4 2\n<a&\"'> 1 2\n]]> 4 3\n<!--x--> -0.5 1e-3\nJos\xe9 5 6\n";
    NonSeqTable table;
    ASSERT_TRUE(ReadNonSeqTable(text, table));
    // The label holds an ampersand, so it has to be escaped just as the names are.
    SeqToNEXML(table.values, table.names, table.n, NeXMLDataType::Continuous, "FromKORVI", "/data/a&b.phy",
               temp / "table.xml");
    WriteNeXML(temp / "seqs.xml", {"ACGU", "AC-U"}, {"a<b", "c&d]]>"}, 2, false, true);

    // Text no XML file can hold is refused before anything is written.
    const struct {
        const char* what;
        std::function<void()> write;
        const char* sentence;
    } refused[] = {
        {"a control byte in a name",
         [&] { WriteNeXML(temp / "no1.xml", {"AC"}, {"a\x1b[0m"}, 1, false, true); },
         "The name of OTU 1 holds the control character 0x1B at position 2"},
        {"a control byte in a sequence",
         [&] { WriteNeXML(temp / "no2.xml", {"A\x02" "C"}, {"a"}, 1, false, true); },
         "Row 1 holds the control character 0x02"},
        {"a control byte in the label",
         [&] {
             SeqToNEXML({"1"}, {"a"}, 1, NeXMLDataType::Continuous, "FromKORVI", "in\x7f\x08.phy", temp / "no3.xml");
         },
         "The label of the OTU set holds the control character 0x08"},
    };
    for (const auto& c : refused) {
        const std::string refusal = RefusalOf(c.write);
        EXPECT_EQ(refusal.rfind(c.sentence, 0), 0u) << c.what << ": " << refusal;
    }
    // The check must come before the file is opened, or an empty or half-written file would be
    // left behind.
    for (const char* file : {"no1.xml", "no2.xml", "no3.xml"}) EXPECT_FALSE(std::filesystem::exists(temp / file));

    std::map<std::string, std::string> read = ReadByExpat({temp / "table.xml", temp / "seqs.xml"});
    // The single Latin-1 byte E9 comes back as the UTF-8 pair C3 A9, and marked-up characters come
    // back as they were given.
    EXPECT_EQ(read[temp / "table.xml"],
              "otu\t<a&\"'>\notu\t]]>\notu\t<!--x-->\notu\tJos\xc3\xa9\n"
              "seq\t1 2\nseq\t4 3\nseq\t-0.5 1e-3\nseq\t5 6\n");
    // These rows were written as DnaSeqs, so the other parser sees T where the buffers hold U; the
    // gap stays.
    EXPECT_EQ(read[temp / "seqs.xml"], "otu\ta<b\notu\tc&d]]>\nseq\tACGT\nseq\tAC-T\n");
}

TEST(NeXMLRead, CharactersXml10ForbidsAreRefusedAsAnotherParserRefusesThem) {
    test::TempFolder temp;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const auto otu = [](const std::string& label, const std::string& after = "") {
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" +
               Doc("<otus id=\"s\">\n<otu id=\"o\" label=\"" + label + "\"/>" + after + "</otus>");
    };
    // 1114112 is hexadecimal 110000, one past the last Unicode character. Tab (9), line feed (xA)
    // and x10000 are allowed. Inside a comment, a CDATA section or a processing instruction "&#1;"
    // is plain text and no reference, so that document must be read.
    const struct {
        const char* what;
        std::string text;
        const char* says;  // "" when the document is read
    } cases[] = {
        {"reference to 1", otu("C&#01;"), "the character reference \"&#01;\" names no character that XML allows"},
        {"hex reference to 31", otu("C&#x1F;"), "the character reference \"&#x1F;\""},
        {"reference to NUL", otu("C&#0;D"), "the character reference \"&#0;\""},
        {"reference to a surrogate", otu("C&#xD800;"), "the character reference \"&#xD800;\""},
        {"reference beyond Unicode", otu("C&#1114112;"), "the character reference \"&#1114112;\""},
        {"control byte", otu("C\x01"), "the control character 0x01 is not allowed in XML"},
        {"NUL byte", otu(std::string("C\0D", 3)), "the control character 0x00 is not allowed in XML"},
        {"allowed references", otu("a&#9;b&#xA;c&#x10000;&#233;"), ""},
        {"references in a comment, CDATA and an instruction", otu("a", "<!-- &#1; --><![CDATA[&#1;]]><?x &#1;?>"), ""},
    };
    std::vector<std::string> files;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        files.push_back(temp / ("doc" + std::to_string(k) + ".xml"));
        test::WriteWholeFile(files.back(), cases[k].text);
    }
    // All documents are written first so that Python is started once for the whole set.
    const std::map<std::string, std::string> expat = ReadByExpat(files);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(c.what);
        NeXMLDoc doc;
        ui.messages.clear();
        // An answer is queued only where a message is expected. The messages are cleared for each
        // case because the host is shared, and the count below must be exactly one.
        if (*c.says) ui.answerMessage(MsgResult::OK);
        const bool read = LoadNEXMLDoc(files[k], doc);
        EXPECT_EQ(read, !*c.says);
        // The lookup with at() relies on each accepted document holding an otu, since a file with
        // nothing to report has no entry in the map.
        EXPECT_EQ(expat.at(files[k]) == "refused", !read) << "Python's XML parser disagrees";
        if (read) continue;
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text.rfind("Parse Error line 3, character ", 0), 0u) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find(c.says), std::string::npos) << ui.messages[0].text;
    }
}

TEST(NeXMLRead, ContinuousRowsMustMakeAMatrixOfNumbers) {
    // Loading happens while the table of cases is built, so each document has to load, even those
    // whose values are refused later.
    const auto matrix = [](const std::string& type, const std::string& rows) {
        return Load(Doc("<characters id=\"m1\" otus=\"s\" xsi:type=\"nex:" + type + "\"><matrix>" + rows +
                        "</matrix></characters>"));
    };
    const auto seqRow = [](const char* id, const char* values) {
        return std::string("<row id=\"") + id + "\" otu=\"t\"><seq>" + values + "</seq></row>";
    };
    // The first row sets the expected number of values: with 1 there, the 5 of r2 are refused. In
    // the case of the word both rows hold three values, so only the word itself can be at fault.
    // The table is not const because the data sets are converted in place below.
    struct {
        const char* what;
        NeXMLDoc doc;
        const char* sentence;  // "" when the data set converts
    } cases[] = {
        // What the writer made of a table of rows of 1 and 5 values under a header of 3.
        {"rows of 1 and 5 values", matrix("ContinuousSeqs", seqRow("r1", "1") + seqRow("r2", "1 2 3 4 5")),
         "Row \"r2\" of data set \"m1\" holds 5 values, the first row 1; every row needs one value per character."},
        {"a word", matrix("ContinuousSeqs", seqRow("r1", "word other thing") + seqRow("r2", "1 2 3")),
         "Row \"r1\" of data set \"m1\" holds the value \"word\", which is no finite number"},
        {"nan", matrix("ContinuousSeqs", seqRow("r1", "1\t2") + seqRow("r2", "nan 2")), "holds the value \"nan\""},
        {"1e999", matrix("ContinuousSeqs", seqRow("r1", "1e999")), "holds the value \"1e999\""},
        {"-inf in a cell", matrix("ContinuousCells", "<row id=\"r1\" otu=\"t\"><cell state=\"-inf\"/></row>"),
         "holds the value \"-inf\""},
        {"numbers",
         matrix("ContinuousCells", "<row id=\"r1\" otu=\"t\"><cell state=\"-1.5\"/><cell state=\"2e-3\"/></row>"
                                   "<row id=\"r2\" otu=\"u\"><cell state=\"0\"/><cell state=\"7\"/></row>"),
         ""},
    };
    for (auto& c : cases) {
        const std::string refusal = RefusalOf([&] { c.doc.colDataSets.at(0).GetData(); });
        // An empty sentence stands for a data set that converts, and is looked up as the "no
        // refusal" that RefusalOf returns.
        EXPECT_NE(refusal.find(*c.sentence ? c.sentence : "no refusal"), std::string::npos)
            << c.what << ": " << refusal;
    }
}
