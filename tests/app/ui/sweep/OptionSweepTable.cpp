// The sweeps of the analysis windows: each command that opens an options
// window, the data it runs on, the values tried, its further configurations,
// and the controls allowed to leave the result as it is, with why.

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <cctype>
#include <filesystem>
#include <memory>
#include <sstream>

#include "OptionSweep.h"
#include "analysis/motifs/perceptron/ui/frmPerceptron.h"
#include "align/search/LocalBlast.h"
#include "sequence/SeqBuffer.h"
#include "support/Installed.h"
#include "support/ui/WindowDriving.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::app::sweep {

// The sweeps, one per options window.
const std::map<std::string, Sweep>& Sweeps() {
    static const std::map<std::string, Sweep> sweeps = [] {
        std::map<std::string, Sweep> s;
        auto add = [&](Sweep sweep) { s[sweep.name] = std::move(sweep); };
        const std::string gaps = SweepData("woodmouse_gaps.fas");
        // The tree file's tree, handed back by the tree editor.
        auto treeEditor = [](CaseRun& run) { run.dog.drive("frmUserTree", test::ExportTree(false)); };
        auto userTree = [](QWidget& w) { test::Click(w, "optUserTree"); };
        const Configuration resampling{"chkResample ticked", Ticking({"chkResample"})};
        const Configuration f84{"the F84 distance", Choosing("cboNucAADis", "F84")};
        const std::string taken = "disabled once the tree editor hands its tree back, as in every run of the sweep";
        const std::string codons = "a codon distance: shown for protein-coding sequences only";
        const std::string folding = "a distance of RNA folds: shown for secondary structures only";
        const std::string sets = "for several data sets only: swept in FileOpenMultSetDistances";
        // Ten trees kept, so that the trees each crossing limit reaches count.
        const Configuration globalTen{"chkGlobal ticked, ten trees kept", Both(Ticking({"chkGlobal"}), [](QWidget& w) {
                                          test::Control<QSpinBox>(w, "udNumTree2Keep")->setValue(10);
                                      })};
        auto clockWindow = [&](Sweep sweep) {
            return sweep.also(f84.what, f84.set)
                .also(resampling.what, resampling.set)
                .allowing("optNewTree", taken)
                .allowing("optUserTree", taken)
                .allowing("cboCodDis", codons)
                .allowing("txtKsKaWt", codons);
        };
        add(On("PhylMolClockLRT", "frmMLClockOptions")
                .preparing(treeEditor)
                .readying(userTree)
                .also("chkVarRate ticked", Ticking({"chkVarRate"}))
                .allowing("optNewTree", taken)
                .allowing("optUserTree", taken));
        add(On("AnaNucDiffDetailed", "frmNucDiff")
                .from(gaps)
                .allowing("cboOG", "the outgroup of two sets of sequences, another command's")
                .allowing("chkOutMat", "offered for large sets of sequences only"));
        // The tests of differences, so that their corrections count.
        add(On("AnaNucFreq", "frmNucFreq")
                .from(gaps)
                .readying(Ticking({"chkDinuc", "chkDiffNuc", "chkDiffDinuc"}))
                .allowing("chkGCSeqLen", "offered for more than ten unaligned sequences only: swept in the "
                                          "window's -lengths entry"));
        add(On("AnaRNAMFE", "frmRNAMFE", Kind::TRNA).also("chkSlidingWindow ticked", Ticking({"chkSlidingWindow"})));
        const std::string fastMEOnMammals = "swept in PhylDistAlignedMammals: on the woodmouse set the GME and BME "
                                            "starts, swapped or not, reach the same tree";
        // The user tree of both FastME's start and Fitch's evaluation is the
        // woodmouse tree unrooted.
        add(On("PhylDistAligned", "frmDistOpt")
                .from(gaps)
                .preparing([](CaseRun& run) { run.ui.answerFile("tree", {test::MenuData("woodmouse_unrooted.nwk")}); })
                .also("optMethodNJ chosen and chkJumble ticked", Ticking({"optMethodNJ", "chkJumble"}))
                .also("optMethodFitch chosen and chkJumble ticked", Ticking({"optMethodFitch", "chkJumble"}))
                .trying("txtNumJumble", "10")
                .also(f84.what, f84.set)
                .also(resampling.what, resampling.set)
                .allowing("cboInitialTree set to \"BME\"", fastMEOnMammals)
                .allowing("chkBranchSwap", fastMEOnMammals)
                .allowing("chkGlobal", "swept in PhylDistAlignedMammals: on the woodmouse set Fitch's local and "
                                       "global rearrangements reach the same tree")
                .allowing("chkOutDist", sets)
                .allowing("chkSuperMatrix", "disabled: the super-matrix approach is not offered")
                .allowing("chkOutTreeLen", sets)
                .allowing("cboCodDis", codons)
                .allowing("txtKsKaWt", codons)
                .allowing("chkGUPair", folding)
                .allowing("chkGUClosing", folding)
                .allowing("chkLonelyPair", folding)
                .allowing("txtT", folding));
        add(On("AnaCpG", "frmCpG", Kind::Coding));
        add(On("AnaAAFreq", "frmAAFreq", Kind::Protein));
        add(On("AnaCodNc", "frmNc", Kind::Coding));
        add(On("AnaExp", "frmExpSub", Kind::Coding));
        add(clockWindow(On("PhylMolClockLS", "frmClockLS").preparing(treeEditor).readying(userTree)));
        add(On("PhylBestNucModel", "frmMLBestModel")
                .preparing([treeEditor](CaseRun& run) {
                    run.ui.answerFile("tree", {test::MenuData("woodmouse_unrooted.nwk")});
                    treeEditor(run);
                })
                .readying(userTree)
                .within(1e-3)
                .also("chkVarRate ticked", Ticking({"chkVarRate"}))
                .allowing("optNewTree", taken)
                .allowing("optUserTree", taken)
                .allowing("chkTreeLenAsInitial", "a starting value of the fit, which ends at the same optimum"));
        // Soft bounds, where the power of the least-squares fit counts.
        add(clockWindow(On("PhylDistDatingInternalNodeCalibration", "frmDatingLS")
                            .preparing([](CaseRun& run) { run.dog.drive("frmUserTree", test::ExportTree(true)); })
                            .readying(Ticking({"optUserTree", "optSoftbound"})))
                .allowing("chkLocalClock", "disabled: the relaxed clock is not offered"));
        add(clockWindow(On("PhylDistTipDating", "frmTipDatingLS", Kind::Dated).preparing(treeEditor).readying(userTree)));
        add(On("PhylFastDNAML", "frmDNAMLOpt")
                .also("optUserTTR chosen", Ticking({"optUserTTR"}))
                .also(resampling.what, resampling.set, {"chkOutTree"})
                .also(globalTen.what, globalTen.set)
                .allowing("udN2", "swept in PhylFastDNAMLMammals: on the woodmouse set the additions reach the same "
                                  "tree whatever their crossing limit")
                .allowing("cboRunMode set to \"Start with a partial tree\"",
                          "the partial tree it starts from is the tree file's, already the best tree")
                .allowing("chkUseBranch", "shown for user trees, which another sweep would need"));
        // Ten resampled sets, where the choices of resampling count as they
        // do with the hundred of the window, at a tenth of the searches.
        add(On("PhylMPNuc", "frmMPOpt")
                .also("chkResample ticked, 10 data sets", Both(resampling.set, Typing("txtNumSet", "10")))
                .allowing("chkJumble", "the woodmouse set gives the same most parsimonious trees in any order of addition")
                .allowing("txtNumJumble", "the woodmouse set gives the same most parsimonious trees in any order of addition")
                .allowing("chkUserTree", "needs one of the two kinds of user trees that it then shows")
                .allowing("optUserTree0", "a kind of user trees, under chkUserTree")
                .allowing("optUserTree1", "a kind of user trees, under chkUserTree"));
        add(On("PhylRATest", "frmRATest", Kind::Coding).readying([](QWidget& w) {
            test::MoveSequences(w, 2);
            test::Control<QListWidget>(w, "List1")->item(0)->setSelected(true);
        }));
        add(On("AnaSiteSpecAAFreq", "frmSiteSpecFreq", Kind::Protein)
                .trying("txtMaxLen", "300")
                .also("optAbs chosen", Ticking({"optAbs"})));
        add(On("AnaAAEntropy", "frmAAEntropy", Kind::Protein)
                .allowing("optTargetSeq", "keeps the sites where the target has a residue: the proteins have no gaps")
                .allowing("cboSeqInd", "the target of optTargetSeq: the proteins have no gaps"));
        add(On("AnaAADiff", "frmAADiff", Kind::Protein));
        add(On("AnaDiCodFreq", "frmDiCodonFreq", Kind::Coding));
        add(On("AnaSiteSpecificCF", "frmCodonSite", Kind::Coding)
                .trying("txtLen2", "3")
                .also("optTwoSiteFreq chosen", Ticking({"optTwoSiteFreq"})));
        const std::string longer = "every sequence is 1407 bases long, longer than either value: swept on sequences "
                                   "of other lengths in the window's -lengths entry";
        // Coding sequences of twelve lengths, from shorter than a codon
        // usage's least length to longer than the longest tried.
        const auto lengths = CutEach(test::MenuData("na_coding.fas"), {6, 99, 150, 300, 450, 600, 750, 900, 1050, 1200, 1350, 1407},
                                     "lengths.fas");
        const std::string tableEditor = "the editor of a reference table file, shown by cmdChange: no option of the run";
        add(On("AnaCodUsageCAI", "frmCodFreq", Kind::Coding)
                .also("optTRNARef chosen", Ticking({"optTRNARef"}))
                .allowing("txtMinLen", longer)
                .allowing("txtFile", tableEditor)
                .allowing("txtCodonAt", tableEditor)
                .allowing("txtAAat", tableEditor)
                .allowing("txtCodFreqAt", tableEditor));
        add(On("AnaCodonUsageITE", "frmITE", Kind::Coding)
                .allowing("txtMinLen", longer)
                .allowing("optUser", "needs a codon usage file of the user's")
                .allowing("txtCodUsageFile", "the user's codon usage file, read only with that choice")
                .allowing("cboSpecies", "one reference set is shipped"));
        add(On("AnaCodDiffsvCat", "frmCodDiff", Kind::Coding).also("chkSlideWindow ticked", Ticking({"chkSlideWindow"})));
        add(On("AnaTestDistr", "frmDistr").allowing("optCod_0", "codon substitutions: for protein-coding sequences only")
                .allowing("optCod_1", "codon substitutions: for protein-coding sequences only"));
        add(On("AnaSubSatQel", "frmSubSatur")
                .from(gaps)
                .trying("txtPropInv", "0.2")
                .allowing("txtJackknife", "for more than 32 nucleotide sequences only: swept in the window's -many entry")
                .allowing("udMinNumResolved", "read only with the choice of sites resolved in that many sequences"));
        const std::string fewer16 = "for more than 16 sequences only; the woodmouse set has 15: swept in the "
                                    "window's -many entry";
        add(On("AnaSubSatSteel", "frmSteel")
                .allowing("optDatatype_2", "disabled: codon data are not offered")
                .allowing("optRandom", fewer16)
                .allowing("optExhaustive", fewer16)
                .allowing("txtNumResample", fewer16));
        const std::string noCodons = "the codon frame: the command hands the window nucleotides or amino acids only";
        add(On("AnaPhyloInfo", "frmPhyloInfo")
                .also(f84.what, f84.set)
                .allowing("cboCodDis", noCodons)
                .allowing("txtKsKaWt", noCodons));
        const std::string codonBased = "codon-based plots: offered for protein-coding sequences only";
        add(On("GraphSaturation", "frmSSPlot")
                .allowing("optNucBased", codonBased)
                .allowing("optCodonBased", codonBased)
                .allowing("cboCodPos", codonBased)
                .allowing("txtMinShared", "every pair of the woodmouse set shares over 900 sites: swept on pairs "
                                           "sharing fewer in the window's -shared entry"));
        add(On("GraphSiteVar", "frmVarSubSite")
                .from(gaps)
                .also("optMinNumResolved chosen", Ticking({"optMinNumResolved"}), {"udMinNumResolved"})
                .trying("udMinNumResolved", "2"));
        add(On("PhylRecomb", "frmViralRecomb")
                .trying("txtWinSize", "250")
                .also("BootScan", Choosing("cboMethod", "BootScan"))
                .also("Compatibility", Choosing("cboMethod", "Compatibility"))
                .allowing("chkNucBased", "shown for protein-coding sequences only: swept in PhylRecomb-codons"));
        // Codon sequences, where the codon distances and their weight of Ks
        // against Ka are offered; the weight counts for the weighted distance.
        add(On("PhylRecomb", "frmViralRecomb", Kind::Coding)
                .named("PhylRecomb-codons")
                .also("Li93Weighted", Choosing("cboDistance", "Li93Weighted"), {"txtAlphaW"})
                .sweepingOnly({"chkNucBased", "cboDistance", "txtAlphaW"}, "PhylRecomb"));
        // Resampling on, where its kind and number count.
        add(On("PhyDistPalin", "frmPalinOpt")
                .readying(Ticking({"chkResample"}))
                .trying("txtMaxPalinLen", "10")
                .allowing("cboDist set to \"MeanAbsLinearized\"", "refused as still under development"));
        add(On("GenomeAc", "frmGCSkew", Kind::Genome)
                .readying(Ticking({"optWinSizeFixed"}))
                .allowing("txtStart", "the start of a circular genome's Z curve: shown by the Z-curve command only")
                .allowing("chkChooseCP", "offered for genomes of more than ten annotated coding sequences only")
                .allowing("optCP2", "a codon position, under chkChooseCP")
                .allowing("optCP0", "a codon position, under chkChooseCP")
                .allowing("optCP1", "a codon position, under chkChooseCP")
                .allowing("optCP3", "a codon position, under chkChooseCP"));
        add(On("AnaMotifScan", "frmMotif", Kind::Protein)
                .readying([](QWidget& w) { test::Control<QLineEdit>(w, "txtMotif")->setText("N{P}[ST]{P}"); })
                .trying("txtMotif", "C"));
        // The windows of programs and commands of their own.
        Sweep simulation = On("FileSimulate", "frmEvolver")
                .preparing(treeEditor)
                .readying(Ticking({"optTree0"}))
                .allowing("txtNumSeq", "the number of the tree's leaves: another number is refused")
                .also("the amino-acid page", Paging(1))
                .also("the amino-acid page, an empirical model", Both(Paging(1), Choosing("cboModel1", "Empirical")))
                .also("the codon page", Paging(2))
                .allowing("cboModel0 set to \"HKY85\"", "given the one kappa of the box, TN93 and GTR run as HKY85")
                .allowing("cboModel0 set to \"GTR\"", "given the one kappa of the box, TN93 and GTR run as HKY85")
                .allowing("cboModel1", "with the page's equal frequencies Poisson and Proportional are one model")
                .allowing("chkSubMat", "read by no run: the empirical model takes the matrix of the list beside it, "
                                       "ticked or not");
        // The codes the simulation program lacks are refused, naming the code.
        for (const char* code : {"FlatWormMtDNA (Trans_Table=14)", "ChlorophMT (Trans_Table=16)",
                                 "TrematodeMT (Trans_Table=21)", "ScenedesmusMT (Trans_Table=22)",
                                 "ThraustochytriumMT (Trans_Table=23)", "PycnococcusProvasoliiMT (Trans_Table=24)"})
            simulation.allowing("cboGenCode set to \"" + std::string(code) + "\"",
                                "refused: a code the simulation program does not have (SimulationWindows tests it)");
        add(std::move(simulation));
        // The tree file's tree; the new tree, the distance window's, is
        // another tree of the sequences.
        add(On("AnaInvariant", "frmInvar").preparing(treeEditor).readying(userTree));
        add(On("AnaPWM", "frmPWM")
                .from(test::MenuData("ct_start_sites.fas"))
                .also("chkAlpha ticked", Ticking({"chkAlpha"}))
                .also("optUser chosen, frequencies typed", Both(Ticking({"optUser"}), [](QWidget& w) {
                    test::Control<QPlainTextEdit>(w, "txtBackgroundP")->setPlainText("0.4 0.1 0.1 0.4");
                }), {"optUser"})
                .also("chkEvalSig ticked", Ticking({"chkEvalSig"}), {"txtNumResample"}));
        // Motifs no longer than the shortest tRNA, and a first guess of one;
        // one random start, which cannot show convergence.
        add(On("BioinfoGibbs", "frmGibbsSampler", Kind::TRNA)
                .trying("txtMotifWidth", "6")
                .trying("txtMinLen", "74")
                .trying("txtMaxGlobal", "1")
                .trying("txtInitialMotif", "GGTTCGA")
                .also("chkMotifSampler ticked", Ticking({"chkMotifSampler"}))
                .also("chkAlpha ticked", Ticking({"chkAlpha"}), {"txtPseudoPercent"}));
        // Fifteen sequences of one length, not added to the buffer's: each
        // choice then runs without the others' limits.
        add(On("SeqRandomSeq", "frmRandSeq")
                .readying(Both(Typing("txtNumSeq", "15"), Ticking({"chkAdd", "optSameLen"})))
                .allowing("optSameAsInput", "the woodmouse sequences are all of the one length proposed"));
        // A longer match than the default's shortest, within the rRNA's end;
        // another rRNA end.
        add(On("Genome5UTR", "frmAnalyze5UTR")
                .from(test::MenuData("ct_start_sites.fas"))
                .trying("txtMinMatchL", "6")
                .trying("txtMaxMatchL", "5")
                .trying("txtRRNA", "ACCUCCUUAGAUC"));
        add(On("AnaPMF", "frmPMF", Kind::Protein)
                .preparing([](CaseRun& run) {
                    run.ui.answerFile("Open file", {SweepData("na_peptide_masses_three_proteases.txt")});
                })
                .readying(Ticking({"cmdBrowse"}))
                .trying("txtPrecision", "3")
                .allowing("optUsePreviousDigestion", "offered once a digestion of these proteins is kept")
                .allowing("optUseNewDigestion", "offered once a digestion of these proteins is kept"));
        add(On("PhylMLContrast", "frmCompBiol")
                .preparing([](CaseRun& run) {
                    run.ui.answerFile("Open data file", {test::MenuData("mammal_traits.phy")});
                    run.ui.answerFile("Open tree file", {test::MenuData("mammal.nwk")});
                })
                .readying(Ticking({"optPhylip", "cmdBrowseDataFile", "cmdBrowseTreeFile"}))
                .allowing("optFas", "an option for discrete characters: the sweep's are continuous")
                .allowing("optTab", "an option for discrete characters: the sweep's are continuous")
                .allowing("chkOutStat", "an option for discrete characters: the sweep's are continuous"));
        add(On("PhyRFDist", "frmRobinsonFoulds")
                .preparing([](CaseRun& run) {
                    const std::string trees = run.folder / "three.nwk";
                    test::WriteWholeFile(trees, test::ReadWholeFile(run.data.tree) +
                                                    test::ReadWholeFile(test::MenuData("woodmouse_unrooted.nwk")) +
                                                    "(No305,(No304,No306),((No0906S,No0908S),(No0909S,No0910S)),((No0912S,"
                                                    "No0913S),((No1007S,No1103S),(No1114S,(No1202S,(No1206S,No1208S))))));\n");
                    run.ui.answerFile("multiple trees", {trees});
                    run.ui.answerFile("with 1 tree", {run.data.tree});
                })
                .readying(Ticking({"cmdTreeFile"}))
                .also("optOneAndAll chosen", Ticking({"optOneAndAll", "cmdTreeFile1", "cmdTreeFileN"}), {"optOneAndAll"})
                .allowing("txtTreeFile", "a file name, set by its browse button")
                .allowing("txtTreeFile1", "a file name, set by its browse button")
                .allowing("txtTreeFileN", "a file name, set by its browse button"));
        // Sequences of other lengths, where gaps count.
        add(On("PhyPairwise", "frmPairwiseAlnParam").from(gaps));
        // Sequences shorter than 13 bases, which the built-in aligner takes;
        // pieces of unequal lengths, so that the gaps' costs count.
        add(On("AlignClustal", "frmZRTAlnParam")
                .from(SweepData("d-trna-pieces.fas"))
                .trying("txtMinLenForConstPenalty", "2")
                .also("chkSubMat cleared", Ticking({"chkSubMat"})));
        const std::string codonsOnly = "aligning as codons: offered for protein-coding sequences only";
        // No refinement against mafft's default: E-INS-i is the strategy
        // whose tRNA alignment its refinement changes.
        add(On("AlnMAFFT", "frmExternalAlign", Kind::TRNA)
                .also("E-INS-i chosen", Choosing("cboStrategy", "E-INS-i (accurate but slow)"), {"txtMaxIterate"})
                .trying("txtMaxIterate", "0")
                .allowing("cboStrategy set to \"auto\"", "mafft's auto choice is the default's strategy for data this small")
                .allowing("optNucAA", codonsOnly)
                .allowing("optCodon", codonsOnly));
        // The 37 tRNAs of a genome, whose alignment muscle's refinement changes.
        add(On("AlnMUSCLE", "frmExternalAlign", Kind::TRNA)
                .from(std::string(KORVI_TEST_DATA) + "/structure/ct_trna.fasta")
                .trying("txtMaxIterate", "0")
                .allowing("cboStrategy", "MAFFT's alone")
                .allowing("chkInputOrder", "MAFFT's alone")
                .allowing("optNucAA", codonsOnly)
                .allowing("optCodon", codonsOnly));
        const std::string unaligned = "for sets of unaligned sequences only";
        const std::string clockJobs = "NOT SWEPT: the clock and dating jobs need a tree and calibrations for each set";
        auto multipleSets = [&](Sweep sweep) {
            return sweep.also("Convert file format", Choosing("cboJob", "Convert file format"))
                .trying("udNumOutFile", "2")
                .allowing("udNumOutFile", "it sets how many files the sets are written to, a count the sweep takes "
                                          "out as the number's own echo; the sets read the same, split or whole "
                                          "(MultiSetCommandsTest counts the files)")
                .allowing("optDNAML", "chosen as the window opens; its other, DNAML+, is disabled")
                .allowing("optRelativeRatetest", clockJobs)
                .allowing("optTreeML", clockJobs)
                .allowing("optTreeLS", clockJobs)
                .allowing("optInternalCalib", clockJobs)
                .allowing("optTipDate", clockJobs)
                .allowing("optDNAMLPlus", "disabled: DNAML+ is not offered for multiple sets")
                .allowing("optNucAA", unaligned)
                .allowing("optCodon", unaligned)
                .allowing("optBuiltinClustal", unaligned)
                .allowing("optExternalMAFFT", unaligned)
                .allowing("optExternalMUSCLE", unaligned);
        };
        add(multipleSets(On("FileOpenMultSet", "frmMultFileTask").preparing([](CaseRun& run) {
            run.ui.answerFile("Open", {test::MenuData("woodmouse_3sets.fas")});
            run.ui.answerInput("Number of sequences per set", "15");
        })));
        // The woodmouse sequences cut in two halves, a file each.
        add(multipleSets(On("FileOpenBatch", "frmMultFileTask").preparing([](CaseRun& run) {
            const std::string woodmouse = test::MenuData("woodmouse.fas");
            run.ui.answerFile("", {Cut(woodmouse, 15, 0, 482, "first.fas")(run.folder),
                                   Cut(woodmouse, 15, 482, 483, "second.fas")(run.folder)});
        })));
        // The search as the window opens, three trees kept, the indel question
        // answered No; the partial tree the tree editor hands back is a
        // caterpillar. The user trees of the tree file (the woodmouse tree,
        // with its lengths, through the prompt the mode brings), resampling,
        // variable rates and global rearrangements, each with the controls it
        // shows.
        const std::string noRatioBox = "the ratio box of the search window, hidden here: baseml fits the model's own";
        // A caterpillar of the woodmouse set, far from the best tree.
        const std::string caterpillar = "(No305,No304,(No306,(No0906S,(No0908S,(No0909S,(No0910S,(No0912S,(No0913S,(No1103S,"
                                        "(No1007S,(No1114S,(No1202S,(No1206S,No1208S)))))))))))));";
        add(On("PhylDNAMLPlus", "frmDNAMLPlus")
                .preparing([caterpillar](CaseRun& run) {
                    run.dog.drive("frmUserTree", [caterpillar](QWidget& w) {
                        static_cast<tree::frmUserTree&>(w).editor().PasteTree(caterpillar);
                        test::Control<QAction>(w, "FileExit")->trigger();
                    });
                })
                .readying([](QWidget& w) { test::Control<QSpinBox>(w, "udNumTree2Keep")->setValue(3); })
                .also("the user trees of the tree file", Choosing("cboRunMode", "User tree(s) in a tree file"))
                .also(resampling.what, resampling.set)
                .also("chkVarRate ticked", Ticking({"chkVarRate"}))
                .also("chkGlobal ticked", Ticking({"chkGlobal"}))
                .trying("udN2", "5")
                .allowing("udN2", "swept in PhylDNAMLPlus-mammals: on the woodmouse set 1 and 5 branches crossed as "
                                  "the taxa are added end at the same three trees")
                .allowing("optEstimateTTR", noRatioBox)
                .allowing("optUserTTR", noRatioBox)
                .allowing("txtUserTTR", noRatioBox)
                .allowing("chkOutTree", "the search window's output of resampled trees, hidden here"));
        // The window's own model on another sequence of its symbols.
        const std::string model = "the model itself, typed or loaded with its matrices: no option of the run";
        add(On("BioinfoHMMApply", "frmHMM")
                .trying("txtObsSeq", "ACCBCAB")
                .allowing("txtNumState", model)
                .allowing("txtNumSymbol", model)
                .allowing("txtSortedState", model)
                .allowing("txtSortedSymbol", model)
                .allowing("Text1", model));
        // Every match reported, so that a choice shows in the matches kept.
        add(On("AlignFASTA", "frmFASTA")
                .readying(Typing("txtCriticalE", "1"))
                .trying("txtCriticalE", "0.1")
                .also("optType(2) chosen, the woodmouse file named",
                      Both(Ticking({"optType(2)"}), Typing("txtFileName", QString::fromStdString(test::MenuData("woodmouse.fas")))),
                      {"optType(2)"})
                .allowing("txtFileName", "a file name, set by its browse button")
                .trying("txtSeq(0)", "ACCGCGATGACGAATACGAT")
                .trying("txtSeq(1)", "GAATACGACTGATGGA"));
        add(On("PhyRunExternal", "frmPhyML").preparing([](CaseRun& run) {
            run.dog.drive("frmExternal", [](QWidget& w) {
                auto* packages = test::Control<QListWidget>(w, "lstPackage");
                packages->setCurrentRow(2);
                emit packages->itemClicked(packages->item(2));
                CommandWatchdog::PressDefault(w);
            });
        })
                .also("optUserT chosen", Ticking({"optUserT"}))
                .also("optGamma chosen", Ticking({"optGamma"}))
                .also("optGamma and optUserAlpha chosen", Ticking({"optGamma", "optUserAlpha"}))
                .also("chkBootstrap ticked, 3 samples", Both(Ticking({"chkBootstrap"}), Typing("txtNumResample", "3")))
                .trying("txtNumResample", "6")
                .allowing("cboModel set to \" F84\"", "F84 and HKY85 reach the same fit")
                .allowing("cboSearch", "PhyML 3.3 takes NNI, SPR and BEST alike: it says \"The NNI option is "
                                       "deprecated. PhyML now uses a mix of SPRs and NNIs.\" (the choice reaches its "
                                       "command line: ExternalProgramsTest)")
                .allowing("txtIntree", "a file name, set by its browse button"));
        // Thirty-two mammals over 200 sites, where FastME's start and
        // swapping and Fitch's global rearrangements each reach another tree;
        // a caterpillar of them is the user tree FastME starts from.
        const std::string mammals = SweepData("d-laurasiatherian32.fas");
        add(On("PhylDistAligned", "frmDistOpt")
                .named("PhylDistAlignedMammals")
                .from(mammals)
                .preparing([](CaseRun& run) {
                    run.ui.answerFile("tree", {SweepData("d-laurasiatherian32-caterpillar.nwk")});
                })
                .also("optMethodFitch chosen", Ticking({"optMethodFitch"}), {"chkGlobal"})
                .sweepingOnly({"cboInitialTree", "chkBranchSwap", "chkGlobal"}, "PhylDistAligned"));
        // The same mammals, where the additions of the likelihood search reach
        // other trees by their crossing limit.
        add(On("PhylFastDNAML", "frmDNAMLOpt")
                .named("PhylFastDNAMLMammals")
                .from(mammals)
                .also(globalTen.what, globalTen.set, {"udN1", "udN2"})
                .sweepingOnly({"udN1", "udN2"}, "PhylFastDNAML"));
        // The distance window over three data sets, where its outputs of
        // several sets show.
        const std::string oneSet = "disabled for several data sets: resampling and user trees to evaluate work on one";
        add(On("FileOpenMultSet", "frmDistOpt")
                .named("FileOpenMultSetDistances")
                .preparing([](CaseRun& run) {
                    // Reading the sets empties the sequence buffer, whatever
                    // the job: emptied beforehand, the buffer shows what the
                    // job itself did.
                    test::ClearBufferUndo();
                    run.ui.answerFile("Open", {test::MenuData("woodmouse_3sets.fas")});
                    run.ui.answerInput("Number of sequences per set", "15");
                    run.ui.answerFile("tree", {test::MenuData("woodmouse_unrooted.nwk")});
                })
                .also("optMethodFitch chosen", Ticking({"optMethodFitch"}))
                .also(f84.what, f84.set)
                .allowing("txtNumJumble", "counts with chkJumble ticked: swept in PhylDistAligned")
                .allowing("chkResample", oneSet)
                .allowing("optBootstrap", oneSet)
                .allowing("optJackknife", oneSet)
                .allowing("txtNumSet", oneSet)
                .allowing("chkOutDis", oneSet)
                .allowing("ChkFitchUserTree", oneSet)
                .allowing("chkSuperMatrix", "disabled: the super-matrix approach is not offered")
                .allowing("cboCodDis", codons)
                .allowing("txtKsKaWt", codons)
                .allowing("chkGUPair", folding)
                .allowing("chkGUClosing", folding)
                .allowing("chkLonelyPair", folding)
                .allowing("txtT", folding));
        // The make job as the window opens, a database of the woodmouse set
        // written into the run's folder, where its files count. The other
        // jobs use a database made beforehand beside the run's data copy.
        const std::string fileName = "a file name, set by its browse button";
        add(On("AlignBLAST", "frmLocalBLAST")
                .preparing([](CaseRun& run) {
                    ASSERT_TRUE(test::Installed("makeblastdb", "ncbi-blast+"));
                    const std::string beside = std::filesystem::path(run.data.file).parent_path();
                    const std::string made = align::CreateBlastDB(test::MenuData("woodmouse.fas"), true, "wm", beside);
                    ASSERT_TRUE(made.starts_with("BLAST database")) << made;
                    run.ui.answerFile("Open BLAST database", {beside + "/wm.nin"});
                })
                .readying(Both(Both(Typing("txtFasFile", QString::fromStdString(test::MenuData("woodmouse.fas"))),
                                    Typing("txtBlastDbName", "wm")),
                               Ticking({"cmdBrowseLocalDB"})))
                .trying("txtFasFile", QString::fromStdString(test::MenuData("trna.fas")))
                .also("the search job, the queries searched in the database made beforehand",
                      Both(Both(Choosing("cboBlastJob", "BLAST"), Typing("txtFasFile", QString::fromStdString(SweepData("blast_query.fas")))),
                           Ticking({"cmdBrowseLocalDB"})))
                .trying("txtEval", "1e-120")
                .allowing("cboBlastJob set to \"BLAST\"", "the search job: given the make job's folder for a database it is refused; swept in a configuration of its own")
                .allowing("txtBlastDbName", "the database's name: the same database under any name")
                .allowing("txtLocalDB", "a folder or a database, set by its browse button"));
        // A short stretch of the training data, its sequences reversed as
        // another training pair of the same codes; the codes in another order.
        // The window stays open with the trained model in its grid.
        const std::vector<std::pair<std::string, std::string>> training = Records(test::MenuData("ct_hmm_training.fas"));
        auto reversed = [&training](std::size_t k) {
            const std::string part = training.at(k).second.substr(0, 3000);
            return QString::fromStdString(std::string(part.rbegin(), part.rend()));
        };
        const std::string counted = "the number of the codes typed beside it, refused unless it matches them";
        add(On("BioinfoHMMTrain", "frmTrainHMM")
                .preparing([](CaseRun& run) {
                    run.ui.answerFile("Open training data",
                                      {Cut(test::MenuData("ct_hmm_training.fas"), 2, 0, 3000, "training.fas")(run.folder)});
                })
                .showingIn("MSFlexGrid1")
                .trying("txtSortedState", "PNM")
                .trying("txtSortedSymbol", "TGCA")
                .trying("txtOS", reversed(0))
                .trying("txtHS", reversed(1))
                .allowing("txtNumState", counted)
                .allowing("txtNumSymbol", counted));
        // Coding sequences, which open in the AUG mode; a motif at the start
        // of every sequence, with no left flank, where skipping it counts.
        add(On("SeqMotifContext", "frmSeqContextMotif", Kind::Coding)
                .also("optMotif chosen, a motif at the 5' end, no left flank",
                      Both(Ticking({"optMotif"}), Both(Typing("txtMotif", "AUGAAUCC"), Typing("txtNumFlankingLeft", "0"))),
                      {"txtMotif", "chkSkipFirst"})
                .trying("txtMotif", "CCAAAUC")
                .allowing("txtFileName1", fileName)
                .allowing("txtFileName2", fileName));
        // The least length of a sequence counted, on sequences of lengths on
        // both sides of either value.
        add(On("AnaCodUsageCAI", "frmCodFreq", Kind::Coding)
                .named("AnaCodUsageCAI-lengths")
                .making(lengths)
                .trying("txtMinLen", "300")
                .sweepingOnly({"txtMinLen"}, "AnaCodUsageCAI"));
        add(On("AnaCodonUsageITE", "frmITE", Kind::Coding)
                .named("AnaCodonUsageITE-lengths")
                .making(lengths)
                .trying("txtMinLen", "300")
                .sweepingOnly({"txtMinLen"}, "AnaCodonUsageITE"));
        // More than ten unaligned coding sequences, for which the plot of GC
        // against length is offered.
        add(On("AnaNucFreq", "frmNucFreq", Kind::Coding)
                .named("AnaNucFreq-lengths")
                .making(lengths)
                .sweepingOnly({"chkGCSeqLen"}, "AnaNucFreq"));
        // Pairs sharing 120, 30, 10 and no sites, on both sides of either
        // least number of shared sites.
        add(On("GraphSaturation", "frmSSPlot")
                .named("GraphSaturation-shared")
                .from(SweepData("shared_sites.fas"))
                .sweepingOnly({"txtMinShared"}, "GraphSaturation"));
        // More sequences than the choices of quartets and of subsets are
        // offered for: 27 start sites of the Chlamydia genome, and 81 sites
        // around the ATGs inside its genes.
        add(On("AnaSubSatSteel", "frmSteel")
                .named("AnaSubSatSteel-many")
                .from(test::MenuData("ct_start_sites.fas"))
                .sweepingOnly({"optRandom", "optExhaustive", "txtNumResample"}, "AnaSubSatSteel"));
        add(On("AnaSubSatQel", "frmSubSatur")
                .named("AnaSubSatQel-many")
                .from(test::MenuData("ct_inner_atg_sites.fas"))
                .sweepingOnly({"txtJackknife"}, "AnaSubSatQel"));
        // A motif of every coding sequence, in sequences of lengths on both
        // sides of either shortest length searched.
        add(On("AlignExact", "frmExactMatch", Kind::Coding)
                .making(lengths)
                .readying(Typing("txtMotif", "AAT"))
                .allowing("txtNumFlank", "the flanks are the letters shown beside each match; its numbers stay")
                .trying("txtMotif", "GGA")
                .trying("txtMinSeqLen", "700"));
        // Ten sequences of one length, not added to the buffer's; the
        // sequences they take their lengths from are of other lengths.
        add(On("SeqRandomCodSeq", "frmRandCodSeq", Kind::Coding)
                .making(lengths)
                .readying(Both(Typing("txtNumSeq", "10"), Ticking({"chkAdd", "optSameLen"}))));
        add(On("GraphAAProp", "frmPropPlot", Kind::Protein));
        add(On("GraphDinucProp", "frmPropPlot"));
        add(On("GraphTetraNucProp", "frmPropPlot"));
        // Five faces of the sample landmark files (2D, labelled rows and
        // columns); the tree of their distances by the distance window's
        // defaults.
        const std::vector<std::string> faces = [] {
            std::vector<std::string> paths;
            for (const char* face : {"face01.txt", "face02.txt", "face03.txt", "face04.txt", "face05.txt"})
                paths.push_back(std::string(KORVI_SOURCE_DIR) + "/examples/" + face);
            return paths;
        }();
        // Each layout setting changed from the sample faces' layout makes a
        // line of theirs no landmark, which is refused naming the file, the
        // line and the setting (FileOpenClickTest).
        const std::string laidOut = "how the sample faces are laid out: read otherwise, they are refused naming the "
                                    "setting; swept in FileOpen-numbered-3D";
        add(On("FileOpen", "frmFaceTool")
                .preparing([faces](CaseRun& run) { run.ui.answerFile("Open", faces); })
                .allowing("chkHasColID", laidOut)
                .allowing("chkHasRowID", laidOut)
                .allowing("opt3D", laidOut)
                .allowing("chkCommaDelimited", "how the fields are separated: a file reads as landmarks one way only, "
                                               "and the sample faces read as comma-separated are refused naming the "
                                               "setting"));
        // The sample faces as 3-D landmarks numbered in the first column,
        // without a heading row ("1 235.44 175.96 178.21"), each landmark's
        // depth the next face's y of it. As the window opens, the first
        // landmark is taken for the heading and the depth is left out; each
        // layout setting reads them otherwise, and all read as landmarks.
        add(On("FileOpen", "frmFaceTool")
                .named("FileOpen-numbered-3D")
                .preparing([faces](CaseRun& run) {
                    std::vector<std::vector<std::vector<std::string>>> rows;  // of each face, each landmark's fields
                    for (const std::string& face : faces) {
                        std::istringstream text(test::ReadWholeFile(face));
                        std::string line, label, x, y;
                        std::getline(text, line);  // the heading
                        rows.emplace_back();
                        while (text >> label >> x >> y) rows.back().push_back({x, y});
                    }
                    std::vector<std::string> numbered;
                    for (std::size_t f = 0; f < rows.size(); ++f) {
                        std::string text;
                        for (std::size_t k = 0; k < rows[f].size(); ++k)
                            text += std::to_string(k + 1) + " " + rows[f][k][0] + " " + rows[f][k][1] + " " +
                                    rows[(f + 1) % rows.size()].at(k)[1] + "\r\n";
                        numbered.push_back(run.folder / ("face" + std::to_string(f + 1) + ".txt"));
                        test::WriteWholeFile(numbered.back(), text);
                    }
                    run.ui.answerFile("Open", numbered);
                })
                .sweepingOnly({"chkHasColID", "chkHasRowID", "opt3D"}, "FileOpen"));
        // The file opened as the chooser's kind (its option's name). The
        // command empties the sequences in memory as it opens the file; emptied
        // before, a run that is refused leaves them as it found them.
        auto openedAs = [](CaseRun& run, const char* kind, const std::string& file) {
            run.dog.drive("frmMiscFile", Both(Ticking({kind}), CommandWatchdog::PressDefault));
            run.ui.answerFile("open", {file});
            sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
        };
        // Two continuous characters of 49 mammals with their tree as the one
        // user tree, opened as the kind of file the chooser offers for it.
        const std::string geneFrequencies = "the gene frequencies mode, the one mode offered for allele-frequency files";
        add(On("FileOpenOther", "frmCntML")
                .preparing([openedAs](CaseRun& run) {
                    const std::string traits = run.folder / "traits.phy";
                    test::WriteWholeFile(traits, test::ReadWholeFile(test::MenuData("mammal_traits.phy")) + "1\n" +
                                                     test::ReadWholeFile(test::MenuData("mammal.nwk")));
                    openedAs(run, "optMiscFile1", traits);
                })
                .also("chkOutGroup ticked", Ticking({"chkOutGroup"}))
                .also("chkRandum ticked", Ticking({"chkRandum"}))
                .allowing("vscJumbleTimes", "from the sweep's seed the first random order of the 49 mammals ends at "
                                            "the best tree that 2 to 10 orders find (contml run by hand with that "
                                            "seed: ln L 51.78816 each): swept on the sunfish in the window's "
                                            "-sunfish entry")
                .allowing("chkOutGroup", "ticked, it roots the tree at the list's first species, where contml roots "
                                         "it unticked; the list's other species are swept with it ticked")
                .also("chkResample ticked, 3 data sets", Both(Ticking({"chkResample"}), Typing("txtNumofDatasets", "3")))
                .trying("txtNumofDatasets", "6")
                .also("optUsertree1 chosen: the file's tree", Ticking({"optUsertree1"}))
                .allowing("optContchar0", geneFrequencies)
                .allowing("chkAll", "whether an allele-frequency file gives every allele of a locus, shown for such "
                                    "files only: it must match the file, and the other setting is refused"));
        // Two traits of 28 sunfish (phytools' sunfish.data), where from the
        // sweep's seed five random orders of addition end at a better tree than
        // the first of them alone.
        add(On("FileOpenOther", "frmCntML")
                .named("FileOpenOther-sunfish")
                .preparing([openedAs](CaseRun& run) { openedAs(run, "optMiscFile1", SweepData("m-sunfish_traits.phy")); })
                .also("chkRandum ticked", Ticking({"chkRandum"}))
                .trying("vscJumbleTimes", "5")
                .sweepingOnly({"vscJumbleTimes"}, "FileOpenOther"));
        // Allele frequencies of five groups of three woodmouse sequences,
        // opened as the kind of file the chooser offers for them: the tree of
        // their distances by the distance window's defaults.
        // The clock test and the dating take a new tree from the tree editor:
        // a rooted tree of the groups, with a calibration for the dating.
        const std::string alleles = SweepData("allele_freq.txt");
        const CommandWatchdog::Driver newTree = Both(Ticking({"optNewTree"}), CommandWatchdog::PressDefault);
        add(On("FileOpenOther", "frmAlleleFreqOpt")
                .named("FileOpenOther-alleles")
                .preparing([openedAs, alleles, newTree](CaseRun& run) {
                    openedAs(run, "optMiscFile0", alleles);
                    run.dog.drive("frmClockLS", newTree);
                    run.dog.drive("frmDatingLS", newTree);
                    // A rooted tree of the five groups, as the clock test and the dating need.
                    run.dog.drive("frmUserTree", [](QWidget& w) {
                        static_cast<tree::frmUserTree&>(w).editor().PasteTree("((group1,group2),(group3,(group4,group5)));");
                        test::ExportTree(true)(w);
                    });
                })
                .showingFirst(alleles)
                .also("chkResample ticked, 5 data sets", Both(Ticking({"chkResample"}), Typing("txtNumofDatasets", "5")))
                .allowing("cboGenDist set to \"Dsmm\"", "the stepwise-mutation distance: for microsatellite files, "
                                                        "with the repeat number of each allele"));
        // SAGE tags of E. coli genes, counted against the genes, opened as the
        // kind of file the chooser offers for them; the single-tag genes are
        // written into the run's folder.
        const auto runFolder = std::make_shared<std::string>();
        add(On("FileOpenOther", "frmSAGE")
                .named("FileOpenOther-SAGE")
                .preparing([runFolder](CaseRun& run) {
                    *runFolder = run.folder.path();
                    run.dog.drive("frmMiscFile", Both(Ticking({"optMiscFile3"}), CommandWatchdog::PressDefault));
                })
                .readying([runFolder](QWidget& w) {
                    Typing("txtTagCountFile", QString::fromStdString(SweepData("sage_tags.txt")))(w);
                    Typing("txtFasFile", QString::fromStdString(std::string(KORVI_TEST_DATA) + "/codonusage/ecoli200.fas"))(w);
                    Typing("txtSSGFile", QString::fromStdString(*runFolder + "/SSG.fas"))(w);
                })
                .trying("txtRestCutSite", "GAUC")
                .allowing("txtTagCountFile", fileName)
                .allowing("txtFasFile", fileName)
                .allowing("txtSSGFile", fileName)
                .allowing("chkHistM", "a chart drawn only for a distribution reaching past 21 matches; no gene holds "
                                      "that many of the tags")
                .allowing("chkHistN", "a chart drawn only for a distribution reaching past 21 matches; no tag is in "
                                      "that many of the genes"));
        // Three data sets simulated on the tree file's tree, each given the
        // batch window's distance and tree method.
        auto simulatedSets = [treeEditor](CommandWatchdog::Driver page) {
            return [treeEditor, page](CaseRun& run) {
                treeEditor(run);
                run.dog.drive("frmEvolver", Both(Both(page, Both(Ticking({"optTree0"}), Typing("txtNumSet", "3"))),
                                                 CommandWatchdog::PressDefault));
            };
        };
        const std::string simulatedNames = "needs a tree file of the simulated sequences' names (1, 2, ...)";
        add(On("FileSimulate", "frmSeqMult")
                .named("FileSimulate-sets")
                .preparing(simulatedSets(Paging(0)))
                .also(f84.what, Choosing("cboNucAADis", "F84"), {"txtAlpha"})
                .also("optMethodFitch chosen, chkJumble ticked", Ticking({"optMethodFitch", "chkJumble"}))
                .allowing("cboInitialTree set to \"User tree\"", simulatedNames)
                .allowing("cboInitialTree set to \"BME\"", "swept in FileSimulate-sets-mammals: on sets simulated "
                                                          "on the woodmouse tree the GME and BME starts reach the "
                                                          "same trees")
                .allowing("chkGlobal", "swept in FileSimulate-sets-mammals: on sets simulated on the woodmouse tree "
                                       "local and global rearrangements reach the same trees")
                .allowing("chkEstimateK", "never shown: the distances of the list are computed pair by pair")
                .allowing("cboCodDis", "a codon distance: swept on codon sets in the window's -codon-sets entry")
                .allowing("txtKsKaWt", "a codon distance's weight: swept on codon sets in the window's -codon-sets "
                                       "entry"));
        // Sets of codon sequences, where the codon distances are offered.
        add(On("FileSimulate", "frmSeqMult")
                .named("FileSimulate-codon-sets")
                .preparing(simulatedSets(Paging(2)))
                .also("Li93Weighted", Choosing("cboCodDis", "Li93Weighted"), {"txtKsKaWt"})
                .sweepingOnly({"cboCodDis", "txtKsKaWt"}, "FileSimulate-sets"));
        // The external programs' windows, each chosen in the launcher.
        auto launching = [](int package, int module) {
            return [package, module](CaseRun& run) {
                run.dog.drive("frmExternal", [package, module](QWidget& w) {
                    auto* packages = test::Control<QListWidget>(w, "lstPackage");
                    packages->setCurrentRow(package);
                    emit packages->itemClicked(packages->item(package));
                    auto* modules = test::Control<QListWidget>(w, "lstModule");
                    modules->setCurrentRow(module);
                    emit modules->itemClicked(modules->item(module));
                    CommandWatchdog::PressDefault(w);
                });
            };
        };
        // PAML's parsimony program on the tree file's tree.
        add(On("PhyRunExternal", "korvi::phylo::external::frmPAMP")
                .named("PhyRunExternal-PAMP")
                .preparing(launching(0, 3))
                .readying(Ticking({"cmdBrowseTreeFile"})));
        // PHYLIP's likelihood programs on eight sequences, short enough for a
        // run of the program in a second or so; the user tree one of theirs.
        auto eightTree = [](std::vector<std::string> n) {
            return "((" + n[0] + ":0.01," + n[1] + ":0.02):0.01,(" + n[2] + ":0.01," + n[3] + ":0.03):0.01,((" + n[4] +
                   ":0.01," + n[5] + ":0.02):0.01,(" + n[6] + ":0.01," + n[7] + ":0.02):0.02):0.01);\n";
        };
        auto phylip = [&](Sweep sweep, int module, std::string data, std::size_t sites, std::string tree) {
            return sweep.making(Cut(data, 8, 0, sites, "eight.fas"))
                .preparing([launching, module, tree](CaseRun& run) {
                    launching(1, module)(run);
                    const std::string path = run.folder / "eight.nwk";
                    test::WriteWholeFile(path, tree);
                    run.ui.answerFile("Open user tree file", {path});
                })
                .also("optUserTree chosen: a tree of the data's names", Ticking({"optUserTree"}))
                .also("optGamma chosen", Ticking({"optGamma"}))
                .also("optGamma and optUserAlpha chosen", Ticking({"optGamma", "optUserAlpha"}))
                .also("chkJumble ticked", Ticking({"chkJumble"}))
                .allowing("chkSpeedy", "disabled: never offered")
                .allowing("chkEmpiricalFreq", "disabled: never offered");
        };
        add(phylip(On("PhyRunExternal", "frmPhylipDNAML").named("PhyRunExternal-DNAML"), 0,
                   test::MenuData("woodmouse.fas"), 300,
                   eightTree({"No305", "No304", "No306", "No0906S", "No0908S", "No0909S", "No0910S", "No0912S"}))
                .also("optUserT chosen", Ticking({"optUserT"})));
        // The first 30 residues of eight proteins, where three are one and
        // are taken as one as the file opens: six proteins, short enough for
        // the estimate of alpha, a run of the program per step.
        // Nine rate categories at most: the twelve the sweep would try are refused.
        add(phylip(On("PhyRunExternal", "frmPhylipProML", Kind::Protein)
                       .named("PhyRunExternal-ProML")
                       .trying("txtNumCat", "3"),
                   2,
                   test::MenuData("na_protein.fas"), 30,
                   "((CY001279:0.01,CY009150:0.02):0.01,(KC865620:0.01,CY148382_CY115546_KC892583:0.03):0.01,"
                   "(CY088128:0.01,CY032439:0.02):0.01);\n")
                .allowing("txtNumJumble", "swept in PhyRunExternal-ProML-chloroplast: each search finds the same "
                                          "tree of the six proteins"));
        // Ten proteins where the search reaches another tree with global
        // rearrangements, and without them with more random orders of addition.
        add(On("PhyRunExternal", "frmPhylipProML", Kind::Protein)
                .named("PhyRunExternal-ProML-chloroplast")
                .from(SweepData("p-chloroplast10.fas"))
                .preparing(launching(1, 2))
                .also("chkGlobalRearrangement cleared", Ticking({"chkGlobalRearrangement"}), {"txtNumJumble"})
                .sweepingOnly({"chkGlobalRearrangement", "txtNumJumble"}, "PhyRunExternal-ProML"));
        // PAML's likelihood programs on six sequences (four codon sequences)
        // and an unrooted tree of them, each branch length estimable.
        // Neither program takes a seed: each draws its own from the system
        // and starts its optimiser there, and two runs on these data end
        // within 1e-3 of each other, relative (kappa and omega to six digits,
        // the log-likelihood to nine), where a branch near the middle of two
        // printed digits (0.00955) may still be written either way: numbers
        // within 1e-3 and a unit of their last digit count as the same.
        // baseml seeds its starts from the clock's second: over 400 seeds on
        // its data, two runs of one configuration (as the window opens, kappa
        // fixed), the one-branch-at-a-time method and kappa started at 10
        // ended within 3e-4 of each other beyond that unit, the short branch
        // to CY115546 the farthest. Two runs that share a working folder part
        // by up to 3e-3 (baseml reads back its scratch file lnf): each run
        // has a folder of its own.
        // With the gamma shape estimated, these near-identical sequences
        // leave it barely determined: one run in a dozen or so ends
        // elsewhere (branches 2 % apart, the smallest category rates several
        // times), so two runs there count as the same when they print the
        // same count of numbers with the same signs; every change swept
        // there changes that count, but the start of alpha.
        const std::string screen = "how much the program prints on its screen (the window's console pane), not "
                                   "into the output file the window hands back";
        const std::string start = "where the optimiser starts: the estimate ends where it ends from the default";
        const std::string shapeStart = "where the optimiser starts: these data barely determine the gamma shape, "
                                       "and the run may end elsewhere from another start";
        const std::string oneGene = "how the genes of the sequence file differ: the window writes the alignment as "
                                    "one gene";
        const std::string method = "another way to the same optimum (one branch at a time): it ends within 1e-3 of "
                                   "the default's";
        // The program's window on the data, run on the user tree.
        auto paml = [launching, screen, shapeStart](int module, std::string window, Kind kind, std::string data,
                                        std::string tree) {
            return On("PhyRunExternal", "korvi::phylo::external::" + window, kind)
                .named("PhyRunExternal-" + window.substr(3))
                .from(SweepData(data))
                .preparing([launching, module, tree = SweepData(tree)](CaseRun& run) {
                    launching(0, module)(run);
                    run.ui.answerFile("tree file", {tree});
                })
                .readying(Both(Choosing("cboRunmode", "User tree"), Ticking({"cmdBrowseTreeFile"})))
                .within(1e-3)
                .also("optEstimateAlpha chosen", Ticking({"optEstimateAlpha"}))
                .within(1, "optEstimateAlpha chosen")
                .allowing("txtInitialAlpha", shapeStart)
                .allowing("cboNoisy", screen);
        };
        add(paml(0, "frmBASEML", Kind::Nucleotide, "w-na-nuc6.fas", "w-na-coding6.nwk")
                .also("optFixKappa chosen", Ticking({"optFixKappa"}))
                .allowing("txtInitialKappa", start)
                .allowing("cboMgene set to \"Separate\"", oneGene)
                .allowing("optMethodOneByOne", method));
        // codeml's searches of the tree (the run modes but the user tree) on
        // codon models take seconds a tree: on four sequences they weigh 3
        // trees (on five, 15 at three times the time); four rate categories
        // cost a quarter of sixteen.
        add(paml(1, "frmCodonML", Kind::Coding, "w-na-coding4.fas", "w-na-coding4.nwk")
                .trying("txtncatG", "4")
                .also("optFixKappa chosen", Ticking({"optFixKappa"}))
                // codeml fixes omega only without a distance of amino acids.
                .also("optFixOmega chosen, aaDist equal",
                      Both(Choosing("cboAADist", "equal"), Ticking({"optFixOmega"})), {"txtFixedOmega"})
                .allowing("txtInitialKappa", start)
                .allowing("txtInitialOmega", start)
                .allowing("optEstimateOmega", "omega is estimated while neither option is chosen, as the window opens")
                .allowing("cboMgene", oneGene)
                .allowing("chkMAlpha", oneGene)
                .allowing("optMethodOneByOne", method));
        // Found by the sweep, not known from codeml: once two unchanged runs
        // agree, these two end within their tolerance of the window's Miyata.
        const std::string sameClasses = "with the model of amino-acid classes codeml ends on these proteins within "
                                        "1e-3 (and a unit of the last digit) of the window's Miyata distance";
        add(paml(2, "frmAAML", Kind::Protein, "w-na-protein6.fas", "w-na-protein6.nwk")
                .also("the empirical model", Choosing("cboModel", "Empirical"), {"cboAARatefile"})
                .also("the model of amino-acid classes", Choosing("cboModel", "AAClasses"), {"cboAADist"})
                .allowing("cboModel set to \"\"", "an empty entry: the window says \"Please don't leave the "
                                                 "selection blank.\" and goes back to poisson")
                .allowing("cboMgene set to \"Separate\"", oneGene)
                .allowing("chkMAlpha", oneGene)
                .allowing("cboAADist set to \"G1974\"", sameClasses)
                .allowing("cboAADist set to \"c\"", sameClasses));
        // Three sets simulated on a tree of the thirty-two mammals with short
        // inner branches, where FastME's start and Fitch's global
        // rearrangements reach other trees.
        add(On("FileSimulate", "frmSeqMult")
                .named("FileSimulate-sets-mammals")
                .from(mammals)
                .preparing([simulatedSets](CaseRun& run) {
                    for (const char* title : {"tree", "Tree"})
                        run.ui.answerFile(title, {SweepData("z-laurasiatherian32-nj.nwk")});
                    simulatedSets(Paging(0))(run);
                })
                .also("optMethodFitch chosen", Ticking({"optMethodFitch"}), {"chkGlobal"})
                .sweepingOnly({"chkGlobal", "cboInitialTree"}, "FileSimulate-sets")
                .allowing("cboInitialTree set to \"User tree\"", simulatedNames));
        // The perceptron tool, worked through its own menu: training data
        // (the 27 start sites of the Chlamydia genome against its 81 inner
        // ATG sites, three start sites among them, or against the start sites
        // reshuffled), the training, and a scan of the genome's first 3,000
        // bases; its Exit hands the last of them back, the training's scores
        // and weights or the scan's sites and scores. Before the window swept
        // the earlier steps' results are put out of view (the view of a
        // result not made yet is empty), so that a refused window leaves none.
        const QString startSites = QString::fromStdString(test::MenuData("ct_start_sites.fas"));
        const CommandWatchdog::Driver positives = Typing("txtPositive", startSites);
        auto perceptron = [](std::vector<std::string> menu) {
            return [menu](CaseRun& run) {
                motifs::frmPerceptron::Workspace() = {};
                run.ui.answerFile("Open FASTA file",
                                  {Cut(test::MenuData("ct_hmm_training.fas"), 1, 0, 3000, "targets.fas")(run.folder)});
                run.dog.drive("frmPerceptron", [menu](QWidget& w) {
                    for (const std::string& entry : menu) test::Control<QAction>(w, QString::fromStdString(entry))->trigger();
                    test::Control<QAction>(w, "Exit")->trigger();
                });
            };
        };
        const CommandWatchdog::Driver trainingData = Both(positives, CommandWatchdog::PressDefault);
        add(On("BioinfoPerceptron", "frmInputTrainingData")
                .named("BioinfoPerceptron-training")
                .preparing(perceptron({"PerceptronOpenTraining", "PerceptronTrain"}))
                .readying(positives)
                .also("optFileNegative chosen, the inner ATG sites named",
                      Both(Ticking({"optFileNegative"}),
                           Typing("txtNegative", QString::fromStdString(SweepData("perceptron_negatives.fas")))),
                      {"chkClean"})
                .also("optRandomNegative chosen", Ticking({"optRandomNegative"}), {"txtNumNeg"})
                .trying("txtNumNeg", "54")
                .allowing("txtPositive", "a file name, set by its browse button")
                .allowing("txtNegative", "a file name, set by its browse button"));
        add(On("BioinfoPerceptron", "frmTrainPerceptron")
                .named("BioinfoPerceptron-train")
                .preparing([perceptron, trainingData](CaseRun& run) {
                    perceptron({"PerceptronOpenTraining", "ViewTrainingResult", "PerceptronTrain"})(run);
                    run.dog.drive("frmInputTrainingData", trainingData);
                })
                .trying("txtMaxIteration", "3")
                .also("optSiteDependence chosen", Ticking({"optSiteDependence"}), {"txtSiteDependence"})
                .trying("txtSiteDependence", "2"));
        add(On("BioinfoPerceptron", "frmFeatureIDOption")
                .named("BioinfoPerceptron-scan")
                .preparing([perceptron, trainingData](CaseRun& run) {
                    perceptron({"PerceptronOpenTraining", "PerceptronTrain", "PerceptronOpenTarget", "ViewFeatureIDResult",
                                "PerceptronApply"})(run);
                    run.dog.drive("frmInputTrainingData", trainingData);
                })
                .also("cboCritical set to the user's own cutoff", Choosing("cboCritical", "Specify your own cutoff score"),
                      {"txtUserScore"})
                .trying("txtUserScore", "2"));
        // The search of the thirty-two mammals, where the branches crossed as
        // each taxon is added reach other trees.
        add(On("PhylDNAMLPlus", "frmDNAMLPlus")
                .named("PhylDNAMLPlus-mammals")
                .from(mammals)
                .also("chkGlobal ticked", Ticking({"chkGlobal"}), {"udN1", "udN2"})
                .trying("udN2", "5")
                .sweepingOnly({"udN2"}, "PhylDNAMLPlus"));
        return s;
    }();
    return sweeps;
}

std::vector<std::string> SweptCommands() {
    std::vector<std::string> names;
    for (const auto& [name, sweep] : Sweeps()) names.push_back(name);
    return names;
}

std::string SweepCaseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

}  // namespace korvi::app::sweep
