/*
 * Checks the retry pauses that RetryBackOff gives, and that StopSignal wakes a waiting thread when
 * another thread requests a stop.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "render/netdac_sender_thread.h"

namespace vyr {
namespace {

using std::chrono::milliseconds;

TEST(RetryBackOff, DoublesUpToFourSecondsAndStartsOverAfterADacThatStreamed) {
    RetryBackOff backOff;
    const struct {
        bool wasStreaming;
        milliseconds pause;
    } steps[] = {
        {false, milliseconds(250)},  {false, milliseconds(500)}, {false, milliseconds(1000)},
        {false, milliseconds(2000)}, {false, milliseconds(4000)}, {false, milliseconds(4000)},
        {true, milliseconds(250)},   {false, milliseconds(500)},  {true, milliseconds(250)},
    };
    // Each call doubles the last pause, from 250 ms up to a cap of 4000 ms. Passing true gives 250
    // ms and restarts the doubling, so the next false gives 500 ms.
    for (const auto& step : steps) EXPECT_EQ(backOff.Next(step.wasStreaming), step.pause);
}

TEST(StopSignalThreads, AStopOnAnotherThreadCutsAWaitShort) {
    StopSignal stop;
    EXPECT_FALSE(stop.Requested());
    const auto start = std::chrono::steady_clock::now();
    std::thread stopper([&] {
        std::this_thread::sleep_for(milliseconds(20));
        stop.Request();
    });
    stop.Wait(std::chrono::seconds(30));
    stopper.join();
    EXPECT_TRUE(stop.Requested());
    // Well under the 30 s wait, so the Request woke the waiting thread.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Once stopped, a wait returns at once.
    stop.Wait(std::chrono::seconds(30));
}

}  // namespace
}  // namespace vyr
