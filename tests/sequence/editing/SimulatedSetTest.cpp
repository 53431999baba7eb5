// A simulated set stored into the buffer: the kind of simulation each type
// asks for, and the types the stored set takes.

#include <gtest/gtest.h>

#include <string>

#include "sequence/editing/EditingTestSupport.h"
#include "sequence/editing/SimulatedSet.h"

namespace korvi::sequence {
namespace {

using testing::Buffer;

TEST(SimulatedSet, KindsAndTypes) {
    EXPECT_EQ(SimulationKindOf(Buffer({"A"}, "AA")), 2);
    EXPECT_EQ(SimulationKindOf(Buffer({"A"}, "NonProtein")), 1);
    EXPECT_EQ(SimulationKindOf(Buffer({"A"}, "VertMtDNA")), 3);
    EXPECT_EQ(SimulationKindOf(SeqBuffer{}), 3);

    GenCodeTable code;
    std::string shortName;
    GetGenCode(2, code, shortName);
    EXPECT_EQ(ShortNameOfCode(code), "VertMtDNA");
    SeqBuffer b = Buffer({"ACG"}, "AA");
    StoreSimulatedSet(b, 3, {"AUGAAA", "AUGAAG"}, {"S1", "S2"}, 2, 6, code);
    EXPECT_EQ(b.sSeqType, "VertMtDNA");
    EXPECT_EQ(b.iReadingFrame, 1);
    EXPECT_TRUE(b.bIsRNA);
    EXPECT_TRUE(b.bAligned);
    EXPECT_EQ(b.lSeqLen, 6);
    StoreSimulatedSet(b, 2, {"MKT"}, {"S1"}, 1, 3, code);
    EXPECT_EQ(b.sSeqType, "AA");
    EXPECT_FALSE(b.bIsRNA);
    EXPECT_EQ(b.iReadingFrame, 1);  // kept
    StoreSimulatedSet(b, 1, {"ACGU"}, {"S1"}, 1, 4, code);
    EXPECT_EQ(b.sSeqType, "NonProtein");
    EXPECT_TRUE(b.bIsRNA);
}

}  // namespace
}  // namespace korvi::sequence
