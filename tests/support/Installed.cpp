/*
 * Checks that programs, data files and R packages are present, and answers with a gtest result
 * whose failure text names the package to install. It looks only at the file system and the PATH
 * and runs nothing. InstalledR stops at the first thing it misses, so one failure may hide others.
 */
#include "support/Installed.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace korvi::test {
namespace {

bool OnPath(const std::string& name) {
    // An unset PATH counts as an empty one, in which nothing is found.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

::testing::AssertionResult Missing(const std::string& what, const std::string& package) {
    return ::testing::AssertionFailure() << what << " is missing: install the Debian package " << package
                                         << " (bash tools/setup/install.sh installs them all)";
}

std::string RPackageOfDebian(std::string name) {
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "r-cran-" + name;
}

}  // namespace

::testing::AssertionResult Installed(const std::string& programOrFile, const std::string& package) {
    // A slash anywhere makes the name a path that need only exist; without one it must be
    // executable in a PATH folder.
    const bool found = programOrFile.find('/') != std::string::npos ? std::filesystem::exists(programOrFile)
                                                                     : OnPath(programOrFile);
    if (!found) return Missing(programOrFile, package);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InstalledR(std::initializer_list<std::string> packages) {
    if (!OnPath("Rscript")) return Missing("Rscript", "r-base-core");
    for (const std::string& name : packages) {
        // A package found in R's own library folder needs no look into site-library, where
        // Debian's packages go.
        if (std::filesystem::exists("/usr/lib/R/library/" + name + "/DESCRIPTION")) continue;
        if (!std::filesystem::exists("/usr/lib/R/site-library/" + name + "/DESCRIPTION"))
            return Missing("The R package " + name, RPackageOfDebian(name));
    }
    return ::testing::AssertionSuccess();
}

}  // namespace korvi::test
