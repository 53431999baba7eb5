// The windows the option sweep does not reach: why, how each is made, and
// why each of its controls is not swept.

#include "UnsweptWindows.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include <filesystem>
#include <regex>

#include "align/zrt/ZrtFamilyParam.h"
#include "align/zrt/ui/frmZRTFamily.h"
#include "analysis/genomics/ui/frm2DGel.h"
#include "analysis/motifs/perceptron/ui/frmPerceptron.h"
#include "analysis/motifs/ui/frmLDA.h"
#include "analysis/simulation/ui/frmSeqLabSimulation.h"
#include "analysis/substpattern/ui/frmSeqSelection.h"
#include "app/frmAbout.h"
#include "app/frmDocPreview.h"
#include "app/frmSplash.h"
#include "app/frmStart.h"
#include "app/frmThank.h"
#include "app/tools/frmAlignArray.h"
#include "app/tools/frmFileAssociation.h"
#include "app/tools/frmFileUtil.h"
#include "app/tools/frmViewer.h"
#include "foundation/ui/frmDataTool.h"
#include "foundation/ui/frmMyMsgBox.h"
#include "foundation/ui/frmOption.h"
#include "phylo/external/ui/frmExternal.h"
#include "seqio/buffer/ui/frmBatchConvSeqFmt.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "seqio/buffer/ui/frmMiscFile.h"
#include "seqio/buffer/ui/frmNEXML.h"
#include "seqio/buffer/ui/frmOutPHYL.h"
#include "seqio/buffer/ui/frmSaveSubset.h"
#include "seqio/databases/FTPExchange.h"
#include "seqio/formats/NeXMLModel.h"
#include "seqio/databases/GBIndex.h"
#include "seqio/databases/ui/frmEUtilities.h"
#include "seqio/databases/ui/frmEntrez.h"
#include "seqio/databases/ui/frmFTP.h"
#include "seqio/databases/ui/frmGBCustomSplice.h"
#include "seqio/databases/ui/frmReadGBHuge.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/SeqEditPanels.h"
#include "sequence/editing/ui/frmGetComp.h"
#include "sequence/editing/ui/frmSeqEdit.h"
#include "sequence/editing/ui/frmSeqManipulate.h"
#include "sequence/ui/frmShowCode.h"
#include "stats/charts/ui/frmChart.h"
#include "stats/charts/ui/frmGraphics.h"
#include "stats/ui/frmGetXY.h"
#include "stats/ui/frmStats.h"
#include "support/TempFolder.h"
#include "support/ui/CommandWatchdog.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::app::sweep {
namespace {

// A window of one instance made of copies of `args`.
template <class Window, class... Args>
std::function<void(const WindowVisit&)> Plain(Args... args) {
    // The arguments are captured by value, so the returned function owns its copies and can run
    // long after Plain has returned, as often as wanted. The lambda is not mutable, so the
    // window's constructor receives them as const lvalues and a later run starts from the same
    // values.
    return [args...](const WindowVisit& visit) {
        Window window(args...);
        // The window is a local of this call and is destroyed as soon as the visitor returns, so a
        // visitor must not keep a pointer to it or to its controls.
        visit(window);
    };
}

// A window made of what `make` gives, which it refers to while it lives.
template <class Window, class Kept>
std::function<void(const WindowVisit&)> Keeping(std::function<std::shared_ptr<Kept>()> make) {
    // Only the factory is captured, so nothing is built until a visit. This matters for a kept
    // widget such as the QTextEdit of frmDocPreview: a widget may not be constructed before the
    // QApplication exists, while the table of makers may be.
    return [make](const WindowVisit& visit) {
        // Declared before the window because locals are destroyed in reverse order: the window
        // goes first, and the object it refers to is still alive in the window's destructor.
        const std::shared_ptr<Kept> kept = make();
        Window window(*kept);
        visit(window);
    };
}

// Controls that share one reason.
std::map<std::string, std::string> All(const std::string& why, std::initializer_list<const char*> names) {
    // Each name becomes a key with the same text. For instance, "the default folders" with
    // txtDefaultOpenDir and txtDefaultSaveDir gives two entries of equal value. A name given twice
    // still gives one entry.
    std::map<std::string, std::string> controls;
    for (const char* name : names) controls[name] = why;
    return controls;
}

// Each table's window as it opens, and again with its mismatch score chosen
// where it opens with the matrix, whose choice leaves that box unread.
void ZrtWindows(const WindowVisit& visit) {
    // The names come from the align module's own table, so a table added there is visited without
    // a change here. Each one gives one visit, or two when it opens with the matrix.
    for (const std::string& name : align::ZrtWindowNames()) {
        const align::ZrtWindowSpec& spec = align::ZrtWindow(name);
        align::frmZRTFamily window(spec, true);
        visit(window);
        // Both flags are needed: a table without a matrix, or one that does not open with it, has
        // had its only visit above.
        if (!spec.hasMatrix || !spec.opensWithMatrix) continue;
        // A second window is built instead of reusing the first, so whatever the visitor did to
        // the first one does not carry over.
        align::frmZRTFamily scored(spec, true);
        // The button's object name is taken from the table's spec and must be that of a radio
        // button in the window, since findChild gives null for an unknown name and the result is
        // used at once. setChecked emits toggled but not clicked.
        scored.findChild<QRadioButton*>(QString::fromStdString(spec.mismatchOption))->setChecked(true);
        visit(scored);
    }
}

// The dialog as its public method shows it, for a random sequence (with its
// frequencies) and for a given one.
void SeqLabWindows(const WindowVisit& visit) {
    // Zero stands for the random sequence and 5000 for a given one of that length. Each pass has
    // its own host, watchdog and outputs, so nothing is carried from the first dialog to the
    // second.
    for (long length : {0L, 5000L}) {
        test::WatchedHost ui;
        test::CommandWatchdog dog;
        // The handler is registered before the call that shows the dialog, because this function
        // cannot reach the dialog's widget itself. Capturing visit by reference is enough: the
        // watchdog is a local and dies before the visitor does.
        dog.drive("frmSeqLabSimulation", [&visit](QWidget& w) {
            visit(w);
            // Closing ends the dialog, which lets GenLabSimulationParam return and the loop go on
            // to the next length.
            w.close();
        });
        // The call needs places for its results, but the values are not looked at afterwards: only
        // the window shown on the way matters here.
        long genomes = 0, clones = 0, fragment = 0;
        std::vector<double> frequencies;
        analysis::simulation::frmSeqLabSimulation::GenLabSimulationParam(length, genomes, clones, fragment,
                                                                         frequencies);
    }
}

// The extraction as it opens, and, for a file with coding sequences, with
// their upstream flank chosen, which shows the flank's length.
void ReadGBHugeWindows(const WindowVisit& visit) {
    // One flag drives both the index and the choice of button: the first pass has no coding
    // sequences and leaves the window as it opens, the second has them and picks the upstream
    // flank.
    for (const bool flank : {false, true}) {
        seqio::GBIndex index;
        // Set before the window is constructed, so that the window sees the flag when it sets
        // itself up. The index is also declared first and so outlives the window.
        index.bHasCDS = flank;
        seqio::frmReadGBHuge window(index);
        // click() acts as a user's click and emits clicked, which setChecked would not. It does
        // nothing on a disabled button, so the choice has to be available in the window by now.
        if (flank) window.findChild<QRadioButton*>("optUpStreamCDS")->click();
        visit(window);
    }
}

// The tool on three aligned DNA sequences of the buffer, with each choice
// chosen whose run reads a number box; the buffer is put back after each.
void SeqManipulateWindows(const WindowVisit& visit) {
    // Each pair is a main choice and, where that choice has a second group of buttons to set, the
    // button in it; nullptr means there is none to press. The parentheses are part of the object
    // names, not an index. Four passes follow, two of them under optDoWhat(10).
    const std::pair<const char*, const char*> choices[] = {
        {"optDoWhat(6)", nullptr}, {"optDoWhat(7)", nullptr}, {"optDoWhat(10)", "optRidWhat(2)"},
        {"optDoWhat(10)", "optRidWhat(3)"}};
    for (const auto& [doWhat, ridWhat] : choices) {
        // A copy, unlike the reference on the next line: tSeq() gives the one shared buffer, which
        // is overwritten below, so the old contents have to be held apart to be put back.
        const sequence::SeqBuffer kept = sequence::tSeq();
        sequence::SeqBuffer& b = sequence::tSeq();
        // Clearing the whole buffer first gives the fields not set below their default values
        // instead of what an earlier test left in them.
        b = {};
        // All three rows have 14 letters, as an alignment requires. Against the first row, the
        // second differs only at position 4 (T to A) and the third only at position 9 (A to T),
        // which leaves 12 constant columns and 2 variable ones.
        b.sSeq = {"ACGTACGTACGTAC", "ACGAACGTACGTAC", "ACGTACGTTCGTAC"};
        b.sSeqName = {"a", "b", "c"};
        // The counts are plain fields that do not follow the vectors: 3 must match the number of
        // sequences and names, and 14 the length of each row. Change them together with the
        // strings.
        b.lNumSeq = 3;
        b.lSeqLen = 14;
        b.bAligned = true;
        b.sSeqType = "NonProtein";
        {
            // The inner block destroys the window before the buffer is restored, so the window
            // never lives on over contents other than those it was opened with.
            sequence::frmSeqManipulate window;
            window.findChild<QRadioButton*>(doWhat)->click();
            // The main choice is clicked first and its second group after it. The null test is
            // needed because a null name makes findChild match any radio button, so the first one
            // found would be clicked.
            if (ridWhat) window.findChild<QRadioButton*>(ridWhat)->click();
            visit(window);
        }
        sequence::tSeq() = kept;
    }
}

// The retrieval as it opens, and as a general search for a term, which asks
// for as many hits as its box says.
void EntrezWindows(const WindowVisit& visit) {
    {
        // The block closes this window before the next is built, so the general search starts from
        // a fresh window and not from the state the visitor left.
        seqio::frmEntrez window;
        visit(window);
    }
    seqio::frmEntrez window;
    window.findChild<QRadioButton*>("optGeneral")->click();
    // Without a term the general search would have nothing to look for. setPlainText replaces the
    // whole text of the box, so the query is exactly this word.
    window.findChild<QPlainTextEdit*>("txtTerm")->setPlainText("ZFX");
    visit(window);
}

// The browser as it opens on no document, and on a document of one DNA data
// set, picked, whose data it hands over under the full names of the OTUs cut
// to the length typed.
void NeXMLWindows(const WindowVisit& visit) {
    {
        // A default-constructed document has nothing read into it, so this visit covers the
        // browser with its lists empty.
        seqio::frmNEXML window(seqio::NeXMLDoc{});
        visit(window);
    }
    // The rows of the matrix point to the OTUs by id (o1, o2), and the names come from the labels.
    // These have 12 and 15 characters, so a length of 10 cuts both, 13 only the second, and 15
    // neither. The two sequences differ in their last letter alone.
    const std::string text =
        "<nexml xmlns=\"http://www.nexml.org/2009\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<otus id=\"os\"><otu id=\"o1\" label=\"Homo sapiens\"/><otu id=\"o2\" label=\"Pan troglodytes\"/></otus>"
        "<characters id=\"d\" otus=\"os\" xsi:type=\"nex:DnaSeqs\"><matrix><row id=\"1\" otu=\"o1\"><seq>ACGT</seq>"
        "</row><row id=\"2\" otu=\"o2\"><seq>ACGA</seq></row></matrix></characters></nexml>";
    seqio::NeXMLDoc doc;
    // ADD_FAILURE records a failure without leaving the function, so the test fails with this
    // message while the visit below still takes place.
    if (!seqio::LoadNEXMLText(text, "sweep.xml", doc)) ADD_FAILURE() << "the sweep's NeXML document was not read";
    // The document is handed over to the window and must not be read through doc after this line.
    seqio::frmNEXML window(std::move(doc));
    auto* dataSets = window.findChild<QComboBox*>("cboDataSets");
    dataSets->setCurrentIndex(0);
    // Qt emits activated only when the user picks an entry, not when code sets the index. The
    // signal is therefore sent by hand, so that what the window has connected to it runs as it
    // would after a real pick.
    emit dataSets->activated(0);
    visit(window);
}

// The dialog in its plain form and in its form with the smoothing options.
void GetXYWindows(const WindowVisit& visit) {
    // The constructor's argument selects the form: 0 is the plain one, 1 the one with the
    // smoothing options.
    for (const int lowess : {0, 1}) {
        stats::frmGetXY window(lowess);
        visit(window);
    }
}

// The statistics window with each protocol chosen whose Run reads boxes of
// its own beside the data's columns.
void StatsWindows(const WindowVisit& visit) {
    // Each pair is the category for cboMajor and the protocol for cboMinor. Both are looked up by
    // their visible text, so renaming an entry in the window means renaming it here.
    const std::pair<const char*, const char*> protocols[] = {{"Regression", "Lowess regression"},
                                                             {"Regression", "Nonlinear regression"},
                                                             {"Regression", "Stepwise regression"},
                                                             {"Multivariate (exploratory)", "Principal component analysis"}};
    for (const auto& [category, protocol] : protocols) {
        stats::frmStats window;
        // The category is set and announced before the protocol, as a user would do it, so
        // anything the window does on a change of category is over when the protocol is looked up.
        for (const auto& [list, choice] : {std::pair{"cboMajor", category}, std::pair{"cboMinor", protocol}}) {
            auto* box = window.findChild<QComboBox*>(list);
            // In a box that is not editable, setCurrentText selects the entry with this text and
            // leaves the selection alone when there is none. The strings must therefore match the
            // entries exactly.
            box->setCurrentText(choice);
            // Setting the text from code does not emit activated, so it is sent here with the
            // index just selected. Otherwise a handler of that signal would not run, and the
            // window would show a choice it had not acted on.
            emit box->activated(box->currentIndex());
        }
        visit(window);
    }
}

// The launcher opens only modally, through its command's call.
void Launcher(const WindowVisit& visit) {
    test::WatchedHost ui;
    test::CommandWatchdog dog;
    // Registered before RunExternal, which blocks while the launcher is open. The handler visits
    // the window and closes it without picking a program, and that lets the call return.
    dog.drive("frmExternal", [&visit](QWidget& w) {
        visit(w);
        w.close();
    });
    std::string out;
    phylo::external::frmExternal::RunExternal(out);
}

}  // namespace

