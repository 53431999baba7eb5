/*
 * Reads the coding sequences of a GenBank file and reports, for each gene, its length, first and
 * last codon and the distance to the previous gene on the same strand, followed by a frequency
 * table of the distances and a runs test on the strands. GeneDistToPrev drives the steps: it
 * extracts the genes with their coordinates in the names, lists the pseudogenes, lets
 * GeneDistanceReport write text and chart, and last replaces the shared sequence buffer.
 * ParseCDSLocationName gets the coordinates back out of a name.
 */
#include "analysis/genomics/GeneLocation.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "seqio/databases/GBExtract.h"
#include "seqio/databases/GBGeneTable.h"
#include "seqio/databases/GBIndex.h"
#include "seqio/databases/GBSplice.h"
#include "stats/MathStat.h"
#include "stats/SeriesTests.h"

namespace korvi::analysis::genomics {

namespace {

bool ReadNumber(std::string_view text, std::int64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// One gene's place on its strand. Coordinates count from 1 and both ends belong to the gene.
struct StrandGene {
    std::int64_t lower, higher;
    std::size_t index;  // in the buffer
};

// Distances to the previous gene on each strand; the complementary strand is
// read towards lower coordinates.
void StrandDistances(const std::vector<StrandGene>& forward, const std::vector<StrandGene>& complement,
                     std::int64_t L, bool circular, std::vector<std::int64_t>& distance) {
    // Genes must come in rising coordinates, as neighbours are taken by position in the list.
    // Genes at 101-200 and 251-400 are 251 - 200 - 1 = 50 apart; an overlap gives a negative
    // number. In a circular genome of 1000 the first of these two gets 1000 - 400 + 101 - 1 = 700,
    // across the origin; in a linear one it gets the 100 bases before it.
    for (std::size_t k = 0; k < forward.size(); ++k)
        distance[forward[k].index] =
            k == 0 ? (circular ? L - forward.back().higher + forward[0].lower - 1 : forward[0].lower - 1)
                   : forward[k].lower - forward[k - 1].higher - 1;
    // The previous gene is the next in the list here. With 300-500 and 620-800 in a genome of
    // 1000, the first gets 620 - 500 - 1 = 119 and the last 1000 - 800 = 200, or 299 more if the
    // genome is circular.
    for (std::size_t k = 0; k < complement.size(); ++k)
        distance[complement[k].index] =
            k + 1 < complement.size()
                ? complement[k + 1].lower - complement[k].higher - 1
                : (circular ? complement[0].lower - 1 + L - complement[k].higher : L - complement[k].higher);
}

std::string Codon(const std::string& seq, bool last) {
    if (seq.size() < 3) return seq;
    return UpperAscii(last ? seq.substr(seq.size() - 3) : seq.substr(0, 3));
}

// W counts the ones, genes on the forward strand, and C the zeros, those on the complement. The
// order of strands matters: 1, 1, 0, 0, 1 has three runs. An empty list takes the one-strand exit
// too.
std::string RunsTestText(const std::vector<unsigned char>& strands) {
    std::string out = "Runs test" + kCrLf + kCrLf;
    int ones = 0, zeros = 0, runs = 0;
    for (unsigned char s : strands) (s ? ones : zeros) += 1;
    auto integerLine = [&](const char* label, long value) {
        out += PadFixed(label, 30, true) + PadFixed(std::to_string(value), 15, false) + kCrLf;
    };
    if (ones == 0 || zeros == 0) {
        // One strand only: the test has no variance.
        integerLine("Number of W =", ones);
        integerLine("Number of C =", zeros);
        out += "All genes lie on one strand; the runs test does not apply." + kCrLf;
        return out;
    }
    double expected = 0, sd = 0, z = 0, P = 0;
    stats::RunsTest(strands, ones, zeros, runs, expected, sd, z, P);
    integerLine("Number of W =", ones);
    integerLine("Number of C =", zeros);
    integerLine("Number of runs =", runs);
    for (const auto& [label, value] :
         {std::pair{"Expected Runs =", expected}, {"Std Dev of runs", sd}, {"Z score", z}, {"Prob.", P}})
        out += PadFixed(label, 30, true) + FormatNumFixed(value, 20, 4) + kCrLf;
    return out;
}

}  // namespace

// "abc_1|C200_350" gives complement, 200 and 350; underscores before the bar do not matter. Both
// numbers must fill their part, so "x|12_34_5" has no location, nor has a start below 1 or an end
// below the start.
std::optional<CDSLocation> ParseCDSLocationName(const std::string& name) {
    const std::size_t bar = name.find('|');
    if (bar == std::string::npos) return std::nullopt;
    std::string_view rest = std::string_view(name).substr(bar + 1);
    CDSLocation loc;
    if (!rest.empty() && rest.front() == 'C') {
        loc.complement = true;
        rest.remove_prefix(1);
    }
    const std::size_t under = rest.find('_');
    if (under == std::string_view::npos || !ReadNumber(rest.substr(0, under), loc.lower) ||
        !ReadNumber(rest.substr(under + 1), loc.higher) || loc.lower < 1 || loc.higher < loc.lower)
        return std::nullopt;
    return loc;
}

// pseudo needs an entry for each gene of cds, in the same order. Pseudogenes and genes without
// coordinates get a table row but take no part in distances, frequencies or runs, so the gap to
// the previous gene reaches across them.
std::string GeneDistanceReport(const sequence::SeqBuffer& cds, const std::vector<bool>& pseudo,
                               std::int64_t genomeLength, bool circular, ChartShowRequest& chart) {
    const std::size_t n = static_cast<std::size_t>(std::max(cds.lNumSeq, 0));
    std::vector<StrandGene> forward, complement;
    std::vector<bool> located(n, false);
    std::vector<unsigned char> strands;
    std::size_t N = 4;
    for (std::size_t i = 0; i < n; ++i) {
        N = std::max(N, cds.sSeqName[i].size());
        if (pseudo[i]) continue;
        const auto loc = ParseCDSLocationName(cds.sSeqName[i]);
        if (!loc) continue;
        located[i] = true;
        (loc->complement ? complement : forward).push_back({loc->lower, loc->higher, i});
        strands.push_back(loc->complement ? 0 : 1);
    }
    std::vector<std::int64_t> distance(n, 0);
    StrandDistances(forward, complement, genomeLength, circular, distance);

    const int width = static_cast<int>(N) + 1;
    std::string out = PadFixed("Gene", width, true) + "  Length Start Stop Dist2PrevG" + kCrLf;
    std::vector<double> distances;
    for (std::size_t i = 0; i < n; ++i) {
        out += PadFixed(cds.sSeqName[i], width, true) + FormatNumFixed(static_cast<double>(cds.sSeq[i].size()), 8, 0) +
               PadFixed(Codon(cds.sSeq[i], false), 5, false) + PadFixed(Codon(cds.sSeq[i], true), 5, false);
        if (pseudo[i])
            out += "     Pseudo";
        else if (!located[i])
            out += "  no coord.";
        else {
            out += FormatNumFixed(static_cast<double>(distance[i]), 11, 0);
            distances.push_back(static_cast<double>(distance[i]));
        }
        out += kCrLf;
    }
    chart = ChartShowRequest{};
    if (!distances.empty()) {
        std::vector<double> distinct, proportions;
        std::vector<int> counts;
        int nDistinct = 0;
        std::vector<double> sorted = distances;
        stats::FrequencyTable(sorted, static_cast<double>(sorted.size()), distinct, counts, proportions, nDistinct);
        out += kCrLf + kCrLf + "D2PrevG    Freq    Prop" + kCrLf;
        for (int k = 0; k < nDistinct; ++k)
            out += FormatNumFixed(distinct[k], 7, 0) + FormatNumFixed(counts[k], 8, 0) +
                   FormatNumFixed(proportions[k], 8, 5) + kCrLf;
        // Relies on FrequencyTable giving the values in rising order.
        const double largest = distinct[nDistinct - 1], smallest = distinct[0];
        chart.series.emplace_back();
        for (int k = 0; k < nDistinct; ++k) {
            // The chart leaves out long distances, the table does not. With -150, 20 and 300 only
            // 20 is drawn; with -150, 20 and 80 nothing exceeds 100 and all three are. Proportions
            // remain shares of all distances, so the drawn ones may add up to less than 1.
            if (largest > 100 && (distinct[k] > 100 || (smallest < -100 && distinct[k] <= -100))) continue;
            chart.x.push_back(distinct[k]);
            chart.series[0].push_back(proportions[k]);
        }
        chart.graphType = 6;
        chart.xName = "Dist to prev. gene";
        chart.yName = "Proportion";
        chart.xAllowNegative = true;
    }
    return out + kCrLf + kCrLf + RunsTestText(strands);
}

void GeneDistToPrev(const std::string& path, std::string& sOut, ProgressSink& progress) {
    sOut.clear();
    seqio::GBIndex index;
    std::int64_t genomeLength = 0;
    bool circular = false;
    if (!seqio::IndexGenBankFile(path, index, progress, genomeLength, circular)) {
        host().message("GenBank parsing error.");
        return;
    }
    sequence::SeqBuffer cds;
    seqio::GBExtractOptions options;
    options.bCompleteOnly = true;
    // GeneDistanceReport finds a gene's place through its name, so the location has to be in it.
    options.bIncludeLocationID = true;
    std::string notes;
    if (seqio::ExtractFeatureSeqs(index, cds, "     CDS  ", options, notes, progress) != seqio::GBExtractEnd::Done)
        return;
    // The extraction leaves forward-strand genes in the file's letters and
    // writes the others as upper-case RNA; the table and the buffer (as any
    // loaded nucleotide data) show both strands alike.
    for (std::string& seq : cds.sSeq) seq = seqio::UpperRNA(std::move(seq));
    if (cds.lNumSeq <= 0) {
        host().message("No gene extracted. Please check file: " + path, MsgButtons::OK, MsgIcon::Information);
        return;
    }
    std::vector<bool> pseudo;
    std::int64_t numCDS = 0;
    std::string listing;
    seqio::ListPseudoCDS(path, pseudo, numCDS, false, progress, listing);
    // pseudo[i] is matched to gene i by position alone; with unequal counts the flags would fall
    // on the wrong genes or run out early.
    if (numCDS != cds.lNumSeq) {
        sOut = "Error: NumCDS and tSeq.lNumSeq not equal. Please write to the makers of KORVI and send them the "
               "GenBank file." + kCrLf;
        return;
    }
    ChartShowRequest chart;
    sOut = GeneDistanceReport(cds, pseudo, genomeLength, circular, chart);
    progress.setValue(0);
    // The buffer is replaced only now that the genome was read.
    sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
    cds.bIsRNA = true;
    cds.sSeqType = "NonProtein";
    sequence::tSeq() = std::move(cds);
    // No chart when there were no distances or when all of them were left out as too long.
    if (!chart.x.empty()) host().showChart(chart);
}

}  // namespace korvi::analysis::genomics
