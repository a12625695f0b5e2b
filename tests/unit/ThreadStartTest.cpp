/*
 * Checks that StartThread runs its body on a thread other than the caller's and reports success as
 * an empty string. It also checks that a starter installed with SetThreadStarter handles each
 * start and its error text comes back unchanged, until the starter it handed back is installed
 * again.
 */
#include "platform/ThreadStart.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace zz;

TEST(StartThread, RunsTheBodyOnAnotherThread) {
    std::promise<std::thread::id> Ran;
    EXPECT_EQ(StartThread([&] { Ran.set_value(std::this_thread::get_id()); }), "");
    EXPECT_NE(Ran.get_future().get(), std::this_thread::get_id());
}

TEST(StartThread, UsesTheInstalledStarterUntilItIsPutBack) {
    int Calls = 0;
    TThreadStarter Previous = SetThreadStarter([&](TThreadBody) {
        ++Calls;
        return std::string("Resource temporarily unavailable");
    });
    bool Ran = false;
    EXPECT_EQ(StartThread([&] { Ran = true; }), "Resource temporarily unavailable");
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(Ran);

    SetThreadStarter(std::move(Previous));
    std::promise<void> Done;
    EXPECT_EQ(StartThread([&] { Done.set_value(); }), "");
    Done.get_future().get();
    EXPECT_EQ(Calls, 1);
}
