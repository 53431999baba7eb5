// The likelihood tree library beside its peers, on the same simulated data in
// the same run, each printed with its seconds and its best log-likelihood:
//   1. a search of 50 taxa x 2,000 sites with local rearrangements beside
//      PHYLIP dnaml and fastDNAml (targets: at most 0.3 of dnaml's time and
//      0.1 of fastDNAml's, a best lnL no lower than theirs - 0.01);
//   2. the same with global rearrangements beside dnaml;
//   3. 100 user trees of 50 taxa beside dnaml's user-tree evaluation;
//   4. one fixed tree, fixed lengths and model, on 100 taxa x 100,000 sites,
//      beside IQ-TREE (-te -blfix, the F84 model written as the HKY model it
//      equals when purines and pyrimidines are equally frequent; target: at
//      most 3 times its wall time);
//   5. with 4, RAxML -f e on the same data, for the record (it fits its own
//      model and lengths under gamma rates and takes some ten minutes);
//   6. the search with local rearrangements on 50, 200 and 800 taxa x 1,000
//      sites beside IQ-TREE's fast and default searches (-nt 1 -seed 1), in
//      CPU seconds, each side in turn: ours as the median of warm calls and
//      as the first call of a fresh process (large blocks kept for reuse, as
//      the program keeps them); targets at 800 taxa: at most 10 x IQ-TREE
//      -fast and 0.5 x its default search, and our CPU growing no faster than
//      n^1.8 from 200 to 800 taxa. Takes some twenty minutes.
//   7. one search on one thread and on every thread (the count printed;
//      KORVI_THREADS caps it) with local rearrangements on 200, 400 and 800
//      taxa x 1,000 sites, wall and CPU seconds, its tree text and lnL bits
//      compared; beside IQ-TREE's default search on one and on as many
//      threads (-nt), and dnaml at 200 taxa; then Stop asked in the middle
//      of a 400-taxon search on every thread, and how long it takes to end.
//      Targets at 400 taxa: on every thread (six cores) at most 0.4 x the
//      wall time of one thread and at most 1.3 x its CPU; Stop ends the
//      search within a second. Takes some forty minutes.
// Peers run as whole processes; ours is the library call on the input text.
//
//     bench_ml_search [parts]     (default 1234; 6 and 7 on their own)
//     bench_ml_search fresh DIR   our search alone on DIR/data.phy (as part 6
//                                 writes it): CPU seconds, lnL and the tree
//     bench_ml_search cores FILE [ROUNDS]
//                                 part 7's check of ours alone on a PHYLIP
//                                 file: one thread and every thread in turn,
//                                 ROUNDS times (default 3), each pair's wall
//                                 and CPU ratio, and their medians, each
//                                 pair with how many of the cores ran at
//                                 full speed before and after it
//     bench_ml_search counts FILE
//                                 the same on 1, 2, 3, 4, 6 and 8 threads
//                                 (as KORVI_THREADS and the cores allow):
//                                 each one's wall over one thread's CPU
//                                 (target at 800 taxa on six calm cores: at
//                                 most 0.2) and the same tree and lnL bits,
//                                 with the cores at full speed before each
//     bench_ml_search scale TAXA [THREADS]
//                                 the set of part 7's recipe at TAXA taxa
//                                 (seed 8000 + TAXA), searched on one thread
//                                 and on THREADS (default 6, as the cores
//                                 allow): the wall of THREADS over one
//                                 thread's CPU (target at 1,600 taxa on six
//                                 calm cores: at most 0.2) and the same tree
//                                 and lnL bits
//     bench_ml_search shared FILE [CORES]
//                                 the same search with one busy program on
//                                 each of CORES cores (default 6): one thread
//                                 on one such core, then CORES threads on all
//                                 of them; wall and CPU seconds, the same tree
//                                 and lnL. Targets: CORES threads at most 0.5
//                                 x the wall of one, and at most its CPU

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AlternatingPeer.h"
#include "CoreSpeeds.h"
#include "CpuSeconds.h"
#include "MissingPeer.h"
#include "foundation/Host.h"
#include "foundation/LargeMemory.h"
#include "phylo/ml/DNAMLInput.h"
#include "phylo/ml/DllWithDialog.h"
#include "phylo/ml/MLSearch.h"
#include "tree/build/KORVIDLL.h"

