#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vyr {

// MIDI status types (the status byte with the channel masked off).
inline constexpr std::uint8_t kMidiNoteOff = 0x80;
inline constexpr std::uint8_t kMidiNoteOn = 0x90;
inline constexpr std::uint8_t kMidiProgramChange = 0xC0;

// One message a MIDI input delivered.
struct MidiEvent {
    std::uint32_t error = 0;   // 1: the device reported the message as invalid
    std::uint32_t device = 0;  // input device number, 0..7
    std::uint32_t time = 0;    // milliseconds since input started
    std::uint8_t type = 0;     // status & 0xF0; a note-on with velocity 0 is a note-off
    std::uint8_t status = 0;   // as received
    std::uint8_t channel = 0;  // status & 0x0F
    std::uint8_t data1 = 0;    // note or program number
    std::uint8_t data2 = 0;    // velocity
};

// The ring between the MIDI service's thread, which appends, and the display
// tick, which takes: one producer, one consumer, no locks. Each position is
// touched by one side only; the count is the one thing both change, always
// atomically, and a slot is written completely before the count publishes it
// and copied out before the count gives it back.
class MidiEventQueue {
public:
    static constexpr std::size_t kCapacity = 200;

    // Producer. A full ring keeps what it holds: the event is dropped and the
    // overflow flag set.
    bool Append(const MidiEvent& event) {
        // The consumer only ever frees slots, so room seen once is room still.
        if (room_ == 0) {
            room_ = kCapacity - count_.load(std::memory_order_acquire);
            if (room_ == 0) {
                overflow_.store(true, std::memory_order_relaxed);
                return false;
            }
        }
        --room_;
        slots_[writePosition_] = event;
        writePosition_ = writePosition_ + 1 == kCapacity ? 0 : writePosition_ + 1;
        count_.fetch_add(1, std::memory_order_acq_rel);
        return true;
    }

    // Consumer: the oldest event, removed; false when there is none.
    bool Take(MidiEvent& event) {
        // Likewise the producer only ever adds: events seen once are there still.
        if (available_ == 0) {
            available_ = count_.load(std::memory_order_acquire);
            if (available_ == 0) return false;
        }
        --available_;
        event = slots_[readPosition_];
        readPosition_ = readPosition_ + 1 == kCapacity ? 0 : readPosition_ + 1;
        count_.fetch_sub(1, std::memory_order_acq_rel);
        return true;
    }

    // Consumer: drops everything queued so far. The producer may be appending
    // at this very moment, so the write position stays where the producer
    // has it; the read position catches up with it instead.
    void Empty() {
        const std::uint32_t queued = count_.load(std::memory_order_acquire);
        readPosition_ = (readPosition_ + queued) % kCapacity;
        available_ = 0;
        count_.fetch_sub(queued, std::memory_order_acq_rel);
    }

    std::size_t Count() const { return count_.load(std::memory_order_acquire); }
    bool IsEmpty() const { return Count() == 0; }
    bool Overflowed() const { return overflow_.load(std::memory_order_relaxed); }

private:
    // Each side's own state on a cache line of its own, apart from the
    // shared count, so that the two threads do not slow each other down.
    static constexpr std::size_t kLine = 64;
    std::array<MidiEvent, kCapacity> slots_{};
    alignas(kLine) std::size_t writePosition_ = 0;  // producer's
    std::size_t room_ = 0;                           // producer's: free slots known
    std::atomic<bool> overflow_{false};
    alignas(kLine) std::size_t readPosition_ = 0;   // consumer's
    std::size_t available_ = 0;                      // consumer's: events known
    alignas(kLine) std::atomic<std::uint32_t> count_{0};
};

}  // namespace vyr
