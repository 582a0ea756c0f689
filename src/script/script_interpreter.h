#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "content/font_list.h"
#include "core/settings.h"
#include "model/track_command.h"
#include "model/track_list.h"
#include "panels/main_form.h"
#include "platform/host.h"
#include "playback/main_loop.h"
#include "model/track_manipulation.h"
#include "render/play_state.h"
#include "content/script_state.h"

namespace vyr {

// What carries a running script from one display tick to the next besides
// its stream: the one loop and the track that an immediate first step goes
// to. The command record that timed commands fill and copy into tracks is
// the one the motion keys share, PlayState::command.
struct InterpreterState {
    std::size_t loopPosition = 0;   // just after the count of the last BL
    std::int32_t loopCount = 0;     // the count of the last BL
    std::int32_t loopIteration = 0; // passes completed since BL
    std::int16_t currentTrack = 1;  // slot of the last single-track timed command
    std::size_t scriptStart = 0;    // where the first command of the script begins

    void ClearLoop() {
        loopCount = 0;
        loopIteration = 0;
    }
};

// Gives a freshly loaded track of the kind its default camera, settings,
// output device and palette.
using NewTrackSetup = std::function<void(Track&, TrackType)>;

// The show script interpreter. Each call of ReadCtsFile runs the current
// script from where it stands until a command yields the tick to the tracks
// (a hold, a timed command that waits, the end of the script), then returns;
// the display tick calls it again once no track runs a timed command.
class ScriptInterpreter {
public:
    // `programDirectory` is where abstract definition files find what they
    // name relatively; content named by scripts is looked up in
    // CONTENT_DIRECTORY_NAME.
    ScriptInterpreter(Host& host, Settings& settings, TrackList& tracks, PlayState& state, ScriptState& script,
                      InterpreterState& run, MainForm& form, FontList& fonts, TrackManipulator& manipulator,
                      PlaybackLoop& loop, NewTrackSetup setupNewTrack, std::string programDirectory);

    // One display tick's worth of the script.
    void ReadCtsFile();
    // Ends the script: logs the text, stops the timers, lets the stream go,
    // darkens every track and shows the text (an empty text ends it quietly).
    void StopScript(std::string_view text);
    // Back to the start of the playing script; running track commands go on.
    void Rewind();

    // A script that never yields must still give the tracks their ticks: a
    // call that has run this many commands draws a frame and returns, and
    // the next tick goes on from there.
    std::uint32_t maxCommandsPerCall = 100000;

    // Words longer than this cannot be keywords, headers or file names.
    static constexpr std::size_t kMaxWord = 299;
    // Longest path a file word and the content directory may make together.
    static constexpr std::size_t kMaxPath = 299;

private:
    enum class Outcome {
        kNext,         // read the next command
        kYield,        // return without drawing
        kDrawAndYield, // draw this tick's frame, then return
        kRestart,      // end of the script with repeat: start again
        kFailed,       // the script stops with failure_
    };
    struct FileWord {
        std::string_view text;
        bool tooLong = false;
    };

    Outcome Execute(std::string_view keyword);
    // One section of the language each; nothing for a keyword of another section.
    std::optional<Outcome> ExecuteFlow(std::uint32_t key);
    std::optional<Outcome> ExecuteTracks(std::uint32_t key);
    std::optional<Outcome> ExecuteGlobalSettings(std::uint32_t key);
    std::optional<Outcome> ExecuteCameras(std::uint32_t key);
    std::optional<Outcome> ExecuteTrackSettings(std::uint32_t key);
    std::optional<Outcome> ExecuteTimedCommands(std::uint32_t key);
    Outcome Fail(const char* text) {
        failure_ = text;
        return Outcome::kFailed;
    }
    // Rewinds for another pass; false when the script had to stop.
    bool Restart();

    bool ReadField(std::int32_t& value) { return script_.stream->ReadInt(value); }
    bool ReadField(float& value) { return script_.stream->ReadReal(value); }
    bool ReadField(FileWord& value);
    template <typename... Fields>
    bool Read(Fields&... fields) {
        return (ReadField(fields) && ...);
    }
    // The content directory and the file word; false when too long.
    bool BuildPath(const FileWord& file);

    Track* SlotTrack(std::int32_t t) const { return tracks_.GetTrack(t); }
    static bool InRange(std::int32_t t) { return t >= 1 && t <= TrackList::kSlots; }
    void ForgetCurrentTrack() { state_.currentTrack = nullptr; }

    Outcome LoadContent(TrackType kind);
    Outcome ReadFontFileCommand();
    Outcome SetDisplayRange();
    Outcome SetZAxis();
    Outcome Fade(bool in, const char* cantRead);
    Outcome CrossFade();
    Outcome Rotate(CommandCode code, std::int32_t axis, const char* cantRead);
    Outcome Zoom(std::int32_t direction, const char* cantRead);
    Outcome MoveForward();
    Outcome Move(CommandCode code, const char* cantRead);
    Outcome JustDisplay();
    // Hands the shared record to slot t and either waits for it (continue
    // flag 0) or applies its first step now and reads on.
    Outcome Issue(std::int32_t t, std::int32_t continueFlag);
    void ApplyFirstStep(std::int32_t t);
    std::int32_t FadeFrames(std::int32_t frames, const Track* track, bool in) const;

    Host& host_;
    Settings& settings_;
    TrackList& tracks_;
    PlayState& state_;
    ScriptState& script_;
    InterpreterState& run_;
    MainForm& form_;
    FontList& fonts_;
    TrackManipulator& manipulator_;
    PlaybackLoop& loop_;
    NewTrackSetup setupNewTrack_;
    const std::string programDirectory_;

    const char* failure_ = "";
    std::string path_;  // reused for every file a script names
};

}  // namespace vyr