namespace {

using korvi::tree::PrivateFolder;

const char* const kSimulate = R"(
suppressMessages(library(phangorn))
a <- commandArgs(TRUE); n <- as.integer(a[1]); L <- as.integer(a[2]); set.seed(as.integer(a[3]))
tr <- rtree(n, tip.label = sprintf("xzxz%d", 0:(n - 1)), br = runif, min = 0.005, max = 0.12)
x <- toupper(as.character(simSeq(tr, l = L, bf = c(0.3, 0.2, 0.2, 0.3), Q = c(1, 4, 1, 1, 4, 1))))
writeLines(c(sprintf("%d %d", n, L), sprintf("%-10s %s", rownames(x), apply(x, 1, paste, collapse = ""))), "data.phy")
write.tree(unroot(tr), "true.tre")
writeLines(write.tree(rNNI(unroot(tr), moves = 3, n = 100)), "user.tre")
)";

// As above on ape's random trees with shorter branches; the tree's seed is
// 8000 + n.
const char* const kSimulateScale = R"(
suppressMessages(library(phangorn))
n <- as.integer(commandArgs(TRUE)[1]); set.seed(8000 + n)
tr <- rtree(n, tip.label = sprintf("s%d", 0:(n - 1)), br = runif, min = 0.005, max = 0.08)
x <- toupper(as.character(simSeq(tr, l = 1000, bf = c(0.3, 0.2, 0.2, 0.3), Q = c(1, 4, 1, 1, 4, 1))))
writeLines(c(sprintf("%d %d", n, 1000), sprintf("%-10s %s", rownames(x), apply(x, 1, paste, collapse = ""))), "data.phy")
)";

const std::array<double, 4> kFreq{0.3, 0.2, 0.2, 0.3};
constexpr double kRatio = 2.0;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Run(const PrivateFolder& folder, const std::string& command) {
    return std::system(("cd " + folder.path() + " && " + command).c_str()) == 0;
}

struct Data {
    std::vector<std::string> names, seqs;
    std::int32_t n = 0, length = 0;
};

Data ReadData(const std::string& phylip) {
    Data d;
    std::istringstream in(ReadAll(phylip));
    in >> d.n >> d.length;
    d.names.resize(static_cast<std::size_t>(d.n));
    d.seqs.resize(static_cast<std::size_t>(d.n));
    for (std::int32_t i = 0; i < d.n; ++i) in >> d.names[static_cast<std::size_t>(i)] >> d.seqs[static_cast<std::size_t>(i)];
    return d;
}

// The data as dnaml reads it, names padded to ten letters.
void WriteInfile(const PrivateFolder& folder, const Data& d) {
    std::ofstream infile(folder / "infile");
    infile << d.n << " " << d.length << "\n";
    for (std::int32_t i = 0; i < d.n; ++i)
        infile << d.names[static_cast<std::size_t>(i)] << std::string(10 - d.names[static_cast<std::size_t>(i)].size(), ' ')
               << d.seqs[static_cast<std::size_t>(i)] << "\n";
}

Data Simulate(const PrivateFolder& folder, int n, int length, int seed) {
    std::ofstream(folder / "simulate.R") << kSimulate;
    if (!Run(folder, "Rscript --vanilla simulate.R " + std::to_string(n) + " " + std::to_string(length) + " " +
                         std::to_string(seed)))
        return {};
    const Data d = ReadData(folder / "data.phy");
    WriteInfile(folder, d);
    return d;
}

std::string Header(const Data& d, bool global, bool userTrees, bool keepLengths) {
    korvi::phylo::DNAMLWindowState w;
    w.dblFreq = kFreq;
    w.bGlobal = global;
    w.lNumCrossGlobal = 0;
    w.lNumCrossLocal = 1;
    w.bUserTree = userTrees;
    w.bUseBranchLen = keepLengths;
    return korvi::phylo::BuildOptionHeader(w, d.n, d.length, true, 0, false, 1, true) +
           korvi::phylo::BuildSeqBlock(d.seqs, d.names, d.length, d.n, 10);
}

struct Timed {
    double seconds = 0, lnL = 0, cpu = 0;
    bool failed = false;
};

// Room for one tree of `taxa` tips: each tip's name, length and brackets.
std::size_t TreeRoom(std::int32_t taxa) { return 20000 + 64 * static_cast<std::size_t>(taxa); }

