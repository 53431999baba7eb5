#pragma once
// A main window for the buffer roads that records what it was told and
// answers the sequence-type and subset windows from queues.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/BufferWindow.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"

namespace korvi::test {

// A scripted user who reads every notice: message boxes with the OK button
// alone are recorded and closed without an answer from the queue; every
// question still takes its answer from it.
class NoticeHost : public ScriptedHost {
public:
    MsgResult messageBox(const MessageBoxRequest& request) override {
        if (request.buttons != MsgButtons::OK) return ScriptedHost::messageBox(request);
        messages.push_back(request);
        return MsgResult::OK;
    }
};

struct SeqTypeAnswer {
    std::int16_t SeqtypeID = 0;
    std::int16_t GenCodID = 0;
    bool go = true;  // false: the close box
};

class RecordingBufferWindow : public seqio::BufferWindow {
public:
    ~RecordingBufferWindow() override {
        EXPECT_TRUE(typeAnswers.empty()) << "a sequence-type answer was not asked for";
        EXPECT_TRUE(subsetAnswers.empty()) << "a subset answer was not asked for";
    }

    std::string display = "the user's report";
    std::map<int, std::string> panels;
    int dataMenusEnabled = 0;
    std::map<std::string, bool> menus;
    std::map<std::string, std::string> captions{{"SeqChType", "Change Seq. Type"}};
    struct Recent {
        std::string path;
        std::uint8_t format;
        std::string seqType;
    };
    std::vector<Recent> recent;
    int typeQuestions = 0;
    std::deque<SeqTypeAnswer> typeAnswers;
    // Each answer rewrites the buffer as the chooser would, or declines.
    std::deque<std::function<bool(sequence::SeqBuffer&)>> subsetAnswers;

    void answerType(std::int16_t type, std::int16_t code = 0) { typeAnswers.push_back({type, code, true}); }
    void closeType() { typeAnswers.push_back({0, 0, false}); }

    void setDisplayText(const std::string& text) override { display = text; }
    void setStatusPanel(int panel, const std::string& text) override { panels[panel] = text; }
    void enableDataMenus() override { ++dataMenusEnabled; }
    void setMenuEnabled(const std::string& name, bool enabled) override { menus[name] = enabled; }
    std::string menuCaption(const std::string& name) const override {
        auto it = captions.find(name);
        return it == captions.end() ? std::string() : it->second;
    }
    void setMenuCaption(const std::string& name, const std::string& caption) override { captions[name] = caption; }
    void addRecentFile(const std::string& path, std::uint8_t format, const std::string& seqType) override {
        recent.push_back({path, format, seqType});
    }
    ProgressSink& progress() override { return host().progress(); }
    bool getSeqTypeParam(std::int16_t& SeqtypeID, std::int16_t& GenCodID, bool) override {
        ++typeQuestions;
        if (typeAnswers.empty()) {
            ADD_FAILURE() << "unexpected sequence-type question";
            return false;
        }
        const SeqTypeAnswer a = typeAnswers.front();
        typeAnswers.pop_front();
        if (!a.go) return false;
        SeqtypeID = a.SeqtypeID;
        if (a.SeqtypeID == 2) GenCodID = a.GenCodID;
        return true;
    }
    // What the PHYLTEST grouping window hands back.
    std::string phyltestText;
    std::string OutPHYL() override { return phyltestText; }
    bool handleSubSet(bool) override {
        if (subsetAnswers.empty()) {
            ADD_FAILURE() << "unexpected subset chooser";
            return false;
        }
        auto answer = std::move(subsetAnswers.front());
        subsetAnswers.pop_front();
        return answer(sequence::tSeq());
    }
};

// A buffer of the given names and sequences, as a load leaves it.
inline sequence::SeqBuffer MakeBuffer(std::vector<std::string> names, std::vector<std::string> seqs,
                                      std::string type = "NonProtein") {
    sequence::SeqBuffer b;
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs[0].size());
    b.bAligned = true;
    for (const auto& s : seqs) b.bAligned = b.bAligned && s.size() == seqs[0].size();
    b.sSeq = std::move(seqs);
    b.sSeqName = std::move(names);
    b.sSeqType = std::move(type);
    return b;
}

// Starts each test with an empty buffer, no undo level and settings of its own.
class BufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = old;
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        CloseIni();
        Reset();
    }
    void TearDown() override {
        Reset();
        CloseIni();
        savedConfig_ ? setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    }
    static void Reset() {
        using namespace sequence;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        tSeq().bIsRNA = false;
        seqio::sSeqFile().clear();
    }

    TempFolder folder;

private:
    std::optional<std::string> savedConfig_;
};

}  // namespace korvi::test
