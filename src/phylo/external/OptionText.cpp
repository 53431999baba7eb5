#include "phylo/external/OptionText.h"

#include <cmath>
#include <fstream>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::phylo::external {

std::optional<double> OptionNumber(const std::string& text) {
    const std::string trimmed = TrimWhiteSpace(text);
    if (trimmed.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        const double value = std::stod(trimmed, &used);
        if (used == trimmed.size() && std::isfinite(value)) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<long> OptionCount(const std::string& text) {
    const std::optional<double> value = OptionNumber(text);
    if (!value || std::fabs(*value) > 1e9) return std::nullopt;
    return static_cast<long>(std::nearbyint(*value));
}

bool ConfirmOption(const std::string& question) {
    return host().message(question, MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes;
}

bool RefuseOption(const std::string& message, const std::string& control, std::string& focus) {
    Inform(message);
    focus = control;
    return false;
}

void WriteFileBytes(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) RaiseError(errnum::PathFileAccessError, "WriteFileBytes", "Cannot write " + path);
}

}  // namespace korvi::phylo::external
