#include "remote/midi_control.h"

#include "core/command_numbers.h"

namespace vyr {

namespace {

bool IsRepeatNote(int note) { return note >= MidiControl::kFirstRepeatNote && note <= MidiControl::kLastRepeatNote; }
bool IsTriggerNote(int note) { return note >= MidiControl::kFirstTriggerNote && note <= MidiControl::kLastTriggerNote; }

}  // namespace

int MidiControl::RepeatCommand(int note) {
    switch (note) {
        case 84: return kCmdZoomIn;
        case 86: return kCmdZoomOut;
        case 88: return kCmdRotateFromXPlus;      // positive rotation about X
        case 89: return kCmdRotateFromXPlus + 1;  // negative rotation about X
        case 91: return kCmdRotateFromXPlus + 2;  // positive rotation about Y
        case 93: return kCmdRotateFromXPlus + 3;  // negative rotation about Y
        case 95: return kCmdRotateFromXPlus + 4;  // positive rotation about Z
        case 96: return kCmdRotateFromXPlus + 5;  // negative rotation about Z
        default: return 0;
    }
}

bool MidiControl::OnDisplayTick() {
    bool handled = false;
    if (!midi_.QueueEmpty()) handled = Poll();
    if (midi_.waiting) handled = HoldRepeat();
    return handled;
}

bool MidiControl::Poll() {
    MidiEvent event;
    if (!midi_.TakeEvent(event)) return false;
    const bool isNote = event.type == kMidiNoteOn || event.type == kMidiNoteOff;

    // While a key is held, the other repeat keys are used up, and only the
    // held key's release lets it go; this holds with no panel, too.
    if (isNote && IsRepeatNote(event.data1) && midi_.waiting) {
        if (event.type == kMidiNoteOff && event.data1 == midi_.awaitedNote.data1) midi_.waiting = 0;
        return true;
    }
    if (!target_.LivePanelOpen()) return false;

    switch (event.type) {
        case kMidiNoteOn:
            if (IsTriggerNote(event.data1)) {
                target_.PressButton(event.data1 - (kFirstTriggerNote - 1));
                ++midi_.heldNotes;
            } else if (IsRepeatNote(event.data1)) {
                midi_.awaitedNote = event;
                midi_.awaitedNote.type = kMidiNoteOff;
                midi_.waiting = 1;
            }
            return true;
        case kMidiNoteOff:
            if (IsTriggerNote(event.data1) && midi_.heldNotes > 0) {
                --midi_.heldNotes;
                // Letting go of every trigger key returns to the page's first button.
                if (midi_.heldNotes == 0) target_.PressButton(1);
            }
            return true;
        case kMidiProgramChange:
            if (event.data1 >= 1 && event.data1 <= kPages) target_.SelectPage(event.data1);
            return true;
        default:
            return false;
    }
}

bool MidiControl::HoldRepeat() {
    const int command = RepeatCommand(midi_.awaitedNote.data1);
    if (command == 0) return false;
    target_.RunCommand(command);
    return true;
}

}  // namespace vyr
