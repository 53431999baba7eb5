#pragma once
// What an oracle test needs from the machine: a program, an R package or a
// data file that a Debian package brings. The setup installs every one of
// them, so a missing one fails the test, naming the package to install; an
// oracle test never skips.
//
//     ASSERT_TRUE(test::Installed("/usr/lib/paml/bin/yn00", "paml"));
//     ASSERT_TRUE(test::Installed("codonw", "codonw"));
//     ASSERT_TRUE(test::InstalledR({"ape", "tseries"}));

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace korvi::test {

// A file by its full path (a program or data), or a program on the PATH.
::testing::AssertionResult Installed(const std::string& programOrFile, const std::string& package);

// Rscript and the named R packages: Debian's r-cran-<name in lower case>, or
// r-base-core for the packages that come with R itself (stats, utils, ...).
::testing::AssertionResult InstalledR(std::initializer_list<std::string> packages);

}  // namespace korvi::test
