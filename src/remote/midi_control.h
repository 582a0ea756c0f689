#pragma once

#include "remote/midi.h"

namespace vyr {

// What MIDI plays: the live control panel's buttons and pages, and the view's
// zoom and rotation commands.
class MidiTarget {
public:
    virtual ~MidiTarget() = default;
    virtual bool LivePanelOpen() const = 0;
    // Button n (1..48) of the panel's current page; page n (1..12).
    virtual void PressButton(int n) = 0;
    virtual void SelectPage(int n) = 0;
    // A view command, as if chosen from the menu or pressed as a key.
    virtual void RunCommand(int command) = 0;
};

// The MIDI part of a display tick: one event taken from the input and acted
// on, then, while a zoom or rotation key is held, its command once more.
class MidiControl {
public:
    // Notes that press the live buttons 1..48, and the hold-to-repeat keys.
    static constexpr int kFirstTriggerNote = 36;
    static constexpr int kLastTriggerNote = 83;
    static constexpr int kFirstRepeatNote = 84;
    static constexpr int kLastRepeatNote = 96;
    static constexpr int kPages = 12;

    MidiControl(Midi& midi, MidiTarget& target) : midi_(midi), target_(target) {}

    // The tick's MIDI step: the poll when something is queued, then the
    // hold-repeat while a key is held (its result then counts). True when
    // MIDI acted.
    bool OnDisplayTick();

    // Takes one event and acts on it; true when it was used.
    bool Poll();
    // Runs the held key's command; true when it has one.
    bool HoldRepeat();

    // The command a hold-to-repeat note runs, 0 for none.
    static int RepeatCommand(int note);

private:
    Midi& midi_;
    MidiTarget& target_;
};

}  // namespace vyr