// `tree`, when given, receives the trees found.
Timed Ours(const std::string& input, std::int32_t numTrees, const Data& d, std::string* tree = nullptr) {
    const std::int32_t sites = d.length;
    std::string treeBuf(static_cast<std::size_t>(numTrees) * TreeRoom(d.n), ' '), outBuf(64000, ' ');
    std::int32_t treeLen = 0, outLen = 0, numPat = 0;
    std::vector<double> lnL(2 * static_cast<std::size_t>(numTrees)), site(static_cast<std::size_t>(numTrees) *
                                                                            static_cast<std::size_t>(sites));
    std::vector<std::int32_t> weights(static_cast<std::size_t>(sites)), sitePat(static_cast<std::size_t>(sites));
    const auto start = std::chrono::steady_clock::now();
    const double cpu = korvi::bench::SelfCpuSeconds();
    const std::int32_t r = korvi::phylo::DNAMLDLL(input, treeBuf, treeLen, numTrees, 0, lnL, 1, outBuf, outLen, site,
                                                  weights, numPat, sitePat);
    Timed t{Seconds(start), lnL[0], korvi::bench::SelfCpuSeconds() - cpu, r != 0};
    if (tree) *tree = treeBuf.substr(0, static_cast<std::size_t>(treeLen));
    if (r != 0) std::printf("our call failed: %s\n", outBuf.substr(0, static_cast<std::size_t>(outLen)).c_str());
    return t;
}

double BestOf(const std::string& text, const std::string& pattern) {
    double best = -1e300;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        best = std::max(best, std::stod((*it)[1]));
    return best;
}

Timed Dnaml(const PrivateFolder& folder, const std::string& keys) {
    // The seed answers the question dnaml asks when it compares several user trees.
    std::ofstream(folder / "keys") << keys << "T\n" << kRatio << "\nF\n0.3 0.2 0.2 0.3\nY\n13\n";
    Run(folder, "rm -f outfile outtree");
    const auto start = std::chrono::steady_clock::now();
    Run(folder, "/usr/lib/phylip/bin/dnaml < keys > /dev/null");
    Timed t{Seconds(start), 0};
    t.lnL = BestOf(ReadAll(folder / "outfile"), R"(Ln Likelihood =\s*(-?[0-9.]+))");
    return t;
}

Timed FastDNAml(const PrivateFolder& folder, const std::string& input) {
    std::ofstream(folder / "fast.txt") << input;
    const auto start = std::chrono::steady_clock::now();
    Run(folder, "fastDNAml < fast.txt > fast.out; rm -f treefile.* checkpoint.*");
    Timed t{Seconds(start), 0};
    t.lnL = BestOf(ReadAll(folder / "fast.out"), R"(\nLn Likelihood =\s*(-?[0-9.]+))");
    return t;
}

void Report(const char* who, const Timed& t) { std::printf("  %-10s %9.2f s   best lnL %.5f\n", who, t.seconds, t.lnL); }

void Compare(const Timed& ours, const Timed& peer, const char* name, double target) {
    std::printf("  ours / %s: time %.3f (target <= %.2f), lnL %+.5f\n", name, ours.seconds / peer.seconds, target,
                ours.lnL - peer.lnL);
}

void Searches(bool local, bool global) {
    PrivateFolder folder;
    const Data d = Simulate(folder, 50, 2000, 31);
    if (local) {
        std::printf("Search, 50 taxa x 2000 sites, local rearrangements\n");
        const Timed ours = Ours(Header(d, false, false, false), 1, d);
        const Timed dnaml = Dnaml(folder, "");
        const Timed fast = FastDNAml(folder, Header(d, false, false, false));
        Report("ours", ours);
        Report("dnaml", dnaml);
        Report("fastDNAml", fast);
        Compare(ours, dnaml, "dnaml", 0.3);
        Compare(ours, fast, "fastDNAml", 0.1);
    }
    if (global) {
        std::printf("Search, 50 taxa x 2000 sites, global rearrangements\n");
        const Timed ours = Ours(Header(d, true, false, false), 1, d);
        const Timed dnaml = Dnaml(folder, "G\n");
        Report("ours", ours);
        Report("dnaml", dnaml);
        Compare(ours, dnaml, "dnaml", 0.3);
    }
}

