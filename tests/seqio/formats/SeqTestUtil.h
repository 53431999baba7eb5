#pragma once
// Shared by the format tests: tables of texts with the names and sequences a
// reader must find, and the failure a bad text must give.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "foundation/CatchError.h"
#include "seqio/formats/SeqText.h"

namespace korvi::test {

using Names = std::vector<std::string>;
using TextReader = seqio::SeqRecords (*)(std::string_view, const std::string&);

struct ReadCase {
    const char* what;
    std::string text;
    Names names;
    Names sequences;
};

inline void ExpectRead(TextReader reader, const ReadCase& c) {
    SCOPED_TRACE(c.what);
    const auto failed = CatchRunError([&] {
        const seqio::SeqRecords r = reader(c.text, "t");
        EXPECT_EQ(r.sSeqName, c.names);
        EXPECT_EQ(r.sSeq, c.sequences);
        EXPECT_EQ(r.lNumSeq, static_cast<int>(c.names.size()));
    });
    if (failed) ADD_FAILURE() << failed->description;
}

// The description of the failure of reading the text as "t.x"; "no failure" when it reads.
inline std::string FailureOf(TextReader reader, const std::string& text) {
    const auto failed = CatchRunError([&] { reader(text, "t.x"); });
    return failed ? failed->description : "no failure";
}

struct FailCase {
    const char* what;
    std::string text;
    std::string start;  // how the description begins
};

inline void ExpectFailure(TextReader reader, const FailCase& c) {
    const std::string message = FailureOf(reader, c.text);
    EXPECT_EQ(message.rfind(c.start, 0), 0u) << c.what << ": " << message;
}

}  // namespace korvi::test
