// The ring between the MIDI service's thread and the display tick. The
// threaded cases are meant for the thread sanitizer as much as for the
// checks they make.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "remote/midi_event_queue.h"

namespace vyr {
namespace {

// An event whose every field is derived from its number, so that a half
// written one shows.
MidiEvent Numbered(std::uint32_t n) {
    MidiEvent e;
    e.error = n & 1u;
    e.device = n % 8u;
    e.time = n;
    e.status = static_cast<std::uint8_t>(0x80u | (n & 0x7Fu));
    e.type = static_cast<std::uint8_t>(e.status & 0xF0u);
    e.channel = static_cast<std::uint8_t>(e.status & 0x0Fu);
    e.data1 = static_cast<std::uint8_t>(n >> 8);
    e.data2 = static_cast<std::uint8_t>(n >> 16);
    return e;
}

bool Whole(const MidiEvent& e) {
    const MidiEvent expected = Numbered(e.time);
    return e.error == expected.error && e.device == expected.device && e.status == expected.status &&
           e.type == expected.type && e.channel == expected.channel && e.data1 == expected.data1 &&
           e.data2 == expected.data2;
}

TEST(MidiEventQueue, KeepsOrderHoldsTwoHundredAndDropsTheRest) {
    MidiEventQueue queue;
    MidiEvent e;
    EXPECT_FALSE(queue.Take(e));
    for (std::uint32_t n = 0; n < 200; ++n) ASSERT_TRUE(queue.Append(Numbered(n)));
    EXPECT_FALSE(queue.Overflowed());
    EXPECT_FALSE(queue.Append(Numbered(200)));
    EXPECT_TRUE(queue.Overflowed());
    EXPECT_EQ(queue.Count(), 200u);

    // What it held is intact, oldest first, across the end of the ring.
    for (std::uint32_t n = 0; n < 150; ++n) {
        ASSERT_TRUE(queue.Take(e));
        ASSERT_EQ(e.time, n);
    }
    for (std::uint32_t n = 201; n < 351; ++n) ASSERT_TRUE(queue.Append(Numbered(n)));
    // The dropped event 200 never shows.
    for (std::uint32_t n = 150; n < 351; ++n) {
        if (n == 200) continue;
        ASSERT_TRUE(queue.Take(e));
        ASSERT_EQ(e.time, n);
        ASSERT_TRUE(Whole(e));
    }
    EXPECT_FALSE(queue.Take(e));
}

TEST(MidiEventQueue, EmptyingDropsWhatIsQueuedAndTheRingGoesOn) {
    MidiEventQueue queue;
    for (std::uint32_t n = 0; n < 170; ++n) queue.Append(Numbered(n));
    MidiEvent e;
    queue.Take(e);
    queue.Empty();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.Take(e));
    for (std::uint32_t n = 1000; n < 1200; ++n) ASSERT_TRUE(queue.Append(Numbered(n))) << n;
    ASSERT_TRUE(queue.Take(e));
    EXPECT_EQ(e.time, 1000u);
}

constexpr std::uint32_t kMillion = 1000000;

TEST(MidiEventQueueThreads, AMillionEventsArriveOnceWholeAndInOrder) {
    MidiEventQueue queue;
    std::thread producer([&queue] {
        for (std::uint32_t n = 0; n < kMillion; ++n) {
            // A producer that waits for room instead of dropping: every event must arrive.
            while (!queue.Append(Numbered(n))) std::this_thread::yield();
        }
    });
    std::uint32_t next = 0;
    bool allWhole = true;
    MidiEvent e;
    while (next < kMillion) {
        if (!queue.Take(e)) {
            std::this_thread::yield();
            continue;
        }
        if (e.time != next) break;
        allWhole = allWhole && Whole(e);
        ++next;
    }
    producer.join();
    EXPECT_EQ(next, kMillion) << "event " << e.time << " came when " << next << " was due";
    EXPECT_TRUE(allWhole);
    EXPECT_FALSE(queue.Take(e));
}

TEST(MidiEventQueueThreads, AFullRingDropsNewEventsAndFlagsIt) {
    MidiEventQueue queue;
    std::atomic<bool> done{false};
    std::uint32_t dropped = 0;
    std::thread producer([&] {
        for (std::uint32_t n = 0; n < kMillion; ++n) {
            if (!queue.Append(Numbered(n))) ++dropped;
        }
        done.store(true);
    });
    // A slow consumer that also empties the ring now and then, as Play does.
    std::uint32_t received = 0;
    std::int64_t last = -1;
    bool ordered = true;
    bool allWhole = true;
    MidiEvent e;
    for (std::uint32_t round = 0; !done.load() || !queue.IsEmpty(); ++round) {
        if (round % 5000 == 4999) queue.Empty();
        if (!queue.Take(e)) continue;
        ++received;
        ordered = ordered && static_cast<std::int64_t>(e.time) > last;
        allWhole = allWhole && Whole(e);
        last = e.time;
    }
    producer.join();
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(allWhole);
    EXPECT_LE(received + dropped, kMillion);
    EXPECT_EQ(queue.Overflowed(), dropped > 0);

    // Whatever the race did, a fresh fill stops at the capacity and flags it.
    MidiEventQueue full;
    std::thread filler([&full] {
        for (std::uint32_t n = 0; n < 201; ++n) full.Append(Numbered(n));
    });
    filler.join();
    EXPECT_EQ(full.Count(), 200u);
    EXPECT_TRUE(full.Overflowed());
}

}  // namespace
}  // namespace vyr