void UserTrees() {
    PrivateFolder folder;
    const Data d = Simulate(folder, 50, 2000, 32);
    std::printf("100 user trees, 50 taxa x 2000 sites, lengths fitted\n");
    const std::string trees = ReadAll(folder / "user.tre");
    Run(folder, "cp user.tre intree");
    const Timed ours = Ours(Header(d, false, true, false) + "100\n" + trees, 100, d);
    const Timed dnaml = Dnaml(folder, "U\n");
    Report("ours", ours);
    Report("dnaml", dnaml);
    Compare(ours, dnaml, "dnaml", 0.3);
}

// F84 with equal purine and pyrimidine shares is HKY with this kappa.
std::string IqtreeModel() {
    const double a = kFreq[0], c = kFreq[1], g = kFreq[2], t = kFreq[3], R = a + g, Y = c + t;
    const double within = kRatio * R * Y - a * g - c * t, across = a * g / R + c * t / Y;
    const double xi = within / (within + across);
    const double kappa = 1.0 + xi / (R * (1.0 - xi));
    char model[128];
    std::snprintf(model, sizeof model, "HKY{%.12g}+F{0.3,0.2,0.2,0.3}", kappa);
    return model;
}

void FixedTree(bool withRaxml) {
    PrivateFolder folder;
    const Data d = Simulate(folder, 100, 100000, 33);
    std::printf("One fixed tree, 100 taxa x 100000 sites, lengths and model fixed\n");
    const std::string tree = ReadAll(folder / "true.tre");
    const Timed ours = Ours(Header(d, false, true, true) + "1\n" + tree, 1, d);
    const std::string model = IqtreeModel();
    auto start = std::chrono::steady_clock::now();
    Run(folder, "iqtree2 -s data.phy -te true.tre -blfix -m '" + model +
                    "' -nt 1 -redo -pre iq > iq.out 2>&1");
    Timed iq{Seconds(start), BestOf(ReadAll(folder / "iq.out"), R"(Optimal log-likelihood:\s*(-?[0-9.]+))")};
    Report("ours", ours);
    Report("iqtree2", iq);
    Compare(ours, iq, "iqtree2", 3.0);
    if (!withRaxml) return;
    start = std::chrono::steady_clock::now();
    Run(folder, "raxmlHPC -f e -t true.tre -s data.phy -m GTRCAT -V -n rx > rx.out 2>&1");
    Timed rx{Seconds(start), BestOf(ReadAll(folder / "rx.out"), R"(Final GAMMA  likelihood:\s*(-?[0-9.]+))")};
    Report("raxml", rx);
    std::printf("  (raxml -f e fits its own model and lengths: its lnL is for the record)\n");
}


// The set of the searches at scale, of `taxa` taxa x 1,000 sites, made in
// `folder` (data.phy).
Data SimulateAtScale(const PrivateFolder& folder, int taxa) {
    std::ofstream(folder / "simulate.R") << kSimulateScale;
    if (!Run(folder, "Rscript --vanilla simulate.R " + std::to_string(taxa)))
        korvi::bench::PeerDidNotRun("R's phangorn", "r-cran-phangorn");
    return ReadData(folder / "data.phy");
}

// The search on data.phy of `folder`, as the first call of this process; the
// tree found follows its figures, so that runs can be compared.
int FreshSearch(const std::string& folderPath) {
    korvi::KeepLargeBlocksForReuse();
    const Data d = ReadData(folderPath + "/data.phy");
    std::string tree;
    const Timed t = Ours(Header(d, false, false, false), 1, d, &tree);
    std::printf("cpu %.6f lnL %.17g\n%s\n", t.cpu, t.lnL, tree.c_str());
    return 0;
}

Timed FreshOurs(const PrivateFolder& folder) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' fresh '" + folder.path() + "'";
    Timed t;
    if (std::FILE* out = popen(command.c_str(), "r")) {
        if (std::fscanf(out, "cpu %lf lnL %lf", &t.cpu, &t.lnL) != 2) t.cpu = -1;
        pclose(out);
    }
    return t;
}

Timed Iqtree(const PrivateFolder& folder, const std::string& search) {
    const double before = korvi::bench::ChildrenCpuSeconds();
    if (!Run(folder, "iqtree2 -s data.phy -m '" + IqtreeModel() + "' " + search +
                         " -nt 1 -seed 1 -redo -pre iq > iq.out 2>&1"))
        korvi::bench::PeerDidNotRun("IQ-TREE", "iqtree");
    Timed t;
    t.cpu = korvi::bench::ChildrenCpuSeconds() - before;
    t.lnL = BestOf(ReadAll(folder / "iq.out"), R"(BEST SCORE FOUND : (-?[0-9.]+))");
    return t;
}

