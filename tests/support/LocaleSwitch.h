#pragma once
// Runs part of a test under another user's locale, as the program would run
// under it: every category of the C library from that locale, numbers in
// the C locale (korvi::UseProgramLocale), or numbers too where a test wants
// to see that they ignore it. The locale found is put back on destruction.
//
//     test::LocaleSwitch turkish("tr_TR.UTF-8");
//     ASSERT_TRUE(turkish.Taken());   // fails naming the package to install

#include <gtest/gtest.h>

#include <string>

namespace korvi::test {

// The two locales the tests meet besides C.UTF-8: one whose "i" and "I" are
// no case pair, and one whose decimal sign is a comma.
inline constexpr const char* kTurkishLocale = "tr_TR.UTF-8";
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

class LocaleSwitch {
public:
    enum class Numbers { InC, FromLocale };
    explicit LocaleSwitch(const std::string& name, Numbers numbers = Numbers::InC);
    ~LocaleSwitch();
    LocaleSwitch(const LocaleSwitch&) = delete;
    LocaleSwitch& operator=(const LocaleSwitch&) = delete;

    // Success when the locale could be taken; else a failure naming the
    // Debian package that installs it.
    ::testing::AssertionResult Taken() const;

private:
    std::string name_;
    std::string previous_;
    bool taken_ = false;
};

}  // namespace korvi::test
