#include "content/ilda_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/log.h"

namespace vyr {

namespace {

constexpr char kFrameName[9] = "Test Frm";
constexpr char kEndName[9] = {'E', 'n', 'd', '\0', '0', '0', '0', '\0', '\0'};
constexpr char kCompanyName[] = "Vantrel ";

std::string SystemReason(int error) {
    return error != 0 ? std::generic_category().message(error) : std::string("unknown error");
}

}  // namespace

void IldaRecorder::OnDisplayRecord() {
    if (settings_.RECORD_FRAMES_TO_WRITE == 0) {
        // Nothing to ask a file for: the recording would end before its first frame.
        static constexpr const char* kNothing =
            "OnDisplayRecord(): RECORD_FRAMES_TO_WRITE is 0; nothing is recorded.";
        LogMessage(kNothing);
        host_.MessageBox(kNothing, MessageIcon::kInformation);
        return;
    }
    const FileDialogRequest request{"Save ILDA File", {{"ILDA laser display files *.ild", "*.ILD"}}, "ILD", false};
    const std::optional<std::string> fileName = host_.SaveFileDialog(request);
    if (!fileName) {
        LogMessage("OnDisplayRecord(): GetSaveFileName() failed.");
        return;
    }
    // A second recording does not leave the first one without its end.
    if (Recording()) Finish();
    StartRecording(*fileName);
}

bool IldaRecorder::StartRecording(const std::string& fileName) {
    if (Recording()) Finish();
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    const int error = errno;
    LogMessage("Saving ILDA file: " + fileName);
    if (file == nullptr) {
        const std::string text = "OnDisplayRecord(): Unable to open file " + fileName;
        LogMessage(text);
        host_.MessageBox(text + " (" + SystemReason(error) + ")", MessageIcon::kError);
        return false;
    }
    Reset();
    state_.file = file;
    state_.fileName = fileName;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(fileName, ec);
    state_.filePath = ec ? fileName : absolute.string();
    // The table of positions holds 1000 frames; a larger setting records that many.
    state_.framesToWrite = std::min(settings_.RECORD_FRAMES_TO_WRITE, kMaxFrames);
    if (settings_.RECORD_FRAMES_TO_WRITE > kMaxFrames) {
        LogMessage("OnDisplayRecord(): RECORD_FRAMES_TO_WRITE " + std::to_string(settings_.RECORD_FRAMES_TO_WRITE) +
                   " is more than " + std::to_string(kMaxFrames) + "; recording " + std::to_string(kMaxFrames) +
                   " frames.");
    }
    state_.totalFramesPositions.assign(kMaxFrames, 0);
    // Room for the largest frame a header can announce, so that recording
    // never has to grow the buffer in the middle of a tick.
    state_.frameBytes.assign(kHeaderBytes + kPointBytes * kMaxFramePoints, 0);
    host_.SetStatusPane(0, ProgressText());
    return true;
}

std::string IldaRecorder::ShownName() const {
    // The status bar is narrow: the counter must not be pushed out of sight
    // by a long folder name, which the log holds anyway.
    const std::string name = std::filesystem::path(state_.fileName).filename().string();
    return name.empty() ? state_.fileName : name;
}

std::string IldaRecorder::ProgressText() const {
    return "Recording to " + ShownName() + " (" + std::to_string(state_.frameCounter) + " of " +
           std::to_string(state_.framesToWrite) + " frames)";
}

void IldaRecorder::PutHeader(unsigned char* out, const char (&name)[9], std::uint16_t points, std::uint16_t number,
                             std::uint16_t total) {
    const unsigned char start[8] = {'I', 'L', 'D', 'A', 0, 0, 0, 0};  // signature, unused, format 0 (3D)
    std::memcpy(out, start, 8);
    std::memcpy(out + 8, name, 8);
    std::memcpy(out + 16, kCompanyName, 8);
    const unsigned char tail[8] = {HighByte(points), LowByte(points), HighByte(number), LowByte(number),
                                   HighByte(total),  LowByte(total),  0 /* scanner head */, 0};
    std::memcpy(out + 24, tail, 8);
}

void IldaRecorder::BeginFrame() {
    if (!Recording()) return;
    state_.pointCounter = 0;
    PutHeader(state_.frameBytes.data(), kFrameName, 0, state_.frameCounter, state_.framesToWrite);
    state_.frameLength = kHeaderBytes;
    state_.pointCountPosition = state_.fileSize + 24;
    if (state_.frameCounter < state_.totalFramesPositions.size()) {
        state_.totalFramesPositions[state_.frameCounter] = state_.fileSize + 28;
    }
    state_.frameOpen = true;
}

void IldaRecorder::FramePointLimitReached() {
    if (state_.pointLimitLogged) return;
    state_.pointLimitLogged = true;
    LogMessage("Recording: a frame has more than " + std::to_string(kMaxFramePoints) + " points; the rest of it is not recorded in " +
               state_.fileName);
}

void IldaRecorder::EndFrame() {
    if (!Recording() || !state_.frameOpen) return;
    state_.frameOpen = false;
    // The point count goes into the header before the frame leaves memory.
    state_.frameBytes[24] = HighByte(state_.pointCounter);
    state_.frameBytes[25] = LowByte(state_.pointCounter);
    if (!Append(state_.frameBytes.data(), state_.frameLength)) return;
    // A file whose directory was removed takes writes that nobody will ever
    // read; better to say so now than to lose the whole show silently.
    std::error_code ec;
    if (!std::filesystem::exists(state_.filePath, ec)) {
        Fail(SystemReason(ec ? ec.value() : ENOENT));
        return;
    }
    ++state_.frameCounter;
    host_.SetStatusPane(0, ProgressText());
    if (state_.frameCounter >= state_.framesToWrite) {
        if (onFrameLimit_) {
            onFrameLimit_();
        } else {
            Finish();
        }
    }
}

bool IldaRecorder::Append(const unsigned char* bytes, std::size_t size) {
    errno = 0;
    if (std::fwrite(bytes, 1, size, state_.file) != size || std::fflush(state_.file) != 0) {
        Fail(SystemReason(errno));
        return false;
    }
    state_.fileSize += static_cast<std::int64_t>(size);
    return true;
}

bool IldaRecorder::PatchWord(std::int64_t position, std::uint16_t value) {
    const unsigned char bytes[2] = {HighByte(value), LowByte(value)};
    errno = 0;
    if (std::fseek(state_.file, static_cast<long>(position), SEEK_SET) != 0 ||
        std::fwrite(bytes, 1, 2, state_.file) != 2) {
        Fail(SystemReason(errno));
        return false;
    }
    return true;
}

void IldaRecorder::Finish() {
    if (!Recording()) return;
    state_.frameOpen = false;
    const std::uint16_t frames = state_.frameCounter;
    // An early end: every header says how many frames there really are.
    if (frames < state_.framesToWrite && frames >= 1) {
        for (std::uint16_t i = 0; i < frames; ++i) {
            if (!PatchWord(state_.totalFramesPositions[i], frames)) return;
        }
        errno = 0;
        if (std::fseek(state_.file, 0, SEEK_END) != 0) {
            Fail(SystemReason(errno));
            return;
        }
    }
    state_.totalFramesPositions.clear();
    state_.totalFramesPositions.shrink_to_fit();
    unsigned char end[kHeaderBytes];
    PutHeader(end, kEndName, 0, frames, state_.framesToWrite);
    if (!Append(end, kHeaderBytes)) return;
    errno = 0;
    const int closed = std::fclose(state_.file);
    state_.file = nullptr;
    if (closed != 0) {
        Fail(SystemReason(errno));
        return;
    }
    host_.SetStatusPane(0, "Recorded " + std::to_string(frames) + " frames to " + ShownName());
    Reset();
}

void IldaRecorder::Fail(const std::string& reason) {
    const std::string text =
        "Recording: Unable to write ILDA file " + state_.fileName + " (" + reason + "); recording stopped.";
    LogMessage(text);
    if (state_.file != nullptr) std::fclose(state_.file);
    state_.file = nullptr;
    const std::string shown = ShownName();
    Reset();
    host_.SetStatusPane(0, "Recording to " + shown + " stopped: " + reason);
    host_.MessageBox(text, MessageIcon::kError);
}

void IldaRecorder::Reset() {
    state_.frameCounter = 0;
    state_.pointCounter = 0;
    state_.pointCountPosition = 0;
    state_.fileSize = 0;
    state_.frameOpen = false;
    state_.pointLimitLogged = false;
    state_.frameLength = 0;
    if (state_.file == nullptr) {
        state_.fileName.clear();
        state_.filePath.clear();
        state_.totalFramesPositions.clear();
        state_.totalFramesPositions.shrink_to_fit();
        // The frame buffer is large; it goes with the recording.
        state_.frameBytes.clear();
        state_.frameBytes.shrink_to_fit();
    }
}

}  // namespace vyr