void AtScale() {
    struct Size {
        int taxa, rounds;
    };
    const Size sizes[] = {{50, 5}, {200, 3}, {800, 1}};
    korvi::KeepLargeBlocksForReuse();
    std::map<int, double> oursCpu, fastCpu;
    std::printf("Search with local rearrangements beside IQ-TREE, n taxa x 1000 sites, CPU seconds\n");
    std::printf("  %5s %9s %9s %9s %9s %8s %8s %14s %14s\n", "taxa", "ours", "fresh", "iq-fast", "iq-default",
                "/fast", "/default", "ours lnL", "iq-default lnL");
    for (const Size& size : sizes) {
        PrivateFolder folder;
        const Data d = SimulateAtScale(folder, size.taxa);
        const std::string input = Header(d, false, false, false);
        std::vector<double> ours, fast, full;
        Timed warm, fresh, best;
        // Each side in turn, so that both see the same load.
        for (int round = 0; round < size.rounds; ++round) {
            auto peers = [&] {
                fast.push_back(Iqtree(folder, "-fast").cpu);
                best = Iqtree(folder, "");
                full.push_back(best.cpu);
            };
            if (round % 2) peers();
            warm = Ours(input, 1, d);
            ours.push_back(warm.cpu);
            if (round == 0) fresh = FreshOurs(folder);
            if (round % 2 == 0) peers();
        }
        const double o = korvi::bench::MedianOf(ours), f = korvi::bench::MedianOf(fast);
        const double g = korvi::bench::MedianOf(full);
        oursCpu[size.taxa] = o;
        fastCpu[size.taxa] = f;
        std::printf("  %5d %9.2f %9.2f %9.2f %9.2f %8.2f %8.3f %14.4f %14.4f\n", size.taxa, o, fresh.cpu, f, g, o / f,
                    o / g, warm.lnL, best.lnL);
    }
    const auto growth = [](const std::map<int, double>& cpu) { return std::log(cpu.at(800) / cpu.at(200)) / std::log(4.0); };
    std::printf("  targets at 800 taxa: /fast <= 10, /default <= 0.5\n");
    std::printf("  CPU growth from 200 to 800 taxa: ours n^%.2f (target <= 1.8), IQ-TREE -fast n^%.2f\n",
                growth(oursCpu), growth(fastCpu));
}

// Our search's seconds on the given number of threads (0: every thread).
Timed OursOnThreads(const std::string& input, const Data& d, std::int32_t threads, std::string& tree) {
    if (threads > 0) setenv("KORVI_THREADS", std::to_string(threads).c_str(), 1);
    else unsetenv("KORVI_THREADS");
    const Timed t = Ours(input, 1, d, &tree);
    unsetenv("KORVI_THREADS");
    return t;
}

Timed IqtreeOnThreads(const PrivateFolder& folder, std::int32_t threads) {
    const double before = korvi::bench::ChildrenCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (!Run(folder, "iqtree2 -s data.phy -m '" + IqtreeModel() + "' -nt " + std::to_string(threads) +
                         " -seed 1 -redo -pre iq > iq.out 2>&1"))
        korvi::bench::PeerDidNotRun("IQ-TREE", "iqtree");
    Timed t{Seconds(start), BestOf(ReadAll(folder / "iq.out"), R"(BEST SCORE FOUND : (-?[0-9.]+))"),
            korvi::bench::ChildrenCpuSeconds() - before};
    return t;
}

// Asks to stop once `after` seconds have passed since the search began, and
// notes when it first did.
class StopAfter : public korvi::ProgressSink {
public:
    explicit StopAfter(double after) : after_(after) {}
    void setRange(double, double) override {}
    void setValue(double) override {}
    bool cancelRequested() override {
        if (Seconds(start_) < after_) return false;
        if (!asked_) asked_ = std::chrono::steady_clock::now();
        return true;
    }
    double secondsSinceAsked() const { return asked_ ? Seconds(*asked_) : -1.0; }

private:
    double after_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> asked_;
};

