#pragma once

#include <memory>

#include "content/script_stream.h"

namespace vyr {

// The view's current show script: the stream and where the interpreter
// stands. The stream is either the view's own (a script opened from the file
// menu or the command line) or borrowed from a live control button, which
// keeps it; a borrowed stream is only let go, never destroyed, here.
struct ScriptState {
    bool StreamPresent() const { return stream != nullptr; }

    // Takes a stream of the view's own (or none), letting go of the one held.
    void Replace(std::unique_ptr<ScriptStream> newStream) {
        owned = std::move(newStream);
        stream = owned.get();
    }
    // Borrows a live button's stream, letting go of the one held.
    void Borrow(ScriptStream& buttonStream) {
        owned.reset();
        stream = &buttonStream;
    }
    bool Borrowed() const { return stream != nullptr && owned == nullptr; }
    void Close() {
        owned.reset();
        stream = nullptr;
    }

    ScriptStream* stream = nullptr;
    std::unique_ptr<ScriptStream> owned;
    bool headerPending = false;  // the script's header word is still to be read
    bool playing = false;
};

}  // namespace vyr
