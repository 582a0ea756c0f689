#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/host.h"

namespace vyr {

// What the view holds of a recording: the open file, the counters and where
// the headers' fields lie in the file.
struct RecorderState {
    std::FILE* file = nullptr;            // open while recording
    std::string fileName;                 // as chosen, for messages
    std::string filePath;                 // absolute, for checking that the file is still there
    std::uint16_t frameCounter = 0;       // frames written
    std::uint16_t pointCounter = 0;       // points of the frame being recorded
    std::uint16_t framesToWrite = 0;      // the frame limit, fixed when the recording starts
    std::int64_t pointCountPosition = 0;  // file position of the current frame's point-count field
    std::vector<std::int64_t> totalFramesPositions;  // per frame written, where its total-frames field is
    std::int16_t lastX = 0;               // the last point written, for the jump test; kept across frames
    std::int16_t lastY = 0;

    std::int64_t fileSize = 0;            // bytes written so far
    // The frame being recorded, written whole at its end: room for the
    // largest frame a header can announce, of which `frameLength` bytes are used.
    std::vector<unsigned char> frameBytes;
    std::size_t frameLength = 0;
    bool frameOpen = false;               // a frame was begun on this tick
    bool pointLimitLogged = false;
};

// Records what the player displays into a new ILDA file: one 3D frame per
// display tick, the points handed to it by the segment renderer, the end
// section when the recording finishes. Frames go to the file whole at the end
// of their tick, so a write error is seen at once and nothing is left half
// written behind a good header.
class IldaRecorder {
public:
    // `host` asks for the file and shows the recording's progress and
    // failures. `onFrameLimit` runs when the last frame of the limit has been
    // written; the view closes the track list, which finishes the recording.
    IldaRecorder(RecorderState& state, const Settings& settings, Host& host, std::function<void()> onFrameLimit = {})
        : state_(state), settings_(settings), host_(host), onFrameLimit_(std::move(onFrameLimit)) {}

    static constexpr std::uint16_t kMaxFrames = 1000;           // the size of the position table
    static constexpr std::uint16_t kMaxFramePoints = 65535;     // what a header's count can say
    static constexpr std::size_t kHeaderBytes = 32;
    static constexpr std::size_t kPointBytes = 8;

    // The record command: asks for a file and starts recording on the next
    // display tick. A recording already running is finished first.
    void OnDisplayRecord();
    // Starts recording into `fileName` (the dialog's answer). False when the
    // file cannot be created; logged and shown.
    bool StartRecording(const std::string& fileName);

    bool Recording() const { return state_.file != nullptr; }
    bool FrameOpen() const { return state_.frameOpen; }

    // First step of a display tick: writes the frame header.
    void BeginFrame();
    // True when writing a point at (x, y) now would jump more than the ILDA
    // range allows: such a point must be recorded dark.
    bool JumpTooFar(std::int16_t x, std::int16_t y) const {
        return state_.pointCounter > 0 &&
               (std::abs(static_cast<int>(x) - state_.lastX) > 32767 ||
                std::abs(static_cast<int>(y) - state_.lastY) > 32767);
    }
    // Appends one point to the frame being recorded.
    void WritePoint(std::int16_t x, std::int16_t y, std::int16_t z, std::uint16_t status) {
        if (!state_.frameOpen) return;
        if (state_.pointCounter >= kMaxFramePoints) {
            FramePointLimitReached();
            return;
        }
        unsigned char* out = state_.frameBytes.data() + state_.frameLength;
        out[0] = HighByte(x);
        out[1] = LowByte(x);
        out[2] = HighByte(y);
        out[3] = LowByte(y);
        out[4] = HighByte(z);
        out[5] = LowByte(z);
        out[6] = HighByte(status);
        out[7] = LowByte(status);
        state_.frameLength += kPointBytes;
        state_.lastX = x;
        state_.lastY = y;
        ++state_.pointCounter;
    }
    // Last step of a display tick: the frame's point count, the frame to the
    // file, and at the frame limit `onFrameLimit` (Close Track List).
    void EndFrame();
    // Ends the recording: the total-frames fields of an early end, the end
    // section, the file closed.
    void Finish();

    // The status text of a running recording.
    std::string ProgressText() const;
    // The file's name without its folder.
    std::string ShownName() const;

private:
    template <typename T>
    static unsigned char HighByte(T v) {
        return static_cast<unsigned char>((static_cast<std::uint16_t>(v) >> 8) & 0xFF);
    }
    template <typename T>
    static unsigned char LowByte(T v) {
        return static_cast<unsigned char>(static_cast<std::uint16_t>(v) & 0xFF);
    }
    // Writes a section header into `out` (32 bytes).
    static void PutHeader(unsigned char* out, const char (&name)[9], std::uint16_t points, std::uint16_t number,
                          std::uint16_t total);
    void FramePointLimitReached();
    // Writes bytes at the end of the file; false after a failure, which has
    // then stopped the recording.
    bool Append(const unsigned char* bytes, std::size_t size);
    bool PatchWord(std::int64_t position, std::uint16_t value);
    // The first write failure: one log line, the operator told, the file
    // closed, recording over. Playback goes on.
    void Fail(const std::string& reason);
    void Reset();

    RecorderState& state_;
    const Settings& settings_;
    Host& host_;
    std::function<void()> onFrameLimit_;
};

}  // namespace vyr
