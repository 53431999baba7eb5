// The gamma shape of rates over sites from baseml's reconstruction, end to
// end (working data, composite fit, neighbour-joining tree, baseml, the
// counts read back, the correction, the fit, the report and the chart), on
// 60 sequences of 3,000 sites that PAML's evolver simulated with a shape of
// 0.5; beside it the same work done directly: baseml started by hand on the
// same files, then R reading the counts, correcting them and fitting the
// negative binomial with MASS::fitdistr. Both times and their ratio are
// printed (target: at most 1.0, baseml dominating both), and the per-site
// counts of the two must be identical. Arguments: sequences and sites
// (default 60 3000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/HostRequests.h"
#include "tree/build/KORVIDLL.h"
#include "tree/build/seq/BasemlAlpha.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string BalancedTree(int from, int to) {
    if (to - from == 1) return "s" + std::to_string(from) + ":0.06";
    const int middle = (from + to) / 2;
    return "(" + BalancedTree(from, middle) + "," + BalancedTree(middle, to) + "):0.03";
}

bool Shell(const std::string& folder, const std::string& command) {
    return std::system(("cd '" + folder + "' && " + command + " < /dev/null > /dev/null 2>&1").c_str()) == 0;
}

// evolver's sequences (U for T, as the buffer holds them).
std::vector<std::string> Simulated(const std::string& folder, int count, int length) {
    std::ofstream(folder + "/MCbase.dat") << "0\n2027\n"
                                          << count << ' ' << length << " 1\n-1\n"
                                          << BalancedTree(0, count) << ";\n4\n4\n0.5 0\n0.3 0.2 0.25 0.25\n";
    if (!Shell(folder, "/usr/lib/paml/bin/evolver 5 MCbase.dat")) std::printf("evolver failed\n");
    std::ifstream in(folder + "/mc.paml");
    std::vector<std::string> seqs;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name, chunk, seq;
        if (!(fields >> name) || std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        while (fields >> chunk) seq += chunk;
        for (char& c : seq)
            if (c == 'T') c = 'U';
        seqs.push_back(seq);
    }
    return seqs;
}

std::vector<int> ReadInts(const std::string& path) {
    std::ifstream in(path);
    std::vector<int> values;
    for (int v; in >> v;) values.push_back(v);
    return values;
}

constexpr const char* kPeerScript = R"(suppressMessages(library(MASS))
l <- readLines("rst")
s <- grep("Counts of changes at sites", l)[1]; e <- grep("Joint", l); e <- e[e > s][1]
body <- gsub("[()]", "", l[(s + 1):(e - 1)])
tok <- strsplit(trimws(body[grepl("^ *[0-9]+ ", body)]), " +")
count <- function(t, transition) {
  n <- length(t)
  if (n < 3 || as.numeric(t[n]) == 0) return(0)
  sum((t[2:(n - 1)] %in% c("AG", "GA", "CT", "TC")) == transition)
}
ts <- sapply(tok, count, TRUE); tv <- sapply(tok, count, FALSE)
B <- 2 * as.numeric(commandArgs(TRUE)[1]) - 3; P <- ts / B; Q <- tv / B
d <- B * (-log(1 - 2 * P - Q) / 2 - log(1 - 2 * Q) / 4)
d[!is.finite(d)] <- 0
fit <- suppressWarnings(fitdistr(round(d), "negative binomial"))
write(ts, "ts.txt", ncolumns = 1); write(tv, "tv.txt", ncolumns = 1)
cat(fit$estimate["size"], "\n", file = "size.txt")
)";

}  // namespace

int main(int argc, char* argv[]) {
    using namespace korvi;
    const int count = argc > 2 ? std::atoi(argv[1]) : 60, length = argc > 2 ? std::atoi(argv[2]) : 3000;
    tree::PrivateFolder work;
    const std::vector<std::string> seqs = Simulated(work.path(), count, length);
    if (static_cast<int>(seqs.size()) != count) {
        std::printf("evolver gave %zu sequences, not %d\n", seqs.size(), count);
        return 1;
    }

    // Ours, end to end; the files baseml read are kept for the peer.
    const std::string peer = work / "peer";
    std::filesystem::create_directory(peer);
    auto start = Clock::now();
    const tree::SiteData data = tree::PrepareSiteData(seqs, count, length);
    std::vector<double> dist;
    double kappa = 2;
    tree::FitSiteDataF84(data, dist, kappa);
    std::vector<std::int32_t> lNs, lNv;
    double ourTime = 0;
    {
        tree::BasemlReconstruction baseml;
        if (baseml.RunBasemlReconstruction(data, kappa, tree::SiteDataNJTree(data, dist)) != 0) return 1;
        baseml.ReadSiteChangeCounts(data.lNumSite, lNs, lNv);
        ourTime = Seconds(start);
        for (const char* file : {"xzSeq", "xzTree", "xzCtrl"})
            std::filesystem::copy_file(baseml.folder() + "/" + file, peer + "/" + file);
        start = Clock::now();
    }
    const std::vector<double> dblNDiff = tree::CorrectSiteChanges(lNs, lNv, data.lNumSeq);
    double alpha = 0;
    tree::GammaShapeOfSites(dblNDiff, alpha);
    const std::string report = tree::GammaShapeReport("bench", lNs, lNv, dblNDiff, alpha);
    const ChartShowRequest chart = tree::GammaShapeChart(dblNDiff);
    ourTime += Seconds(start);

    // The same work directly.
    WriteTextFile(peer + "/peer.R", kPeerScript);
    start = Clock::now();
    const bool ran = Shell(peer, "/usr/lib/paml/bin/baseml xzCtrl") &&
                     Shell(peer, "Rscript peer.R " + std::to_string(count));
    const double peerTime = Seconds(start);

    const std::vector<int> ts = ReadInts(peer + "/ts.txt"), tv = ReadInts(peer + "/tv.txt");
    const bool same = ran && ts == std::vector<int>(lNs.begin(), lNs.end()) &&
                      tv == std::vector<int>(lNv.begin(), lNv.end());
    std::ifstream size(peer + "/size.txt");
    double rSize = 0;
    size >> rSize;
    std::printf("gamma shape over %d sites of %d sequences: ours %.2f s (alpha %.4f, %zu report bytes, %zu bars); "
                "baseml by hand and R %.2f s (size %.4f); ratio %.3f; per-site counts %s\n",
                data.lNumSite, count, ourTime, alpha, report.size(), chart.x.size(), peerTime, rSize,
                ourTime / peerTime, same ? "identical" : "DIFFERENT");
    return same ? 0 : 1;
}
