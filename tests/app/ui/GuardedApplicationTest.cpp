// What a window's event handler throws ends in the error box.

#include "app/GuardedApplication.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/Host.h"
#include "support/ScriptedHost.h"

using namespace korvi;
using namespace korvi::app;

namespace {

// What an event handler throws ends in the error box (subscript out of
// range here), and Retry delivers the event again.
TEST(GuardedApplication, WhatAHandlerThrowsEndsInTheErrorBox) {
    test::ScriptedHost host;
    test::UseHost use(host);
    int deliveries = 0;
    host.answerMessage(MsgResult::Retry);
    const bool handled = DeliverGuarded([&] {
        if (++deliveries == 1) throw std::out_of_range("vector::_M_range_check");
        return true;
    });
    EXPECT_TRUE(handled);
    EXPECT_EQ(deliveries, 2);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("Subscript out of range"), std::string::npos) << host.messages[0].text;

    host.answerMessage(MsgResult::Abort);
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw std::runtime_error("lost"); }));
    EXPECT_EQ(host.messages.size(), 2u);
}

}  // namespace
