#pragma once
// Points TMPDIR at a folder of the test's own (whose path holds a blank) for
// the life of the object, so that a test sees the temporary files the
// aligners make and can tell that none is left.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvi::test {

class TmpDirSwap {
public:
    explicit TmpDirSwap(const std::string& folder) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        const char* old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv("TMPDIR", folder_.c_str(), 1);
    }
    ~TmpDirSwap() {
        if (had_)
            setenv("TMPDIR", old_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    TmpDirSwap(const TmpDirSwap&) = delete;
    TmpDirSwap& operator=(const TmpDirSwap&) = delete;

    // No file or folder of the program's ("qel..."); Qt may keep its own
    // runtime folder there.
    bool empty() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            if (entry.path().filename().string().rfind("qel", 0) == 0) return false;
        return true;
    }

private:
    std::string folder_;
    std::string old_;
    bool had_ = false;
};

}  // namespace korvi::test
