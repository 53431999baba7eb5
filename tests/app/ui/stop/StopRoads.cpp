#include "app/ui/stop/StopRoads.h"

#include <QProgressBar>
#include <QTest>
#include <QTextEdit>

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "foundation/Random.h"
#include "support/QtApp.h"

namespace korvi::app::stop_roads {

sequence::SeqBuffer BufferOf(const std::vector<std::string>& seqs) {
    sequence::SeqBuffer b;
    for (std::size_t i = 0; i < seqs.size(); ++i) b.sSeqName.push_back("t" + std::to_string(i + 1));
    b.sSeq = seqs;
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = static_cast<std::int32_t>(seqs.front().size());
    b.bAligned = true;
    b.sSeqType = "NonProtein";
    return b;
}

// Unrooted trees of random shapes over the sequences' names t1..tN, joined
// two subtrees at a time from a fixed linear congruential sequence; none
// over fewer than three names.
std::string RandomTrees(int taxa, int count) {
    if (taxa < 3) return {};
    std::uint32_t state = 20261215u;
    const auto next = [&state](std::size_t below) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::size_t>(state >> 8) % below;
    };
    std::string trees;
    // An unrooted tree has three leaves at least: fewer sequences have none.
    for (int t = 0; t < count && taxa >= 3; ++t) {
        std::vector<std::string> parts;
        for (int k = 1; k <= taxa; ++k) parts.push_back("t" + std::to_string(k));
        while (parts.size() > 3) {
            const std::size_t a = next(parts.size());
            std::string joined = "(" + parts[a] + ",";
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(a));
            const std::size_t b = next(parts.size());
            parts[b] = joined + parts[b] + ")";
        }
        // The names left (three, or both of two sequences) meet at the root.
        std::string joined = parts.front();
        for (std::size_t k = 1; k < parts.size(); ++k) joined += "," + parts[k];
        trees += "(" + joined + ");\n";
    }
    return trees;
}
StopHost*& RunningHost() {
    static StopHost* host = nullptr;
    return host;
}

void Go(QWidget& window, const char* button) {
    RunningHost()->runStarts();
    test::Click(window, button);
}

const std::string kEarlier = "Report of an earlier run, kept in the display: KEEP-ME-7Q.";

void StopRoads::SetUp() {
    test::EnsureQApplication();
    RunningHost() = &ui;
    ui.treeFile = temp_ / "trees.nwk";
    mlState_ = phylo::frmDNAMLOpt::State();
    randomKept_ = Random::global().engine();
    main = std::make_unique<frmStart>();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    ui.bar.setProgressBar(main->findChild<QProgressBar*>("ProgressBar1"));
}

void StopRoads::TearDown() {
    RunningHost() = nullptr;
    main.reset();
    phylo::frmDNAMLOpt::State() = mlState_;
    Random::global().engine() = randomKept_;
    test::ClearBufferUndo();
    sequence::tSeq() = sequence::SeqBuffer{};
}

void StopRoads::Run(const StopRoad& road, const sequence::SeqBuffer& data, int pressAfter) {
    main->RichTextBox1()->setPlainText(QString::fromStdString(kEarlier));
    sequence::tSeq() = data;
    ui.trees.clear();
    ui.messages.clear();
    ui.fileDialogs.clear();
    ui.charts.clear();
    test::WriteWholeFile(ui.treeFile, RandomTrees(data.lNumSeq, 100));
    ui.polls = 0;
    ui.longestStretch = 0;
    ui.sincePress.reset();
    ui.pressAfter = pressAfter;
    Random::global().seed(20261215);
    road.run(*main);
    ui.runEnded();
    EXPECT_TRUE(ui.choices.empty()) << "a question the road answers was never asked";
    ui.choices.clear();
    // The next run starts once this one is over: its Stop has gone.
    ASSERT_TRUE(QTest::qWaitFor([] { return !test::StopButton() || !test::StopButton()->isVisible(); }));
}

std::string StopRoads::Display() const { return main->RichTextBox1()->toPlainText().toStdString(); }

void PrintTo(const StopRoad& road, std::ostream* out) { *out << road.name; }

std::string RoadName(const ::testing::TestParamInfo<StopRoad>& road) { return road.param.name; }

}  // namespace korvi::app::stop_roads
