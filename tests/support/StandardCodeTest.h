#pragma once
// A test that runs under the Standard genetic code and puts the program's
// current code back afterwards.

#include <gtest/gtest.h>

#include <string>

#include "sequence/GenCode.h"

namespace korvi::test {

class StandardCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = sequence::tGenCode();
        std::string name;
        sequence::GetGenCode(1, sequence::tGenCode(), name);
    }
    void TearDown() override { sequence::tGenCode() = saved_; }

private:
    sequence::GenCodeTable saved_;
};

}  // namespace korvi::test
