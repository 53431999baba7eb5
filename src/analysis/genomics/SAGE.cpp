/*
 * Finds which SAGE tags occur in which genes and derives mean counts, match distributions and a
 * text report from that. ReadTagCounts takes the tag width from the first line that is not empty
 * and holds all later lines to it. SAGE puts the site before each tag, indexes these search texts
 * and looks up every window of a gene among them. The matches per tag are complete only after the
 * last gene, so the distributions and the genes with a tag of their own are worked out after that
 * loop.
 */
#include "analysis/genomics/SAGE.h"

#include <algorithm>
#include <optional>
#include <map>
#include <string_view>
#include <unordered_map>

#include "foundation/DateText.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::analysis::genomics {

namespace {

constexpr const char* kSageCrLf = "\r\n";

std::string FileName(const std::string& path) { return "the tag/count file " + path; }

// Shared by the check of a line's shape and by CountOf, so both report a bad line in the same
// words. CountOf relies on its not returning: it reads the parsed value right after the call.
[[noreturn]] void BadTagLine(std::size_t line, int tagLen, const std::string& path) {
    Refuse(errnum::TypeMismatch, "ReadTagCounts",
           "Line " + std::to_string(line) + " of " + FileName(path) + " does not hold a tag of " +
           std::to_string(tagLen) + " letters followed by its count.");
}

// A count is a finite number of 0 or more: NaN, infinities and negative
// counts would turn every mean they enter into nonsense.
double CountOf(const std::string& field, std::size_t line, int tagLen, const std::string& path) {
    const std::string text = TrimBlanks(field);
    const std::optional<double> value = FiniteNumber(text);
    if (!value) BadTagLine(line, tagLen, path);
    if (*value < 0)
        Refuse(errnum::TypeMismatch, "ReadTagCounts",
               "Line " + std::to_string(line) + " of " + FileName(path) + " gives the count " + text +
               ", which is negative.");
    return *value;
}

// The rows x = 0 .. max of a distribution of match numbers.
std::vector<double> Distribution(const std::vector<std::int32_t>& matches) {
    // The matches 0, 2, 2 give the rows 1, 0, 2. An empty list still gives one row, x = 0 with the
    // value 0.
    const std::int32_t top = matches.empty() ? 0 : *std::max_element(matches.begin(), matches.end());
    std::vector<double> dist(static_cast<std::size_t>(top) + 1, 0.0);
    for (const std::int32_t m : matches) dist[static_cast<std::size_t>(m)] += 1;
    return dist;
}

void AppendDistribution(std::string& out, const std::vector<double>& dist) {
    for (std::size_t x = 0; x < dist.size(); ++x) {
        out += PadFixed(std::to_string(x), 6, true);
        AppendNumFixed(out, dist[x], 10, 0);
        out += kSageCrLf;
    }
}

}  // namespace

// Letters are raised to upper case first, so that a lower-case "t" also becomes U: "acgt" turns
// into "ACGU".
std::string SageNormalised(std::string text) {
    text = UpperAscii(std::move(text));
    std::replace(text.begin(), text.end(), 'T', 'U');
    return text;
}

SageTags ReadTagCounts(std::string text, const std::string& path) {
    std::replace(text.begin(), text.end(), '\t', ' ');
    // Every carriage return becomes a line feed, so texts with either or both are split alike. A
    // pair of them makes an extra empty line, which the loop skips.
    std::replace(text.begin(), text.end(), '\r', '\n');
    SageTags out;
    std::size_t start = 0;
    std::size_t lineNo = 0;
    // A last line without a break ends at the text's size; `start` then lies beyond it and the
    // loop stops.
    while (start <= text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        const std::string line = TrimBlanks(text.substr(start, stop - start));
        start = stop + 1;
        ++lineNo;
        if (line.empty()) continue;
        // A width of 0 means that no line with content has been read yet. The line is trimmed, so
        // its first blank cannot stand at position 0 and the width is at least 1 from here on.
        if (out.tagLen == 0) {
            const std::size_t blank = line.find(' ');
            if (blank == std::string::npos)
                Refuse(errnum::TypeMismatch, "ReadTagCounts",
                       "The first line of " + FileName(path) + " has no count after its tag.");
            out.tagLen = static_cast<int>(blank);
        }
        const auto len = static_cast<std::size_t>(out.tagLen);
        // If the first line "AAAC 12" set the width to 4, "AAC 7" is refused for its blank at
        // position 3. In "AAACG 7" the text left after four letters is "G 7", which CountOf
        // refuses as a number.
        if (line.size() <= len || line.find(' ') < len) BadTagLine(lineNo, out.tagLen, path);
        out.tags.push_back(line.substr(0, len));
        out.counts.push_back(CountOf(line.substr(len), lineNo, out.tagLen, path));
    }
    if (out.tags.empty()) Refuse(errnum::InvalidCall, "ReadTagCounts", "The tag/count file " + path + " holds no tag.");
    return out;
}

