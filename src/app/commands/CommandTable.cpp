#include "app/commands/CommandTable.h"

#include <utility>

namespace korvi::app {

void CommandTable::add(const std::string& name, Handler handler) { handlers_[name] = std::move(handler); }

const CommandTable::Handler* CommandTable::find(const std::string& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
}

void CommandTable::setRecentFile(RecentFileHandler handler) { recentFile_ = std::move(handler); }

const CommandTable::RecentFileHandler* CommandTable::recentFile() const {
    return recentFile_ ? &recentFile_ : nullptr;
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> result;
    for (const auto& [name, handler] : handlers_) result.push_back(name);
    return result;
}

}  // namespace korvi::app
