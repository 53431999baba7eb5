// The boxes that line text up in columns get a font that draws at one pitch
// on any machine. The machine is made here: a child process whose font
// matching knows only the DejaVu fonts, gives "Courier New" a proportional
// face and "Courier" a fixed-width one that it does not call monospaced (as
// fontconfig does with Noto Sans Mono).

#include <gtest/gtest.h>

#include <QFontInfo>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/ui/FixedPitchFont.h"
#include "support/Installed.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu";

std::string FontMatching(const test::TempFolder& folder) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
           "  <dir>" + kDejaVu + "</dir>\n"
           "  <cachedir>" + folder.path() + "/cache</cachedir>\n"
           "  <match target=\"scan\">\n"
           "    <test name=\"family\"><string>DejaVu Sans Mono</string></test>\n"
           "    <edit name=\"spacing\" mode=\"assign\"><int>0</int></edit>\n"
           "  </match>\n"
           "  <alias binding=\"strong\"><family>Courier New</family><prefer><family>DejaVu Sans</family></prefer></alias>\n"
           "  <alias binding=\"strong\"><family>Courier</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>\n"
           "  <alias binding=\"strong\"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer>"
           "</alias>\n"
           "</fontconfig>\n";
}

// Runs the checks under the made machine's font matching, in a fresh run of
// this program: the font matching is read once, when the application starts.
[[noreturn]] void CheckOnTheMadeMachine(const test::TempFolder& folder) {
    setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
    test::EnsureQApplication();

    EXPECT_FALSE(DrawsAtFixedPitch(QFont("DejaVu Sans")));
    EXPECT_TRUE(DrawsAtFixedPitch(QFont("DejaVu Sans Mono")));

    const QFont proportional = FixedPitchFont("Courier New", 8.25);
    EXPECT_TRUE(DrawsAtFixedPitch(proportional)) << "kept " << QFontInfo(proportional).family().toStdString();
    EXPECT_EQ(proportional.pointSizeF(), 8.25);

    const QFont unflagged = FixedPitchFont("Courier", 9);
    EXPECT_FALSE(QFontInfo(unflagged).fixedPitch()) << "the made machine no longer shows the case";
    EXPECT_EQ(unflagged.family(), "Courier") << "a face that draws at one pitch was passed over";
    EXPECT_TRUE(DrawsAtFixedPitch(unflagged));
    EXPECT_EQ(unflagged.pointSizeF(), 9.0);
    const bool failed = ::testing::Test::HasFailure();
    // This run ends without its destructors: its own copy of the folder goes here.
    std::filesystem::remove_all(folder.path());
    std::_Exit(failed ? 1 : 0);
}

TEST(FixedPitchFont, DrawsAtOnePitchWhateverTheMachineMatchesTheFamilyWith) {
    ASSERT_TRUE(test::Installed(kDejaVu + "/DejaVuSans.ttf", "fonts-dejavu-core"));
    const test::TempFolder folder;
    test::WriteWholeFile(folder / "fonts.conf", FontMatching(folder));
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckOnTheMadeMachine(folder), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace korvi