// Maps the class name of a window, without its namespace, to the reason it is not swept, a
// function that makes it and passes it to a visitor, and the reasons for its controls by object
// name. The class names have the form that WindowClasses gives, so the two can be compared
// directly. A renamed class or control must be renamed here as well.
const std::map<std::string, UnsweptWindow>& UnsweptWindows() {
    // The table is built once, on the first call, and lives until the program ends, so callers may
    // hold on to references into it.
    static const std::map<std::string, UnsweptWindow> windows = [] {
        std::map<std::string, UnsweptWindow> w;
        // Starts the reason of each entry from frmChart down. The control lists of those windows
        // spell the same phrase out as a literal, so a change of wording has to be made in both
        // places.
        const std::string noCommand = "opened by no command";
        // Only the function is stored: no window is built while the table is being filled. An
        // empty last member means that no control of the window is given a reason here.
        w["frmStart"] = {"the main window", Plain<frmStart>(), {}};
        w["frmSplash"] = {"the splash window shown while the main window loads", Plain<frmSplash>(), {}};
        w["frmAbout"] = {"Help > About: the program's name, version and authors", Plain<frmAbout>(), {}};
        w["frmThank"] = {"Help > Acknowledgement: a scrolling list of the projects the program stands on",
                         Plain<frmThank>(), {}};
        w["frmDocPreview"] = {"a viewer: the print preview of the display",
                              Keeping<frmDocPreview, QTextEdit>([] { return std::make_shared<QTextEdit>(); }), All("the scale of the preview: how the page is shown, no result", {"cboScale"})};
        w["frmGraphics"] = {"a viewer: the graph window every chart is drawn in (the sweep reads its data)",
                            Plain<stats::charts::frmGraphics>(), All("how the chart is drawn (style, type, legend, lines, bar width): the sweep reads the chart's data", {"cboGraphStyle", "cboGraphType", "chkLegend", "chkThickLine", "udBarWidth"})};
        // Describes two proteins in parallel vectors, with the count 2 as the last argument; a
        // vector of another length would break the match. The types are written out because Plain
        // deduces them from its arguments, and a bare braced list cannot be deduced.
        w["frm2DGel"] = {"a viewer: the gel of the 2D-gel command's proteins, whose labels a click shows or hides",
                         Plain<analysis::genomics::frm2DGel>(std::vector<double>{5, 7}, std::vector<double>{10, 20},
                                                             std::vector<double>{1, 1},
                                                             std::vector<std::string>{"a", "b"},
                                                             std::vector<double>{10, 20}, std::int32_t{2}),
                         All("the labels' font size: how the gel is drawn, no result", {"UpDownFontSize"})};
        w["frmViewer"] = {"a viewer of files, reached only from the file utilities (frmFileUtil)", Plain<frmViewer>(),
                          All("the drive whose files the viewer lists", {"Drive1"})};
        w["frmMyMsgBox"] = {"a viewer of a long help text, reached only from the saturation plot's help button",
                            Plain<frmMyMsgBox>(std::string("Help"), std::string("A help text."), 60L), {}};
        w["frmShowCode"] = {"a viewer of the genetic code, reached only from the sequence-type window",
                            Plain<sequence::frmShowCode>(), {}};
        w["frmDataTool"] = {"a viewer of a codon usage table, reached only from the codon usage window (frmCodFreq)",
                            Plain<frmDataTool>(), {}};
        w["frmUserTree"] = {"the tree editor: the tree drawn is the user's; the analysis windows that take its tree "
                            "are swept with the tree it hands back",
                            Plain<tree::frmUserTree>(), All("how the tree is drawn (font, spacing, lines): the tree handed back is the user's", {"UpDownFontSize", "UpDownHorizontalSpace", "UpDownLineThick", "UpDownVertSpace"})};
        // One sequence, one name and the count 1 have to agree. The panels are held by Keeping
        // because the editor is given a reference to them.
        w["frmSeqEdit"] = {"the sequence editor: no analysis option",
                           Keeping<sequence::frmSeqEdit, sequence::SeqEditPanels>([] {
                               return std::make_shared<sequence::SeqEditPanels>(std::vector<std::string>{"ACGT"},
                                                                                std::vector<std::string>{"s1"}, 1,
                                                                                "DNA");
                           }),
                           {}};
        // The buttons are listed in text order, which puts optDoWhat(10) before optDoWhat(2); the
        // order has no effect, since All stores them in a map. One list serves all four windows
        // that SeqManipulateWindows makes.
        w["frmSeqManipulate"] = {"a tool of the buffer's sequences (sorting, recoding, filtering, deleting): no "
                                 "analysis option",
                                 SeqManipulateWindows, All("what is done to the buffer's sequences and where: an edit of the data, no analysis option (SeqMakeCommandsTest)", {"optDoWhat(0)", "optDoWhat(1)", "optDoWhat(10)", "optDoWhat(2)", "optDoWhat(3)", "optDoWhat(4)", "optDoWhat(5)", "optDoWhat(6)", "optDoWhat(7)", "optDoWhat(8)", "optDoWhat(9)", "optRidWhat(0)", "optRidWhat(2)", "optRidWhat(3)", "optRidWhat(4)", "optRidWhat(5)", "optRidWhat(6)", "optRidWhat(7)", "txtRightMost", "txtSeqLenThreshold", "txtSite3", "txtSite5", "txtSiteMiddle"})};
        w["frmGetComp"] = {"a chooser of the sequences to turn into their reverse complements: no analysis option",
                           Plain<sequence::frmGetComp>(), {}};
        w["frmSaveSubset"] = {"a chooser of the sequences to save or delete: no analysis option",
                              Plain<seqio::frmSaveSubset>(false), All("how the sequences to save or delete are matched by name", {"chkExactMatch1", "chkExactMatch2"})};
        // The count 3 must equal the number of names in the vector.
        w["frmSeqSelection"] = {"a chooser of the sequences its command analyses, by two lists: no option of its own",
                                Plain<analysis::substpattern::frmSeqSelection>(
                                    std::vector<std::string>{"a", "b", "c"}, std::int32_t{3}, false),
                                {}};
        w["frmGetSeqType"] = {"the sequence type and genetic code of data being opened, which every sweep's data "
                              "sets through it",
                              Plain<seqio::frmGetSeqType>(false), All("the type and genetic code the data are read as, set through this window by every sweep's data", {"Option1(0)", "Option1(1)", "Option1(2)", "Option1(3)", "cboGenCode"})};
        w["frmMiscFile"] = {"a chooser of the kind of data file to open next: no analysis option",
                            Plain<seqio::frmMiscFile>(), All("the kind of data file to open next, each kind swept through the window it opens (FileOpenOther)", {"chkMicrosatellite", "optMiscFile0", "optMiscFile1", "optMiscFile2", "optMiscFile3"})};
        w["frmExternal"] = {"the launcher of the external programs: a choice of the program, whose window opens next",
                            Launcher, {}};
        w["frmOption"] = {"the settings of the default folders", Plain<frmOption>(), All("the default folders", {"txtDefaultOpenDir", "txtDefaultSaveDir"})};
        w["frmFileUtil"] = {"the file utilities (search, copy, cut, convert, register): no analysis option",
                            Plain<frmFileUtil>(), All("the files, folder and action of a file utility: no analysis option", {"cboWhatToDo", "optCopy", "optMove", "txtDestinationDir", "txtFileType", "txtSource"})};
        // PHYLIP's entry of the list, which shows the length of names.
        w["frmBatchConvSeqFmt"] = {"a file-format conversion, reached only from the file utilities (frmFileUtil)",
                                   Plain<seqio::frmBatchConvSeqFmt>(std::filesystem::temp_directory_path().string(),
                                                                    std::uint8_t{7}),
                                   All("the folder, format, name length and sequence type of the files converted: no analysis option", {"cboOutSeqFmt", "optSeqType0", "optSeqType1", "optSeqType2", "txtOutDir", "txtSeqNameLen"})};
        w["frmFileAssociation"] = {"the desktop registration of file types, reached only from the file utilities",
                                   Plain<frmFileAssociation>(), All("the file types registered with the desktop", {"optInputFileExtension", "optRegisterAll", "txtFileExtension"})};
        w["frmAlignArray"] = {"a tool that joins the rows of two table files on a key column: no analysis option",
                              Plain<frmAlignArray>(), All("the two table files and their key columns: a join of files, no analysis option", {"txtFile1", "txtFile2", "txtID1", "txtID2"})};
        w["frmOutPHYL"] = {"a file writer: sequences put into groups and written in another program's format",
                           Plain<seqio::frmOutPHYL>(), All("the groups of the sequences written: a file writer, no analysis option", {"Text1"})};
        // A plain function is given where a window has to be prepared or shown in several states,
        // which Plain and Keeping cannot do. One list of controls covers the window in each of
        // those states.
        w["frmNEXML"] = {"a browser of a NeXML document's OTUs, trees and data sets", NeXMLWindows, All("the OTUs, trees and data set read from a NeXML document, and the names they take", {"cboDataSets", "cboOTUSets", "cboTrees", "chkToFullName", "txtNameLen"})};
        w["frmReadGBHuge"] = {"the extraction of sequences from an indexed GenBank file: no analysis option",
                              ReadGBHugeWindows, All("what is extracted from an indexed GenBank file and how it is named: no analysis option", {"cboAddToSeqName", "chkBetween", "chkComplete", "chkLocation", "optAll3", "optAny", "optCDS", "optCustom", "optDownStreamCDS", "optExonExonCDS", "optExonFromCDS", "optExonFromFeature", "optExonIntronCDS", "optFirst", "optFirstmExon", "optFirstrExon", "optGene", "optIntronFromCDS", "optIntronFromFeature", "optLast", "optLastmExon", "optLastrExon", "optLocusTag", "optMid", "optNote", "optProduct", "optProteinID", "optUpStreamCDS", "optWhole", "optmRNA", "optrRNA", "opttRNA", "txtNumNuc"})};
        // The window works on an empty buffer made for the visit, not on the shared one from
        // tSeq(), so there is nothing to put back afterwards.
        w["frmGBCustomSplice"] = {"the extraction of GenBank pieces by typed locations: no analysis option",
                                  Keeping<seqio::frmGBCustomSplice, sequence::SeqBuffer>(
                                      [] { return std::make_shared<sequence::SeqBuffer>(); }),
                                  All("how typed locations are matched to the loci read: an extraction, no analysis option", {"chkEachSpecToEachLocus", "chkExclusion"})};
        w["frmEntrez"] = {"the retrieval of records from the NCBI databases, over the network",
                          EntrezWindows, All("the database, query and display of a retrieval over the network", {"cboDB", "cboDocType", "cboQualifier", "optDefault", "optGeneral", "optProxy", "optUID", "txtDispMax", "txtProxy"})};
        // The exchange object is made anew for each visit and outlives the window that refers to
        // it.
        w["frmFTP"] = {"a client of FTP servers, over the network",
                       Keeping<seqio::frmFTP, seqio::FTPExchange>([] { return std::make_shared<seqio::FTPExchange>(); }),
                       All("the server, account, file and its kind of an FTP transfer, over the network", {"cboFileType", "txtFileName", "txtPassword", "txtServer", "txtUserID"})};
        w["frmPerceptron"] = {"the perceptron tool window: a workspace its own menus load, train and scan, each "
                              "through one of its three option windows, swept through that menu",
                              Plain<motifs::frmPerceptron>(), {}};
        w["frmChart"] = {noCommand + ": dead code: a chart window whose data only its own test sets, which nothing "
                                     "in the program makes or hands data (every chart is drawn in frmGraphics)",
                         Plain<stats::charts::frmChart>(), {}};
        w["frmEUtilities"] = {noCommand + ": an unused form: the progress window of three look-ups of accession "
                                          "numbers and species over the network, which nothing in the program calls",
                              Plain<seqio::frmEUtilities>(), {}};
        w["frmGetXY"] = {noCommand + ": an unused form: a dialog for a data file's X and Y columns, whose GetParam "
                                     "nothing in the program calls (the statistics window has boxes of its own)",
                         GetXYWindows, All("opened by no command", {"Option2", "optLinear", "txtF", "txtFile", "txtNumStep", "txtXInd", "txtYInd"})};
        // One list stands for the window under all four protocols of StatsWindows, so a control
        // that matters to just one of them belongs here too.
        w["frmStats"] = {noCommand + ": an unused form: the statistics tool window, complete with its Run, which "
                                     "nothing in the program opens",
                         StatsWindows, All("opened by no command", {"Option2", "cboFunction", "cboInitialVal", "cboMajor", "cboMinor", "chkColHeader", "chkCorr", "chkFreq", "chkRowHeader", "chkVarInCol", "optComma", "optLinear", "optSpace", "optTab", "txtCatVarInd", "txtDVInd", "txtDataFile", "txtF", "txtInP", "txtInitialVal", "txtNumPC", "txtNumStep", "txtOutP"})};
        w["frmLDA"] = {noCommand + ": an unused form: the data entry of a discriminant analysis, whose GetParam "
                                   "nothing in the program calls and whose table no analysis reads",
                       Plain<motifs::frmLDA>(), All("opened by no command", {"chkDataMatOut", "chkInverseMatOut"})};
        w["frmSeqLabSimulation"] = {noCommand + ": an unused form: the options of a shotgun-sequencing "
                                                "simulation, whose GenLabSimulationParam nothing in the program "
                                                "calls and which no simulation reads",
                                    SeqLabWindows, All("opened by no command", {"txtMeanFragLen", "txtNumClone", "txtNumGenome", "txtSeqLen"})};
        // This single list serves every table's window, so it joins the control names of all of
        // them. txtMisMatch and txtMismatch are separate keys because names are compared with
        // regard to case; merging them would leave one control without its reason.
        w["frmZRTFamily"] = {noCommand + ": unused forms: the parameter windows of seven ZRT programs, whose "
                                         "Get...Param nothing in the program calls (the ZRT multiple alignment "
                                         "has a window of its own, frmZRTAlnParam)",
                             ZrtWindows, All("opened by no command", {"Option1", "cboSubMat", "chkHasStop", "optMismatch", "optSubMat", "txtAlgnNum", "txtAnti", "txtChain", "txtContext", "txtDistance", "txtExtension", "txtFinCutoff", "txtGapExtend", "txtGapOpen", "txtIniCutoff", "txtLinearInequality", "txtMatch", "txtMinLen", "txtMinLenCGP", "txtMisMatch", "txtMismatch", "txtWord"})};
        return w;
    }();
    return windows;
}

