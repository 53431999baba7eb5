// Feeds arbitrary bytes to the sequence editor's text paths: the filter of
// pasted text, and the read-back of two panel texts. The first byte picks the
// data type, "Align only" and the panel, the second the number of sequences;
// the rest is split at the first zero byte into the sequence panel's and the
// names panel's text. Pasted text never brings a line break or a refused
// character; a read-back gives one clean sequence per name; an editor opened
// on the read sequences and pasted into keeps one line per sequence.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sequence/editing/SeqEditPanels.h"

using namespace korvi::sequence;
using namespace std::literals;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool Clean(const std::string& s) { return s.empty() || (s.front() != ' ' && s.back() != ' '); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool isAA = data[0] & 1, alignOnly = data[0] & 2;
    const EditPanel panel = data[0] & 4 ? EditPanel::Names : EditPanel::Seqs;
    const std::int32_t n = data[1] % 16;
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), std::min<std::size_t>(size - 2, 20000));
    const std::size_t split = std::min(rest.find('\0'), rest.size());
    const std::string_view seqText = rest.substr(0, split);
    const std::string_view nameText = split < rest.size() ? rest.substr(split + 1) : std::string_view();

    const std::string pasted = FilterPastedText(rest, panel, isAA);
    Check(pasted.find_first_of("\r\n\t \0.,"sv) == std::string::npos);
    if (panel == EditPanel::Seqs && !isAA) Check(pasted.find_first_of("tT") == std::string::npos);

    std::string problem;
    const auto back = ReadBackPanels(SplitPanelText(seqText), SplitPanelText(nameText), n, isAA, problem);
    if (!back) {
        Check(!problem.empty());
        return 0;
    }
    Check(back->seqs.size() == static_cast<std::size_t>(n) && back->names.size() == back->seqs.size());
    std::int64_t longest = 0;
    for (const std::string& s : back->seqs) {
        Check(Clean(s));
        Check(std::none_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
        if (!isAA) Check(s.find('T') == std::string::npos);
        longest = std::max(longest, static_cast<std::int64_t>(s.size()));
    }
    Check(longest == back->maxLen);
    for (const std::string& name : back->names) Check(Clean(name));

    SeqEditPanels editor(back->seqs, back->names, n, isAA ? "AA" : "NonProtein");
    editor.bAlignOnly = alignOnly;
    editor.panel(panel).select({2, 0}, {2 + n / 2, 1});
    editor.Paste(panel, nameText);
    editor.Cut(panel);
    editor.Erase(panel, data[0] & 8);
    Check(editor.panel(EditPanel::Seqs).lines.size() == editor.panel(EditPanel::Names).lines.size());
    // The silent Host answers Yes: the panels read back whole.
    Check(editor.Leave() == SeqEditPanels::Leaving::Accepted);
    Check(editor.sEditSeq.size() == static_cast<std::size_t>(n));
    return 0;
}
