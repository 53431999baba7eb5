#pragma once
// The program's single-copy lock lives in the runtime folder. A test that
// starts the program or shows its splash gets a runtime folder of its own for
// as long as this object lives, so that neither another test nor another test
// program running at the same time holds the lock it looks for.

#include <cstdlib>
#include <optional>
#include <string>

#include "support/TempFolder.h"

namespace korvi::test {

class OwnRuntimeDir {
public:
    OwnRuntimeDir() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
        setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
    }
    ~OwnRuntimeDir() {
        if (saved_)
            setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    OwnRuntimeDir(const OwnRuntimeDir&) = delete;
    OwnRuntimeDir& operator=(const OwnRuntimeDir&) = delete;

private:
    TempFolder folder_;
    std::optional<std::string> saved_;
};

}  // namespace korvi::test
