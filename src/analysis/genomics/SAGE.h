#pragma once
// SAGE tag analysis: tags of an expression experiment, each with its observed
// count, matched against gene sequences; the distributions of matches per gene
// and per tag, the genes owning a tag of their own (SSGs) and their report.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvi::analysis::genomics {

// The tags and counts of a tag/count file, in file order. Every tag is cut to
// the width of the first line's tag.
struct SageTags {
    std::vector<std::string> tags;
    std::vector<double> counts;
    int tagLen = 0;
};

// The tag/count text of the file at `path`: blank-or-tab separated tag and
// count per line, empty lines skipped. Raises error 13 with a message naming
// the file when no tag width can be taken from the first line, when that line
// has no count or when a count is no finite number or negative, and error 5
// when the text holds no line at all.
SageTags ReadTagCounts(std::string text, const std::string& path);

// Upper case with T read as U: tags and genes are compared in this form.
std::string SageNormalised(std::string text);

struct SageOptions {
    std::string site = "CAUG";  // put before every tag; empty when the tags hold it
    bool outAll = false;        // report part IV
};

struct SageResult {
    std::vector<std::int32_t> geneMatch;            // tags found in each gene
    std::vector<std::int32_t> tagMatch;             // genes holding each tag
    std::vector<double> geneMean;                   // mean count of a gene's tags (0 without any)
    std::vector<double> geneDist;                   // genes with x matches, x = 0 .. max
    std::vector<double> tagDist;                    // tags with x matches, x = 0 .. max
    std::vector<std::pair<int, int>> ssg;           // (gene, tag), in gene order
    std::string report;
    std::string ssgFasta;                           // empty without SSGs
};

// Matches every tag (site + normalised tag) against every normalised gene and
// builds the report dated `now`. `geneDone` hears the index of each finished gene.
SageResult SAGE(const SageTags& tags, const std::vector<std::string>& names, const std::vector<std::string>& seqs,
                const SageOptions& options, std::time_t now, const std::function<void(int)>& geneDone = {});

}  // namespace korvi::analysis::genomics