// Stop asked `after` seconds into a search on every thread: the seconds from
// the first answer of Stop to the search's end.
double StopLatency(const Data& d, double after) {
    const korvi::phylo::SitePatterns data = korvi::phylo::CompressSites(d.seqs);
    const korvi::phylo::F84Model model(kFreq, kRatio);
    korvi::phylo::LikelihoodTree tree(data, model);
    StopAfter stop(after);
    korvi::phylo::SearchOptions options;
    options.progress = &stop;
    try {
        korvi::phylo::SearchTrees(tree, options);
    } catch (const korvi::phylo::SearchCancelled&) {
        return stop.secondsSinceAsked();
    }
    return -1.0;
}

// Whether two searches both ended and found the same tree text and lnL bits.
bool SameResult(const Timed& a, const std::string& aTree, const Timed& b, const std::string& bTree) {
    return !a.failed && !b.failed && aTree == bTree && a.lnL == b.lnL;
}

struct OneAndEvery {
    Timed one, many;
    bool same = false;
    double wallRatio() const { return many.seconds / one.seconds; }
    double cpuRatio() const { return many.cpu / one.cpu; }
};

// Our search on one thread, then on `threads`, and whether both found the
// same tree text and lnL bits.
OneAndEvery OursOnOneAndEvery(const std::string& input, const Data& d, std::int32_t threads) {
    std::string oneTree, manyTree;
    OneAndEvery out;
    out.one = OursOnThreads(input, d, 1, oneTree);
    out.many = OursOnThreads(input, d, threads, manyTree);
    out.same = SameResult(out.one, oneTree, out.many, manyTree);
    return out;
}

// The first `count` cores this process may run on.
std::vector<int> FirstCores(int count) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE && static_cast<int>(cores.size()) < count; ++c)
        if (CPU_ISSET(c, &allowed)) cores.push_back(c);
    return cores;
}

int OnOneAndEveryThread(const std::string& file, int rounds) {
    korvi::KeepLargeBlocksForReuse();
    // Every thread, as KORVI_THREADS caps it.
    const std::int32_t threads = korvi::phylo::SearchThreads({});
    const Data d = ReadData(file);
    const std::string input = Header(d, false, false, false);
    std::printf("One search of %d taxa x %d sites on 1 and on %d threads, local rearrangements\n", d.n, d.length,
                threads);
    std::printf("  %5s %8s %8s %8s %8s %7s %7s %6s %6s %11s\n", "round", "wall 1", "cpu 1", "wall N", "cpu N",
                "wallN/1", "cpuN/1", "same", "load", "full speed");
    korvi::bench::CoreSpeeds speeds(FirstCores(threads));
    std::vector<double> wall, cpu;
    bool allSame = true;
    for (int round = 1; round <= rounds; ++round) {
        const std::string before = speeds.fullSpeed();
        const OneAndEvery r = OursOnOneAndEvery(input, d, threads);
        wall.push_back(r.wallRatio());
        cpu.push_back(r.cpuRatio());
        allSame = allSame && r.same;
        std::printf("  %5d %8.2f %8.2f %8.2f %8.2f %7.3f %7.3f %6s %6.2f %11s\n", round, r.one.seconds, r.one.cpu,
                    r.many.seconds, r.many.cpu, r.wallRatio(), r.cpuRatio(), r.same ? "yes" : "NO",
                    korvi::bench::LoadAverage(), (before + "," + speeds.fullSpeed()).c_str());
        std::printf("        lnL %.17g\n", r.many.lnL);
    }
    std::printf("  full speed: the cores whose vector units ran at full speed before and after the round (a\n"
                "  virtual machine's core may share its physical core with another guest; calm: all of them)\n");
    std::printf("  median on %d threads: wall N/1 %.3f (target <= 0.4 on six), cpu N/1 %.3f (target <= 1.3); "
                "the same tree and lnL: %s\n",
                threads, korvi::bench::MedianOf(wall), korvi::bench::MedianOf(cpu), allSame ? "yes" : "NO");
    return allSame ? 0 : 1;
}

