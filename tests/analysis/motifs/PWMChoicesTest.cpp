// The checks of the PWM options: alpha, the resample count and the user's
// background text, each message or refusal and what reaches the analysis.
#include <gtest/gtest.h>

#include "analysis/motifs/pwm/PWMChoices.h"
#include "foundation/HostRequests.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::motifs {
namespace {

class PWMChoicesTest : public ::testing::Test {
protected:
    void SetUp() override { setHost(&ui_); }
    void TearDown() override { setHost(nullptr); }
    std::optional<PWMOptions> Gather(const PWMChoices& c) { return GatherPWMOptions(c, focus_); }
    std::string LastMessage() const { return ui_.messages.empty() ? "" : ui_.messages.back().text; }
    test::ScriptedHost ui_;
    PWMFocus focus_ = PWMFocus::None;
};

TEST_F(PWMChoicesTest, AlphaChecks) {
    PWMChoices c;
    c.chkAlpha = true;
    for (const char* typed : {"abc", "1e-4x", "0,0001", "-0.1"}) {
        c.txtAlpha = typed;
        EXPECT_REFUSAL(Gather(c));
        EXPECT_NE(test::Raised([&] { Gather(c); }).description.find("\"Specify alpha\" holds \"" + std::string(typed)),
                  std::string::npos);
    }

    c.txtAlpha = "0";
    ui_.answerMessage(MsgResult::Yes);
    auto o = Gather(c);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->dblAlpha, 0);
    EXPECT_TRUE(o->bSpecifyAlpha);

    const std::size_t before = ui_.messages.size();
    c.txtAlpha = "0.01";
    EXPECT_TRUE(Gather(c));
    EXPECT_EQ(ui_.messages.size(), before);  // 0.01 asks nothing
    c.txtAlpha = "0.02";
    ui_.answerMessage(MsgResult::No);
    EXPECT_FALSE(Gather(c));
    EXPECT_EQ(focus_, PWMFocus::Alpha);

    c.chkAlpha = false;  // the box is not read
    c.txtAlpha = "junk";
    o = Gather(c);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->dblAlpha, 0);
}

TEST_F(PWMChoicesTest, ResampleCount) {
    PWMChoices c;
    c.chkEvalSig = true;
    for (const char* typed : {"1", "many", "2.5", "5000x"}) {
        c.txtNumResample = typed;
        EXPECT_REFUSAL(Gather(c)) << typed;
    }
    c.txtNumResample = "2";
    auto o = Gather(c);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->lNumResample, 2);
    c.chkEvalSig = false;
    o = Gather(c);
    EXPECT_EQ(o->lNumResample, 0);
}

TEST_F(PWMChoicesTest, BackgroundTexts) {
    struct Case {
        const char* text;
        const char* message;  // "" when accepted
    };
    const Case cases[] = {
        {"0.25\n0.25\n0.25\n0.25", ""},
        {"0.25   0.25 0.25  0.25", ""},
        {"0.25\t0.25\t0.25\t0.25", ""},
        {"0.1\r\n0.2\r\n0.3\r\n0.4\r\n0.9", ""},  // the fifth line is ignored
        {"0.3 0.3 0.4", "You should specify 4 frequencies, but there are 3 frequencies specified."},
        {"0.3\n0.3\n0.4", "You should specify 4 frequencies, but there are 3 frequencies specified."},
        {"0.25 0.25\n0.25 0.25", "You should specify 4 frequencies, but there are 3 frequencies specified."},
        {"0.5\n0.5\n0\n0", "The 3th entry in background frequencies is 0, which is not valid."},
        {"0.5\nx\n0\n0", "The 2th entry in background frequencies is x, which is not a numeric value."},
        {"0.3\n0.3\n0.3\n0.3", "The frequencies should sum to 1, but your specified frequencies sum to 1.20000"},
        {"0.5\n0.5\n-0.25\n0.25",
         "The 3th entry in background frequencies is -0.25, which is not a frequency between 0 and 1."},
    };
    for (const auto& k : cases) {
        PWMChoices c;
        c.background = 3;
        c.txtBackgroundP = k.text;
        if (*k.message) ui_.answerMessage(MsgResult::OK);
        const auto o = Gather(c);
        EXPECT_EQ(o.has_value(), std::string(k.message).empty()) << k.text;
        if (o) {
            EXPECT_EQ(o->lBgCode, 3);
            EXPECT_EQ(o->dblBg.size(), 4u);
        } else {
            EXPECT_EQ(LastMessage(), k.message);
            EXPECT_EQ(focus_, PWMFocus::BackgroundP);
        }
    }
    EXPECT_EQ(ui_.messages[0].title, "Warning");
}

TEST_F(PWMChoicesTest, SwitchesAndAlphabets) {
    PWMChoices c;
    c.chkDoublet = true;
    c.chkScoreAnother = true;
    c.background = 2;
    auto o = Gather(c);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->bDoublet);
    EXPECT_FALSE(o->bScoreAnother);
    EXPECT_EQ(o->dblBg, std::vector<double>(4, 0.25));
    c.bIsAA = true;
    o = Gather(c);
    EXPECT_EQ(o->sAlphabet, "ARNDCQEGHILKMFPSTWYV");
    EXPECT_FALSE(o->bDoublet);  // doublets are nucleotide pairs only
    EXPECT_TRUE(o->bScoreAnother);
    EXPECT_EQ(o->dblBg.size(), 20u);
}

}  // namespace
}  // namespace korvi::motifs
