#pragma once
// A fresh folder under the system's temp folder, removed with everything in
// it when the object ends. Tests put every file they make in one of these.

#include <filesystem>
#include <string>

namespace korvi::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Full path, without a trailing "/".
    const std::string& path() const { return path_; }
    // Full path of `name` inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A file's bytes as they stand ("" when it cannot be read), and a file
// written with exactly these bytes.
std::string ReadWholeFile(const std::filesystem::path& file);
void WriteWholeFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace korvi::test
