#include "seqio/formats/NeXMLExport.h"

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/SeqText.h"

namespace korvi::seqio {

bool ReadNonSeqTable(std::string& text, NonSeqTable& table) {
    const std::string lineBreak = DetectLineBreak(text);
    std::vector<std::string> lines = lineBreak.empty() ? std::vector<std::string>{text} : SplitAt(text, lineBreak);
    // A break after the last row ends that row: it starts no row of its own.
    while (lines.size() > 1 && TrimBlanks(lines.back()).empty()) lines.pop_back();
    const std::string header = TrimBlanks(lines[0]);
    const std::size_t blank = header.find(' ');
    const std::int32_t n = LeadingInt(header.substr(0, blank));
    const std::int32_t characters = blank == std::string::npos ? 0 : LeadingInt(header.substr(blank + 1));
    if (n <= 0 || characters == 0) return false;
    if (lines.size() < static_cast<std::size_t>(n) + 1)
        RaiseError(errnum::SubscriptOutOfRange, "FileSaveNonSeq",
                   "The header announces " + std::to_string(n) + " rows, but only " + std::to_string(lines.size() - 1) +
                       " lines follow it.");
    NonSeqTable read;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::string row = TrimBlanks(lines[static_cast<std::size_t>(i)]);
        const std::size_t split = row.find(' ');
        if (split == std::string::npos)
            RaiseError(errnum::InvalidCall, "FileSaveNonSeq",
                       "Row " + std::to_string(i) + " (\"" + row + "\") has no values after its name.");
        read.names.push_back(row.substr(0, split));
        read.values.push_back(row.substr(split + 1));
    }
    read.n = n;
    table = std::move(read);
    return true;
}

std::string CutNewickTrees(const std::string& text, std::string& refusal) {
    const std::size_t open = text.find('(');
    if (open == std::string::npos) {
        refusal = "Not a NH tree. Here are the first 300 characters: \r\n" + text.substr(0, 300);
        return {};
    }
    const std::string rest = text.substr(open);
    const std::size_t end = rest.rfind(';');
    if (end == std::string::npos) {
        refusal = "Not a NH tree. Here are the last 300 characters: \r\n" +
                  rest.substr(rest.size() > 300 ? rest.size() - 300 : 0);
        return {};
    }
    return rest.substr(0, end + 1);
}

}  // namespace korvi::seqio