// The class names of every window of the program, from its headers.
std::set<std::string> WindowClasses() {
    // Matches a class whose name begins with frm and that has a public base, with or without
    // final. "class frmStart final : public QMainWindow" gives frmStart, while the forward
    // declaration "class frmStart;" has no colon and is passed over. Since \s also matches line
    // breaks, a declaration may be split over lines. The regex is static because compiling it is
    // slow.
    static const std::regex declared(R"(class\s+(frm\w+)\s*(?:final\s*)?:\s*public\b)");
    std::set<std::string> classes;
    // KORVI_SOURCE_DIR has to be defined by the build as a string. If the src folder under it does
    // not exist, the iterator throws, so a wrong path does not pass for a program without windows.
    for (const auto& file : std::filesystem::recursive_directory_iterator(std::string(KORVI_SOURCE_DIR) + "/src")) {
        // Only files ending in exactly .h are read, so a window class declared inside a .cpp file
        // does not appear in the result.
        if (file.path().extension() != ".h") continue;
        // The text needs a named variable that outlives the loop below: the regex iterator and its
        // matches hold positions in this string, not copies of it.
        const std::string text = test::ReadWholeFile(file.path().string());
        // A default-constructed sregex_iterator marks the end. Going through all matches finds
        // several windows declared in one header, and group 1 is the bare class name.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), declared); it != std::sregex_iterator(); ++it)
            classes.insert((*it)[1].str());
    }
    return classes;
}

}  // namespace korvi::app::sweep
