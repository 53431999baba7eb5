/*
 * Checks and cuts the texts that are to be exported as NeXML. ReadNonSeqTable splits a text into
 * lines, takes two counts from the first and then checks row after row, raising an error at the
 * first row that does not fit. CutNewickTrees leaves the search for tree starts and ends to the
 * tree library's scanner and returns the stretch between the first start and the last end. A text
 * without trees comes back as an empty result with a refusal text, not as an error.
 */
#include "seqio/formats/NeXMLExport.h"

#include <charconv>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/NeXMLWrite.h"
#include "seqio/formats/SeqText.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::seqio {

namespace {

// A count of the header: a whole number above 0, read whole.
std::int32_t HeaderCount(const std::vector<std::string>& words, std::size_t k) {
    std::int32_t value = 0;
    if (k >= words.size()) return 0;
    const std::string& word = words[k];
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // 0 stands for any count that cannot be used: a missing word, "12x" where reading stops early,
    // a number too large for 32 bits, zero or a negative one.
    return error == std::errc{} && end == word.data() + word.size() && value > 0 ? value : 0;
}

// The values of row i: one finite number per character.
void RequireRowValues(std::int32_t i, const std::string& name, const std::string& values, std::int32_t characters) {
    const std::string row = "Row " + std::to_string(i) + " (" + tree::QuotedValue(name) + ")";
    // The values are tested before their number, so a row with both faults is reported for its bad
    // value.
    const std::vector<std::string> parts = tree::BlankSeparatedParts(values);
    for (const std::string& value : parts)
        if (!FiniteNumber(value))
            Refuse(errnum::TypeMismatch, "FileSaveNonSeq",
                   row + " holds the value " + tree::QuotedValue(value) +
                       ", which is no finite number; continuous characters take numbers only.");
    if (parts.size() != static_cast<std::size_t>(characters))
        Refuse(errnum::SubscriptOutOfRange, "FileSaveNonSeq",
               row + " holds " + std::to_string(parts.size()) + (parts.size() == 1 ? " value" : " values") +
                   ", but the header announces " + std::to_string(characters) +
                   " characters; every row needs one value per character.");
}

}  // namespace

bool ReadNonSeqTable(std::string& text, NonSeqTable& table) {
    const std::string lineBreak = DetectLineBreak(text);
    std::vector<std::string> lines = lineBreak.empty() ? std::vector<std::string>{text} : SplitAt(text, lineBreak);
    // A break after the last row ends that row: it starts no row of its own.
    while (lines.size() > 1 && TrimBlanks(lines.back()).empty()) lines.pop_back();
    const std::vector<std::string> header = tree::BlankSeparatedParts(TrimBlanks(lines[0]));
    const std::int32_t n = HeaderCount(header, 0);
    const std::int32_t characters = HeaderCount(header, 1);
    // Returning before any row is looked at lets the caller treat the text as something other than
    // a table; table is unchanged.
    if (n == 0 || characters == 0) return false;
    // One line more than n is needed because of the header. Lines beyond the n rows are ignored.
    if (lines.size() < static_cast<std::size_t>(n) + 1)
        Refuse(errnum::SubscriptOutOfRange, "FileSaveNonSeq",
               "The header announces " + std::to_string(n) + " rows, but only " + std::to_string(lines.size() - 1) +
                   " lines follow it.");
    // Filled apart from the caller's table, which a refusal in a later row therefore leaves
    // unchanged.
    NonSeqTable read;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::string row = TrimBlanks(lines[static_cast<std::size_t>(i)]);
        // The name ends at the first blank: "t1 0.5 1.2" gives "t1" and "0.5 1.2".
        const std::size_t split = row.find(' ');
        if (split == std::string::npos)
            Refuse(errnum::InvalidCall, "FileSaveNonSeq",
                   "Row " + std::to_string(i) + " (" + tree::QuotedValue(row) + ") has no values after its name.");
        read.names.push_back(row.substr(0, split));
        read.values.push_back(row.substr(split + 1));
        // Only the name needs this check, since the values must pass as finite numbers next.
        RequireXmlText(read.names.back(), "The name of row " + std::to_string(i));
        RequireRowValues(i, read.names.back(), read.values.back(), characters);
    }
    read.n = n;
    table = std::move(read);
    return true;
}

std::string CutNewickTrees(const std::string& fileText, std::string& refusal) {
    // A NEXUS file's trees are read by NEXUS's rules; a "(" or ";" in a
    // comment or a quoted name neither begins nor ends a tree.
    const std::string text = tree::NewickTreesText(fileText);
    const std::size_t open = tree::NewickTreeStart(text);
    if (open == std::string::npos) {
        refusal = "Not a NH tree. Here are the first 300 characters: \r\n" + fileText.substr(0, 300);
        return {};
    }
    const std::string rest = text.substr(open);
    std::size_t end = std::string::npos;
    // Each search begins one past the last end found, and the last hit is kept. In "(a,b);(c,d);
    // x" the ends are at 5 and 11, so the first 12 characters are returned.
    for (std::size_t at = 0; (at = tree::NewickTreeEnd(rest, at)) != std::string::npos; ++at) end = at;
    if (end == std::string::npos) {
        // The size is compared with 300 first, as the unsigned subtraction would wrap on a shorter
        // text.
        refusal = "Not a NH tree. Here are the last 300 characters: \r\n" +
                  rest.substr(rest.size() > 300 ? rest.size() - 300 : 0);
        return {};
    }
    return rest.substr(0, end + 1);
}

}  // namespace korvi::seqio
