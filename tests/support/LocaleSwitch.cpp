/*
 * Switches the locale of the whole process for the life of an object, and remembers whether the
 * switch succeeded for Taken to report.
 */
#include "support/LocaleSwitch.h"

#include <clocale>

namespace korvi::test {

LocaleSwitch::LocaleSwitch(const std::string& name, Numbers numbers) : name_(name) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because the next setlocale call may overwrite the returned string.
    previous_ = previous ? previous : "C";
    taken_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
    // Numbers keep the decimal point of C while the other categories follow the named locale.
    if (taken_ && numbers == Numbers::InC) std::setlocale(LC_NUMERIC, "C");
}

LocaleSwitch::~LocaleSwitch() { std::setlocale(LC_ALL, previous_.c_str()); }

::testing::AssertionResult LocaleSwitch::Taken() const {
    if (taken_) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the locale " << name_
                                         << " is not installed: the Debian package locales-all brings it "
                                            "(tools/setup/install.sh installs it)";
}

}  // namespace korvi::test