void RunOn(const std::vector<int>& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int c : cores) CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// One busy program on each core given while it lives (processes of their
// own, so that this process's CPU seconds are the search's alone).
class BusyCores {
public:
    explicit BusyCores(const std::vector<int>& cores) {
        for (const int c : cores) {
            const pid_t pid = fork();
            if (pid == 0) {
                RunOn({c});
                for (;;) asm volatile("");
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyCores() {
        for (const pid_t pid : pids_) kill(pid, SIGKILL);
        for (const pid_t pid : pids_) waitpid(pid, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::vector<pid_t> pids_;
};

int OnSharedCores(const std::string& file, int count) {
    korvi::KeepLargeBlocksForReuse();
    const std::vector<int> cores = FirstCores(count);
    const Data d = ReadData(file);
    const std::string input = Header(d, false, false, false);
    std::printf("One search of %d taxa x %d sites, each of %zu cores shared with a busy program\n", d.n, d.length,
                cores.size());
    std::string oneTree, manyTree;
    Timed one, many;
    {
        const BusyCores busy(cores);
        RunOn({cores.front()});
        one = OursOnThreads(input, d, 1, oneTree);
        RunOn(cores);
        many = OursOnThreads(input, d, static_cast<std::int32_t>(cores.size()), manyTree);
    }
    const bool same = SameResult(one, oneTree, many, manyTree);
    std::printf("  %8s %8s %8s %8s %7s %9s %6s %6s\n", "wall 1", "cpu 1", "wall N", "cpu N", "wallN/1", "wallN/cpu1",
                "same", "load");
    std::printf("  %8.2f %8.2f %8.2f %8.2f %7.3f %9.3f %6s %6.2f\n", one.seconds, one.cpu, many.seconds, many.cpu,
                many.seconds / one.seconds, many.seconds / one.cpu, same ? "yes" : "NO", korvi::bench::LoadAverage());
    std::printf("  targets: wall N/1 <= 0.5, wall N <= cpu 1, the same tree and lnL\n");
    return same ? 0 : 1;
}

// Part 7's search on 1, 2, 3, 4, 6 and 8 threads (as the lease allows):
// each count's wall and CPU, its wall over one thread's CPU, and whether it
// found the one-thread tree text and lnL bits.
int OnEachThreadCount(const std::string& file) {
    korvi::KeepLargeBlocksForReuse();
    const Data d = ReadData(file);
    const std::string input = Header(d, false, false, false);
    std::printf("One search of %d taxa x %d sites on 1 to 8 threads, local rearrangements\n", d.n, d.length);
    std::printf("  %7s %8s %8s %9s %6s %6s %10s\n", "threads", "wall", "cpu", "wall/cpu1", "same", "load",
                "full speed");
    korvi::bench::CoreSpeeds speeds(FirstCores(8));
    const std::string oneSpeed = speeds.fullSpeed();
    std::string oneTree;
    const Timed one = OursOnThreads(input, d, 1, oneTree);
    bool allSame = true;
    for (const std::int32_t threads : {1, 2, 3, 4, 6, 8}) {
        std::string tree;
        const std::string speed = threads == 1 ? oneSpeed : speeds.fullSpeed();
        const Timed t = threads == 1 ? one : OursOnThreads(input, d, threads, tree);
        const bool same = threads == 1 ? !one.failed : SameResult(one, oneTree, t, tree);
        allSame = allSame && same;
        std::printf("  %7d %8.2f %8.2f %9.3f %6s %6.2f %10s\n", threads, t.seconds, t.cpu, t.seconds / one.cpu,
                    same ? "yes" : "NO", korvi::bench::LoadAverage(), speed.c_str());
    }
    std::printf("  lnL %.17g; targets: at 800 taxa on six calm cores wall/cpu1 <= 0.2; the same tree and lnL at "
                "every count\n",
                one.lnL);
    return allSame ? 0 : 1;
}

// The search of the set at scale of `taxa` taxa on one thread and on
// `threads` (as the lease allows): wall and CPU seconds, the many threads'
// wall over one thread's CPU, and whether both found the same tree and lnL.
int AtScaleOnThreads(int taxa, std::int32_t threads) {
    korvi::KeepLargeBlocksForReuse();
    PrivateFolder folder;
    const Data d = SimulateAtScale(folder, taxa);
    setenv("KORVI_THREADS", std::to_string(threads).c_str(), 1);
    const std::int32_t leased = korvi::phylo::SearchThreads({});
    unsetenv("KORVI_THREADS");
    std::printf("One search of %d taxa x %d sites on 1 and on %d threads, local rearrangements\n", d.n, d.length,
                leased);
    korvi::bench::CoreSpeeds speeds(FirstCores(leased));
    const std::string before = speeds.fullSpeed();
    const OneAndEvery r = OursOnOneAndEvery(Header(d, false, false, false), d, leased);
    std::printf("  %8s %8s %8s %8s %10s %6s %6s %11s\n", "wall 1", "cpu 1", "wall N", "cpu N", "wallN/cpu1", "same",
                "load", "full speed");
    std::printf("  %8.2f %8.2f %8.2f %8.2f %10.3f %6s %6.2f %11s\n", r.one.seconds, r.one.cpu, r.many.seconds,
                r.many.cpu, r.many.seconds / r.one.cpu, r.same ? "yes" : "NO", korvi::bench::LoadAverage(),
                (before + "," + speeds.fullSpeed()).c_str());
    std::printf("  lnL %.17g; targets at 1,600 taxa on six calm cores: wall N / cpu 1 <= 0.2, the same tree and "
                "lnL\n",
                r.one.lnL);
    return r.same ? 0 : 1;
}

void OnEveryCore() {
    korvi::KeepLargeBlocksForReuse();
    unsetenv("KORVI_THREADS");
    const std::int32_t threads = korvi::phylo::SearchThreads({});
    std::printf("One search on 1 and on %d threads, local rearrangements, n taxa x 1000 sites\n", threads);
    std::printf("  %5s %8s %8s %8s %8s %7s %7s %6s %9s %9s %8s %9s\n", "taxa", "wall 1", "cpu 1", "wall N", "cpu N",
                "wallN/1", "cpuN/1", "same", "iq wall 1", "iq wall N", "iq cpu N", "dnaml");
    Data at400;
    for (const int taxa : {200, 400, 800}) {
        PrivateFolder folder;
        const Data d = SimulateAtScale(folder, taxa);
        if (taxa == 400) at400 = d;
        const OneAndEvery ours = OursOnOneAndEvery(Header(d, false, false, false), d, threads);
        const Timed &one = ours.one, &many = ours.many;
        const Timed iqOne = IqtreeOnThreads(folder, 1), iqMany = IqtreeOnThreads(folder, threads);
        double dnaml = 0.0;
        if (taxa == 200) {
            WriteInfile(folder, d);
            dnaml = Dnaml(folder, "").seconds;
        }
        std::printf("  %5d %8.2f %8.2f %8.2f %8.2f %7.3f %7.3f %6s %9.2f %9.2f %8.2f %9.2f\n", taxa, one.seconds,
                    one.cpu, many.seconds, many.cpu, ours.wallRatio(), ours.cpuRatio(), ours.same ? "yes" : "NO",
                    iqOne.seconds, iqMany.seconds, iqMany.cpu, dnaml);
        std::printf("        load average %.2f\n", korvi::bench::LoadAverage());
        std::printf("        lnL %.10f (1 thread) %.10f (%d threads); IQ-TREE %.4f\n", one.lnL, many.lnL, threads,
                    iqMany.lnL);
    }
    std::printf("  targets at 400 taxa on six cores: wall N/1 <= 0.4, cpu N/1 <= 1.3, the same tree and lnL\n");
    for (const double after : {5.0, 20.0})
        std::printf("  Stop asked %.0f s into the 400-taxon search: it ended %.3f s later (target <= 1)\n", after,
                    StopLatency(at400, after));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "fresh") return FreshSearch(argv[2]);
    if (argc > 2 && std::string(argv[1]) == "shared")
        return OnSharedCores(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 6);
    if (argc > 2 && std::string(argv[1]) == "counts") return OnEachThreadCount(argv[2]);
    if (argc > 2 && std::string(argv[1]) == "scale")
        return AtScaleOnThreads(std::max(4, std::atoi(argv[2])), argc > 3 ? std::max(1, std::atoi(argv[3])) : 6);
    if (argc > 2 && std::string(argv[1]) == "cores")
        return OnOneAndEveryThread(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
    const std::string parts = argc > 1 ? argv[1] : "1234";
    if (parts.find_first_of("12") != std::string::npos)
        Searches(parts.find('1') != std::string::npos, parts.find('2') != std::string::npos);
    if (parts.find('3') != std::string::npos) UserTrees();
    if (parts.find('4') != std::string::npos) FixedTree(parts.find('5') != std::string::npos);
    if (parts.find('6') != std::string::npos) AtScale();
    if (parts.find('7') != std::string::npos) OnEveryCore();
    return 0;
}