// `names` must be at least as long as `seqs`, and `tags.counts` as long as `tags.tags`, since each
// pair is read with one index.
SageResult SAGE(const SageTags& tags, const std::vector<std::string>& names, const std::vector<std::string>& seqs,
                const SageOptions& options, std::time_t now, const std::function<void(int)>& geneDone) {
    const std::size_t nTag = tags.tags.size();
    const std::size_t nGene = seqs.size();
    std::vector<std::string> search(nTag);
    // The tag is normalised but the site is put in as given. It has to be in upper case with U
    // already, or it cannot equal any part of a normalised gene.
    for (std::size_t k = 0; k < nTag; ++k) search[k] = options.site + SageNormalised(tags.tags[k]);

    SageResult r;
    r.geneMatch.assign(nGene, 0);
    r.tagMatch.assign(nTag, 0);
    r.geneMean.assign(nGene, 0.0);
    // The last tag found in each gene, -1 for none. It is the gene's only tag just when geneMatch
    // is 1.
    std::vector<int> onlyTag(nGene, -1);
    // Each window of a gene is looked up once among the search texts of its
    // width (a tag file gives them all one width), instead of each tag being
    // searched along the gene.
    std::map<std::size_t, std::unordered_map<std::string_view, std::vector<std::size_t>>> tagsOf;
    // The keys are views into the strings of `search`, which must not be changed or resized while
    // this map is in use. Equal tags share one key, with their indices in file order.
    for (std::size_t k = 0; k < nTag; ++k) tagsOf[search[k].size()][search[k]].push_back(k);
    // `lastGene` holds the last gene in which each tag was found. It starts at nGene, an index no
    // gene has, so that gene 0 is not taken as already done.
    std::vector<std::size_t> lastGene(nTag, nGene), found;
    for (std::size_t j = 0; j < nGene; ++j) {
        const std::string gene = SageNormalised(seqs[j]);
        found.clear();
        for (const auto& [width, texts] : tagsOf)
            for (std::size_t at = 0; at + width <= gene.size(); ++at) {
                const auto hit = texts.find(std::string_view(gene).substr(at, width));
                // A tag occurring again in the same gene is not counted twice. Tags with the same
                // text are marked together, so looking at the first of them is enough.
                if (hit == texts.end() || lastGene[hit->second.front()] == j) continue;
                for (const std::size_t k : hit->second) {
                    lastGene[k] = j;
                    found.push_back(k);
                }
            }
        // The counts are summed in tag order, and the gene's last tag is the one it may own.
        std::sort(found.begin(), found.end());
        double sum = 0;
        for (const std::size_t k : found) {
            onlyTag[j] = static_cast<int>(k);
            sum += tags.counts[k];
            ++r.tagMatch[k];
        }
        r.geneMatch[j] = static_cast<std::int32_t>(found.size());
        // A gene without tags keeps the mean 0 set at the start, which avoids dividing by zero.
        if (r.geneMatch[j] > 0) r.geneMean[j] = sum / r.geneMatch[j];
        if (geneDone) geneDone(static_cast<int>(j));
    }
    r.geneDist = Distribution(r.geneMatch);
    r.tagDist = Distribution(r.tagMatch);
    // Both sides must be single: the gene holds one tag, and that tag lies in no other gene. If
    // two genes hold the same lone tag, its tagMatch is 2 and neither qualifies. geneMatch is
    // tested first, so the -1 of a gene without tags is never used as an index.
    for (std::size_t j = 0; j < nGene; ++j)
        if (r.geneMatch[j] == 1 && r.tagMatch[static_cast<std::size_t>(onlyTag[j])] == 1)
            r.ssg.emplace_back(static_cast<int>(j), onlyTag[j]);

    // The tag as the SSG lines show it: without the site put before it.
    const auto shownTag = [&](int k) { return search[static_cast<std::size_t>(k)].substr(options.site.size()); };
    // The FASTA entry carries the sequence as it was passed in, not the normalised form used for
    // matching.
    for (const auto& [j, k] : r.ssg)
        r.ssgFasta += ">" + names[static_cast<std::size_t>(j)] + "_" + shownTag(k) + "_" +
                      PlainNumberText(tags.counts[static_cast<std::size_t>(k)]) + kSageCrLf +
                      seqs[static_cast<std::size_t>(j)] + kSageCrLf;

    std::string& out = r.report;
    out = "Advanced analysis of SAGE data. Output on " + DateText(now, "%Y-%m-%d %H:%M:%S") + kSageCrLf + kSageCrLf;
    out += "Part I. Frequency distribution of the number of matches per gene.";
    out += kSageCrLf;
    out += "(A value Y in the 2nd column corresponding to a value X in the first column means Y genes match X tags.)";
    out += kSageCrLf;
    AppendDistribution(out, r.geneDist);
    out += std::string(kSageCrLf) + kSageCrLf + "Part II. Frequency distribution of the number of matches per tag." +
           kSageCrLf +
           "(A value Y in the 2nd column corresponding to a value X in the first column means Y tags match X genes.)" +
           kSageCrLf;
    AppendDistribution(out, r.tagDist);
    // Part III appears only when such genes exist, while Part IV depends on the option alone and
    // may have a heading without rows.
    if (!r.ssg.empty()) {
        out += std::string(kSageCrLf) + kSageCrLf + "Part III: Expression of SSGs." + kSageCrLf;
        for (const auto& [j, k] : r.ssg) {
            out += PadFixed(names[static_cast<std::size_t>(j)], 20, true) + PadFixed(shownTag(k), tags.tagLen, false);
            AppendNumFixed(out, tags.counts[static_cast<std::size_t>(k)], 10, 2);
            out += kSageCrLf;
        }
    }
    if (options.outAll) {
        out += std::string(kSageCrLf) + kSageCrLf + "Part IV: Expression of all genes with NumMatch>0." + kSageCrLf;
        for (std::size_t j = 0; j < nGene; ++j) {
            if (r.geneMatch[j] == 0) continue;
            out += PadFixed(names[j], 20, true);
            AppendNumFixed(out, r.geneMean[j], 10, 3);
            AppendNumFixed(out, r.geneMatch[j], 4, 0);
            out += kSageCrLf;
        }
    }
    return r;
}

}  // namespace korvi::analysis::genomics
