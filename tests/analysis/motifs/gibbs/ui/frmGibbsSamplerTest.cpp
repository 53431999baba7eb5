// The Gibbs sampler's options window: a sampler checked and unchecked again
// returns neither itself nor its cut-off.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include "analysis/motifs/gibbs/ui/GibbsWindow.h"
#include "analysis/motifs/gibbs/ui/frmGibbsSampler.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"

namespace korvi::motifs {
namespace {

using testing::OnGibbsWindow;
using testing::Type;

// Drives the modal options window through a callback and then checks what GetGibbsParam wrote into
// the options it was given. The callback must be registered before that call, because the call
// only returns once the window closes. Run is pressed at the end, so the values are returned.
TEST(frmGibbsSampler, AnUncheckedSamplerReturnsNeitherItNorItsCutoff) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    GibbsOptions options;
    // Index 4 is picked while the sampler is checked, so this 0 must come back unchanged after the
    // second click.
    options.bCutOff0Mean1Lm992Lm953 = 0;
    OnGibbsWindow([](frmGibbsSampler& w) {
        auto* sampler = w.findChild<QCheckBox*>("chkMotifSampler");
        sampler->click();
        w.findChild<QComboBox*>("cboCutoff")->setCurrentIndex(4);
        sampler->click();
        // isVisibleTo asks about the box relative to the window, so the answer does not depend on
        // the window itself being on screen.
        EXPECT_FALSE(w.findChild<QComboBox*>("cboCutoff")->isVisibleTo(&w));
        Type(w, "txtMaxLocal", "0");
        w.findChild<QCheckBox*>("chkAlpha")->click();
    });
    ASSERT_TRUE(frmGibbsSampler::GetGibbsParam(true, options));
    EXPECT_FALSE(options.bMotifSampler);
    EXPECT_EQ(options.bCutOff0Mean1Lm992Lm953, 0);
    EXPECT_EQ(options.lMaxLocalIter, 0);
    EXPECT_TRUE(options.bUseAlpha);
    EXPECT_EQ(options.PseudoCountAlpha, 0.0001);
    EXPECT_EQ(options.sCode, kGibbsAACode);
    EXPECT_EQ(options.lMotifWidth, 7);
    EXPECT_EQ(options.lMaxGlobalIter, 100);
    EXPECT_EQ(options.lMinSeqLen, 7);
    EXPECT_EQ(options.sInitialMotif, "");
}

}  // namespace
}  // namespace korvi::motifs
