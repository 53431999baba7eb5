// Feeds arbitrary number texts to the tree readers' number fields: the
// lengths and the inner label of a fixed tree, and the values of a branch
// list. A length is read whole or refused: a tree is read only when every
// length is one finite number, and then with exactly those values; whatever
// is refused is refused as the user's input, never as the program's fault.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/CatchError.h"
#include "foundation/StrUtil.h"
#include "tree/model/BranchTreeRead.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/NarySupport.h"
#include "tree/model/Phylogeny.h"
#include "tree/view/NaryLayout.h"

using namespace korvi;
using namespace korvi::tree;
using korvi::fuzz::Check;

namespace {

// Up to five fields, separated by line feeds; the tree's own punctuation and
// blanks are taken out so that a field stays one field.
std::vector<std::string> Fields(std::string_view bytes) {
    std::vector<std::string> fields(1);
    for (const char c : bytes) {
        if (c == '\n') {
            if (fields.size() == 5) break;
            fields.emplace_back();
        } else if (std::string_view("(),:;[]' \t\r").find(c) == std::string_view::npos) {
            fields.back() += c;
        }
    }
    fields.resize(5);
    return fields;
}

bool HasControl(const std::vector<std::string>& fields) {
    for (const std::string& field : fields)
        for (const char c : field)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// Runs the call; a RunError must be a refusal. True when it raised none.
bool RunsOrRefuses(const std::function<void()>& call) {
    const std::optional<CaughtError> error = CatchRunError(call);
    if (error) Check(error->refusal);
    return !error;
}

void CheckTree(const std::vector<std::string>& f) {
    // ((a:f0,b:f1)f4:f2,c:f3);
    const std::string text = "((a:" + f[0] + ",b:" + f[1] + ")" + f[4] + ":" + f[2] + ",c:" + f[3] + ");";
    std::vector<std::optional<double>> lengths;
    bool allNumbers = true;
    for (std::size_t k = 0; k < 4; ++k) {
        lengths.push_back(FiniteNumber(f[k]));
        allNumbers = allNumbers && lengths.back().has_value();
    }
    std::unique_ptr<MyNode> root;
    std::string error;
    bool read = false;
    const bool raised = !RunsOrRefuses([&] { read = ReadNHTree(text, root, false, error, ""); });
    // A label of digits with no length before it is named as a decimal comma;
    // a control character is refused whatever the numbers.
    if (HasControl(f)) {
        Check(raised);
        return;
    }
    Check(read == allNumbers && raised == !allNumbers);
    if (!read) return;
    const MyNode& inner = *root->Children[0];
    Check(inner.Children[0]->BranchLen == *lengths[0] && inner.Children[1]->BranchLen == *lengths[1]);
    Check(inner.BranchLen == *lengths[2] && root->Children[1]->BranchLen == *lengths[3]);
    // The sum of the lengths reads the same numbers.
    double sum = 0.0;
    Check(RunsOrRefuses([&] { sum = SumBranchLen(text); }));
    Check(sum == *lengths[0] + *lengths[1] + *lengths[2] + *lengths[3]);
}

// The tree window's road, where the label may become a support value.
void CheckWindowRoad(const std::vector<std::string>& f) {
    TreeTypeNH0Dated1MRC2 type = TreeTypeNH0Dated1MRC2::NH;
    std::string source = "((a:" + f[0] + ",b:1)" + f[4] + ":" + f[2] + ",c:1,d:1);", prepared, error, reason;
    bool noBranch = false;
    std::unique_ptr<MyNode> root;
    RunsOrRefuses([&] {
        if (PrepareTreeString(type, source, prepared, noBranch, error))
            ReadTreeForWindow(type, prepared, root, reason);
    });
}

void CheckBranchList(const std::vector<std::string>& f) {
    std::string values;
    for (std::size_t k = 0; k < 5; ++k) values += (f[k].empty() ? std::string("1") : f[k]) + " ";
    std::unique_ptr<MyNode> root;
    bool rooted = false;
    std::string text, message;
    RunsOrRefuses([&] {
        BranchListToTree("6..1 6..2 7..3 7..4 6..7", 5, root, rooted, text, message, true, true, values,
                         {"S1", "S2", "S3", "S4", "S5"});
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> fields = Fields(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckTree(fields);
    CheckWindowRoad(fields);
    CheckBranchList(fields);
    return 0;
}
