/*
 * Runs a keyword script, read word by word from a ScriptStream, against the tracks, settings,
 * fonts, form values and playback loop. ReadCtsFile is called again and again: it checks the
 * script header once, then reads keywords and hands each one to Execute. Execute packs the keyword
 * with Key and routes it to one section method, which reads its own arguments from the same stream
 * and returns an Outcome. That Outcome tells ReadCtsFile whether to go on, give control back
 * (drawing first or not), rewind, or stop with the text left in failure_. The timed commands build
 * one shared TrackCommand in state_.command and copy it onto tracks through Issue or CrossFade.
 */
#include "script/script_interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "abstract/abstract.h"
#include "abstract/track_loader.h"
#include "content/ilda_reader.h"
#include "content/text_scroll.h"
#include "core/log.h"
#include "core/truncation.h"
#include "model/frame_sequence.h"
#include "render/palettes.h"

namespace vyr {

namespace {

// A keyword of up to four characters packed into one number, so that the
// dispatch is a single switch.
constexpr std::uint32_t Key(std::string_view word) {
    // Each character moves the earlier ones up one byte. For example, "ES" becomes 0x45 << 8 |
    // 0x53 = 0x4553. Four characters fill all 32 bits, so Execute only packs words of up to four
    // characters.
    std::uint32_t key = 0;
    // A leading NUL byte would add nothing to the key, which is why Execute turns down words that
    // contain one.
    for (const char c : word) key = (key << 8) | static_cast<std::uint8_t>(c);
    return key;
}

// Used by the incremental setters (SCFI, SCBI), which clamp out-of-range results where the
// absolute setters reject them.
float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Both ends are allowed. A NaN fails both comparisons, so it is rejected.
bool InUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

// Keeps only the low 16 bits as an unsigned value: -1 becomes 65535 and 70000 becomes 4464.
// Upper-bound checks on the result therefore also reject negative script values.
std::uint16_t Low16(std::int32_t value) { return static_cast<std::uint16_t>(value); }

// Put in front of failure_ when ReadCtsFile stops the script, and in front of the logged text of
// an unknown command.
constexpr std::string_view kPrefix = "ReadCtsFile(): ";

}  // namespace

// setupNewTrack is kept for LoadContent, which calls it on tracks that start fresh.
// programDirectory is passed through to LoadTrackContent.
ScriptInterpreter::ScriptInterpreter(Host& host, Settings& settings, TrackList& tracks, PlayState& state,
                                     ScriptState& script, InterpreterState& run, MainForm& form,
                                     FormValues& formValues, FontList& fonts, TrackManipulator& manipulator,
                                     PlaybackLoop& loop, NewTrackSetup setupNewTrack, std::string programDirectory)
    : host_(host),
      settings_(settings),
      tracks_(tracks),
      state_(state),
      script_(script),
      run_(run),
      form_(form),
      formValues_(formValues),
      fonts_(fonts),
      manipulator_(manipulator),
      loop_(loop),
      setupNewTrack_(std::move(setupNewTrack)),
      programDirectory_(std::move(programDirectory)) {
    // BuildPath only writes paths of at most kMaxPath characters, so path_ is filled within this
    // capacity.
    path_.reserve(kMaxPath + 1);
}

// Does a bounded slice of the script per call. It runs until a command yields, a command fails,
// the end of the stream is reached without repeat, maxCommandsPerCall keywords have run, or a
// second pass reaches the start.
void ScriptInterpreter::ReadCtsFile() {
    ScriptStream* stream = script_.stream;
    // With no stream, only the timers stop and playing is cleared. StopScript is not used here, so
    // tracks and form values stay as they are.
    if (stream == nullptr) {
        host_.MessageBox("ReadCtsFile(): Called with NULL file pointer.", MessageIcon::kInformation);
        loop_.StopTimersAndClock();
        script_.playing = false;
        return;
    }

    // A call that begins at the start of the script has already been there
    // once; coming round to it again means the script did not yield in a
    // whole pass.
    int passesAtStart = script_.headerPending || stream->Tell() == run_.scriptStart ? 1 : 0;

    // headerPending is set again by Rewind, so the header is checked anew after every rewind.
    if (script_.headerPending) {
        std::string_view header;
        const ScriptStream::WordResult got = stream->ReadWord(kMaxWord, header);
        if (got == ScriptStream::WordResult::kEnd) {
            StopScript("ReadCtsFile(): Unable to read CTS header info.");
            return;
        }
        // A word cut off at kMaxWord is rejected even if it begins with an accepted header.
        if (got == ScriptStream::WordResult::kTooLong ||
            (header != "VYR_PLAYER_SCRIPT" && header != "VANTREL_3D_SCRIPT")) {
            StopScript("ReadCtsFile(): Invalid CTS header info.");
            return;
        }
        // A fresh start drops any saved BL/EL loop and the working settings. scriptStart then
        // marks the first word after the header, which is where Restart leaves the stream too.
        run_.ClearLoop();
        settings_.ResetWorkingValues();
        script_.headerPending = false;
        run_.scriptStart = stream->Tell();
    }

    // Counts the keywords executed during this call, across restarts, so that a loop containing no
    // yielding command still gives control back.
    std::uint32_t commands = 0;
    for (;;) {
        std::string_view keyword;
        const ScriptStream::WordResult got = stream->ReadWord(kMaxWord, keyword);
        // Reaching the end with SCRIPT_REPEAT equal to 1 is handled like ES: the script starts
        // over.
        Outcome outcome = Outcome::kRestart;
        if (got == ScriptStream::WordResult::kEnd) {
            // Without repeat, the stream stays at its end. Every later call reads the end again
            // and returns at once.
            if (settings_.SCRIPT_REPEAT != 1) return;
        } else {
            outcome = Execute(keyword);
            ++commands;
        }
        switch (outcome) {
            case Outcome::kNext:
                break;
            case Outcome::kYield:
                return;
            case Outcome::kDrawAndYield:
                loop_.DrawTracks();
                return;
            case Outcome::kFailed:
                StopScript(std::string(kPrefix) + failure_);
                return;
            case Outcome::kRestart:
                // Restart has already stopped the script when it returns false.
                if (!Restart()) return;
                // A call that began at scriptStart starts at 1, so its first restart brings it to
                // 2: the tracks are drawn and the call returns. A call that began partway through
                // starts at 0 and may run one whole pass more before that happens.
                if (++passesAtStart >= 2) {
                    loop_.DrawTracks();
                    return;
                }
                break;
        }
        // maxCommandsPerCall bounds the work of one call. The tracks are drawn before returning,
        // as for a yield.
        if (commands >= maxCommandsPerCall) {
            loop_.DrawTracks();
            return;
        }
    }
}

// Goes back to the start and skips the header word without checking it again, since it passed the
// check when the script was opened. The saved loop position belongs to the old pass, so it is
// cleared.
bool ScriptInterpreter::Restart() {
    run_.ClearLoop();
    script_.stream->Rewind();
    std::string_view header;
    if (script_.stream->ReadWord(kMaxWord, header) == ScriptStream::WordResult::kEnd) {
        StopScript("ReadCtsFile(): Unable to read CTS header info.");
        return false;
    }
    return true;
}

// Puts everything back to an idle state: the stream closes, the loop state is cleared, every track
// is disarmed and its colorFactor is set to 0, the working settings are reset, and the form is
// refreshed. An empty text logs nothing visible and shows no message box.
void ScriptInterpreter::StopScript(std::string_view text) {
    LogMessage(text);
    loop_.StopTimersAndClock();
    script_.Close();
    run_.ClearLoop();
    script_.playing = false;
    state_.tracksBusy = false;
    formValues_.ClearTrackBoxes();
    loop_.ClearPreview();
    for (int slot = 1; slot <= TrackList::kSlots; ++slot) {
        if (Track* track = tracks_.GetTrack(slot)) {
            // The cast is there because ~ promotes the 16-bit flag to int. Only the kArmed bit is
            // cleared; the other display flags stay.
            track->settings.displayFlags &= static_cast<std::uint16_t>(~TrackSettings::kArmed);
            track->settings.colorFactor = 0.0f;
        }
    }
    settings_.ResetWorkingValues();
    form_.Refresh();
    if (!text.empty()) host_.MessageBox(std::string(text), MessageIcon::kInformation);
}

// Does nothing unless a script is open and playing. Setting headerPending makes the next
// ReadCtsFile read the header again and reset the loop and working values.
void ScriptInterpreter::Rewind() {
    if (!script_.StreamPresent() || !script_.playing) return;
    script_.stream->Rewind();
    state_.tracksBusy = false;
    script_.headerPending = true;
}

// Returns false only at the end of the stream. A word cut off at kMaxWord still counts as read,
// with tooLong set so that BuildPath can reject it.
bool ScriptInterpreter::ReadField(FileWord& value) {
    const ScriptStream::WordResult got = script_.stream->ReadWord(kMaxWord, value.text);
    value.tooLong = got == ScriptStream::WordResult::kTooLong;
    return got != ScriptStream::WordResult::kEnd;
}

// Joins the content directory and the file word with nothing between them. The combined length may
// not exceed kMaxPath, and path_ is left untouched when the check fails.
bool ScriptInterpreter::BuildPath(const FileWord& file) {
    const std::string& directory = settings_.CONTENT_DIRECTORY_NAME;
    if (file.tooLong || directory.size() + file.text.size() > kMaxPath) return false;
    path_.assign(directory);
    path_.append(file.text);
    return true;
}

// Flow: comments, the end of the script, loops.
std::optional<ScriptInterpreter::Outcome> ScriptInterpreter::ExecuteFlow(std::uint32_t key) {
    std::int32_t a = 0;
    ScriptStream& in = *script_.stream;
    switch (key) {
        case Key("//"):
            // A comment keyword drops the rest of its line, so the words that follow it there are
            // never run as commands.
            in.SkipLine();
            return Outcome::kNext;
        case Key("ES"):
            // With repeat on, ES starts the script over through ReadCtsFile's restart path.
            // Otherwise it only gives control back, and the next call carries on after ES.
            return settings_.SCRIPT_REPEAT == 1 ? Outcome::kRestart : Outcome::kYield;
        case Key("BL"):
            if (!Read(a)) return Fail("Can't retrieve loop data.");
            // Only one loop is kept. The saved position is just after the count, so EL jumps back
            // to the first command of the body, and a BL inside the body replaces the outer loop's
            // state.
            run_.loopPosition = in.Tell();
            run_.loopCount = a;
            run_.loopIteration = 0;
            return Outcome::kNext;
        case Key("EL"):
            // The body runs loopCount + 1 times. With BL 2, EL jumps back at iterations 0 and 1,
            // and at 2 it clears the loop and falls through.
            if (run_.loopIteration < run_.loopCount) {
                if (!in.Seek(run_.loopPosition)) return Fail("Invalid saved file pointer at end of loop.");
                ++run_.loopIteration;
            } else {
                run_.ClearLoop();
            }
            return Outcome::kNext;
        default:
            return std::nullopt;
    }
}

// Tracks: clearing, resetting and loading them.
std::optional<ScriptInterpreter::Outcome> ScriptInterpreter::ExecuteTracks(std::uint32_t key) {
    std::int32_t t = 0;
    std::int32_t a = 0;
    switch (key) {
        case Key("CAT"):
            // Blanking the devices before deleting the list keeps a device from holding the last
            // points of tracks that no longer exist.
            loop_.BlankAllDevices();
            tracks_.DeleteTrackList();
            ForgetCurrentTrack();
            formValues_.ClearTrackBoxes();
            form_.Refresh();
            return Outcome::kNext;
        case Key("RAT"):
            for (int slot = 1; slot <= TrackList::kSlots; ++slot) {
                if (Track* track = tracks_.GetTrack(slot)) {
                    // A default TrackCommand replaces both the running and the queued
                    // manipulation.
                    track->manipulation = TrackCommand{};
                    track->nextManipulation = TrackCommand{};
                }
            }
            return Outcome::kNext;
        case Key("RIF"):
            return LoadContent(kTrackFrameSequence);
        case Key("RAD"):
            return LoadContent(kTrackAbstract);
        case Key("RTF"):
            return LoadContent(kTrackTextScroll);
        case Key("RT"):
            if (!Read(t)) return Fail("Can't retrieve data for remove track.");
            // A slot number out of range is accepted and ignored once its argument has been read.
            if (InRange(t)) {
                // The empty pointer clears the slot. Any return value from SetTrack other than 1
                // stops the script.
                if (tracks_.SetTrack(t, nullptr) != 1) return Fail("Call to\tSetTrack() failed.");
                ForgetCurrentTrack();
                const auto i = static_cast<std::size_t>(t - 1);
                formValues_.trackArm[i] = 0;
                formValues_.trackEffects[i] = 0;
                formValues_.trackDisplay[i] = 0;
                form_.Refresh();
            }
            return Outcome::kNext;
        case Key("STAS"):
            if (!Read(t, a)) return Fail("Can't retrieve data for set track arm state.");
            // Arm state is only set for a slot that holds a track. The value a is passed on
            // without being checked here.
            if (SlotTrack(t) != nullptr) form_.SetTrackArmState(t, a);
            return Outcome::kNext;
        default:
            return std::nullopt;
    }
}

// Global settings.
std::optional<ScriptInterpreter::Outcome> ScriptInterpreter::ExecuteGlobalSettings(std::uint32_t key) {
    std::int32_t a = 0;
    switch (key) {
        case Key("SGD"):
            if (!Read(a)) return Fail("Can't get global delay value.");
            // For example, -1 becomes 65535 and is rejected, while 1000 is the largest delay
            // allowed.
            if (Low16(a) > 1000) return Fail("Invalid global delay value specified.");
            settings_.currentGlobalDelay = Low16(a);
            return Outcome::kNext;
        case Key("SLS"):
            if (!Read(a)) return Fail("Can't get laser scale value.");
            if (Low16(a) < 1 || Low16(a) > 100) return Fail("Invalid laser scale value specified.");
            settings_.currentLaserScale = Low16(a);
            return Outcome::kNext;
        case Key("STF"):
            if (!Read(a)) return Fail("Can't retrieve data for set text font.");
            // Fonts 0 to 3 can be chosen here, while RFF loads only into fonts 1 to 3.
            if (Low16(a) > 3) return Fail("Invalid font value specified for set text font.");
            fonts_.SelectFont(Low16(a));
            return Outcome::kNext;
        case Key("RFF"):
            return ReadFontFileCommand();
        default:
            return std::nullopt;
    }
}

// Cameras.
std::optional<ScriptInterpreter::Outcome> ScriptInterpreter::ExecuteCameras(std::uint32_t key) {
    std::int32_t t = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    switch (key) {
        case Key("SFP"):
            if (!Read(t, x, y, z)) return Fail("Can't get from point data.");
            if (Track* track = SlotTrack(t)) track->camera.fromPoint = Vec3{x, y, z};
            return Outcome::kNext;
        case Key("SAP"):
            if (!Read(t, x, y, z)) return Fail("Can't get at point data.");
            if (Track* track = SlotTrack(t)) track->camera.atPoint = Vec3{x, y, z};
            return Outcome::kNext;
        case Key("SUV"):
            if (!Read(t, x, y, z)) return Fail("Can't get up vector data.");
            if (Track* track = SlotTrack(t)) track->camera.upVector = Vec3{x, y, z};
            return Outcome::kNext;
        case Key("SCA"):
            if (!Read(t, x)) return Fail("Can't get camera angle data.");
            if (Track* track = SlotTrack(t)) track->camera.cameraAngle = x;
            // The form's camera angle follows any slot in range, even an empty one.
            if (InRange(t)) {
                formValues_.cameraAngle = SaturatingTrunc(x);
                form_.Refresh();
            }
            return Outcome::kNext;
        default:
            return std::nullopt;
    }
}

// Track settings.
std::optional<ScriptInterpreter::Outcome> ScriptInterpreter::ExecuteTrackSettings(std::uint32_t key) {
    std::int32_t t = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    switch (key) {
        case Key("SCP"):
            if (!Read(t, a)) return Fail("Can't get color palette data.");
            // Only the low byte of a picks the palette: 257 selects palette 1.
            if (Track* track = SlotTrack(t)) track->settings.palette = PaletteByNumber(a & 0xFF);
            if (InRange(t)) formValues_.paletteIndex = a & 0xFF;
            return Outcome::kNext;
        case Key("STD"):
            if (!Read(t, a)) return Fail("Can't retrieve data for set track delay.");
            // The delay is a busy wait per point, multiplied by the global
            // delay: beyond the form's range one frame could take hours.
            if (a < 0 || a > 10000) return Fail("Invalid track delay specified.");
            if (Track* track = SlotTrack(t)) {
                track->settings.delay = a;
                if (Focused(t)) {
                    formValues_.trackDelay = a;
                    form_.Refresh();
                }
            }
            return Outcome::kNext;
        case Key("SNFF"):
            if (!Read(t, a, b)) return Fail("Can't retrieve data for set fade frames.");
            if (Track* track = SlotTrack(t)) {
                // The fade-in and fade-out counts are stored as int16. FadeFrames reads them back
                // as uint16, and 0 there means "use the global default".
                track->settings.fadeFrames = {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b)};
            }
            return Outcome::kNext;
        case Key("STOD"):
            if (!Read(t, a)) return Fail("Can't retrieve data for set track output device.");
            // Script device numbers are 1 to 4 and are stored 0-based. Only the low byte is
            // checked, so 257 counts as device 1.
            if ((a & 0xFF) < 1 || (a & 0xFF) > 4) return Fail("Invalid device specified for set track output device.");
            if (Track* track = SlotTrack(t)) track->outputDevice = static_cast<std::uint8_t>((a & 0xFF) - 1);
            return Outcome::kNext;
        case Key("SBD"):
            if (!Read(t, a)) return Fail("Can't retrieve data for set blanking delay.");
            if (Track* track = SlotTrack(t)) {
                track->settings.blankingDelay = static_cast<std::int16_t>(a);
                if (Focused(t)) {
                    formValues_.blankingDelay = track->settings.blankingDelay;
                    form_.Refresh();
                }
            }
            return Outcome::kNext;
        case Key("STS"):
            if (!Read(t, a)) return Fail("Can't retrieve data for set track scale.");
            if (Track* track = SlotTrack(t)) {
                track->settings.trackScale = Low16(a);
                if (Focused(t)) {
                    formValues_.trackScale = track->settings.trackScale;
                    form_.Refresh();
                }
            }
            return Outcome::kNext;
        case Key("SDM"):
            if (!Read(t, a)) return Fail("Can't retrieve data for set display mode.");
            if (Track* track = SlotTrack(t)) {
                // Modes other than 0, 1 and 2 leave displayFlags as they were, but the focused
                // form still refreshes.
                if (a == 0) track->settings.displayFlags = 0x00;
                if (a == 1) track->settings.displayFlags = 0x01;
                if (a == 2) track->settings.displayFlags = 0x11;
                if (Focused(t)) {
                    formValues_.pointsOnly = track->settings.PointsMode();
                    form_.Refresh();
                }
            }
            return Outcome::kNext;
        case Key("SCF"):
            if (!Read(t, x)) return Fail("Can't retrieve data for set color factor.");
            // Checked before the slot, so a factor outside 0..1 stops the script even for an empty
            // slot.
            if (!InUnitRange(x)) return Fail("Invalid color factor specified.");
            if (Track* track = SlotTrack(t)) {
                track->settings.colorFactor = x;
                // The display box is on for any factor above 0.
                formValues_.trackDisplay[static_cast<std::size_t>(t - 1)] = x > 0.0f ? 1 : 0;
                form_.Refresh();
            }
            return Outcome::kNext;
        case Key("SCFI"):
            if (!Read(t, x)) return Fail("Can't retrieve data for set color factor incrementally.");
            if (Track* track = SlotTrack(t)) {
                float& factor = track->settings.colorFactor;
                // The sum is clamped rather than rejected: 0.8 plus 0.5 gives 1.0, and 0.2 minus
                // 0.5 gives 0.
                factor = Clamp01(factor + x);
                formValues_.trackDisplay[static_cast<std::size_t>(t - 1)] = factor > 0.0f ? 1 : 0;
                form_.Refresh();
            }
            return Outcome::kNext;
        case Key("SCB"):
            if (!Read(t, x, y, z)) return Fail("Can't retrieve data for set color balance.");
            if (!InUnitRange(x) || !InUnitRange(y) || !InUnitRange(z)) {
                return Fail("Invalid color balance value specified.");
            }
            if (Track* track = SlotTrack(t)) {
                track->settings.colorBalance = {x, y, z};
                if (Focused(t)) {
                    // The form shows percentages truncated toward zero: a balance of 0.505 shows
                    // as 50.
                    formValues_.red = SaturatingTrunc(x * 100.0f);
                    formValues_.green = SaturatingTrunc(y * 100.0f);
                    formValues_.blue = SaturatingTrunc(z * 100.0f);
                    form_.Refresh();
                }
            }
            return Outcome::kNext;
        case Key("SCBI"):
            if (!Read(t, x, y, z)) return Fail("Can't retrieve data for set color balance incrementally.");
            if (Track* track = SlotTrack(t)) {
                auto& balance = track->settings.colorBalance;
                balance = {Clamp01(balance[0] + x), Clamp01(balance[1] + y), Clamp01(balance[2] + z)};
                // Unlike SCB, the form's colour boxes are updated here whether or not the track is
                // focused.
                formValues_.red = SaturatingTrunc(balance[0] * 100.0f);
                formValues_.green = SaturatingTrunc(balance[1] * 100.0f);
                formValues_.blue = SaturatingTrunc(balance[2] * 100.0f);
                form_.Refresh();
            }
            return Outcome::kNext;
        case Key("STR"):
            if (!Read(t, a)) return Fail("Can't retrieve data for set track repeat.");
            if (Track* track = SlotTrack(t)) {
                track->settings.frameRepeat = a;
                if (Focused(t)) {
                    formValues_.frameRepeat = a;
                    form_.Refresh();
                }
            }
            return Outcome::kNext;
        case Key("SBV"):
            if (!Read(t, a)) return Fail("Can't retrieve data for set beam view.");
            if (Track* track = SlotTrack(t)) {
                // The value is only checked when the slot holds a track. An empty slot accepts
                // anything.
                if (a != 0 && a != 1) return Fail("Invalid parameters specified for set beam view.");
                track->settings.beamView = static_cast<std::int16_t>(a);
                if (Focused(t)) {
                    formValues_.beamView = a == 1;
                    form_.Refresh();
                }
            }
            return Outcome::kNext;
        case Key("SFSR"):
            if (!Read(t, a)) return Fail("Can't retrieve data for set frame sequence reverse.");
            if (Track* track = SlotTrack(t)) {
                // The track type is checked first, so a wrong type fails even when the flag is
                // valid.
                if (track->trackType != kTrackFrameSequence) {
                    return Fail("Track type incorrect for set frame sequence reverse.");
                }
                if (a != 0 && a != 1) return Fail("Invalid parameters specified for set frame sequence reverse.");
                track->settings.reverse = static_cast<std::int16_t>(a);
                if (Focused(t)) {
                    formValues_.reverse = a == 1;
                    form_.Refresh();
                }
            }
            return Outcome::kNext;
        case Key("SFDR"):
            return SetDisplayRange();
        case Key("SRAZ"):
            if (!Read(t, a)) return Fail("Can't retrieve data for set rotate about zero.");
            if (!InRange(t)) return Outcome::kYield;
            formValues_.rotateAboutZero[static_cast<std::size_t>(t - 1)] = a != 0 ? 1 : 0;
            form_.Refresh();
            return Outcome::kNext;
        case Key("STSR"):
            if (!Read(t, a)) return Fail("Can't retrieve data for set text scroll rate.");
            if (Track* track = SlotTrack(t)) {
                // The cast decides the type here, not trackType, so any TextScroll track passes.
                auto* text = dynamic_cast<TextScroll*>(track);
                if (text == nullptr) return Fail("Track type incorrect for set text scroll rate.");
                text->scrollRate = static_cast<std::int16_t>(a);
            }
            return Outcome::kNext;
        case Key("SZP"):
            return SetZAxis();
        default:
            return std::nullopt;
    }
}

// Timed commands: the commands that run over display ticks.
std::optional<ScriptInterpreter::Outcome> ScriptInterpreter::ExecuteTimedCommands(std::uint32_t key) {
    switch (key) {
        case Key("JD"):
            return JustDisplay();
        case Key("MFI"):
            return Fade(true, "Can't get data for fade in.");
        case Key("MFO"):
            return Fade(false, "Can't get data for fade out.");
        case Key("MCF"):
            return CrossFade();
        case Key("MFRX"):
            return Rotate(kCommandRotateFrom, 0, "Can't get data for from point X rotation.");
        case Key("MFRY"):
            return Rotate(kCommandRotateFrom, 1, "Can't get data for from point Y rotation.");
        case Key("MFRZ"):
            return Rotate(kCommandRotateFrom, 2, "Can't get data for from point Z rotation.");
        case Key("MARX"):
            return Rotate(kCommandRotateAt, 0, "Can't get data for at point X rotation.");
        case Key("MARY"):
            return Rotate(kCommandRotateAt, 1, "Can't get data for at point Y rotation.");
        case Key("MARZ"):
            return Rotate(kCommandRotateAt, 2, "Can't get data for at point Z rotation.");
        case Key("MBRX"):
            return Rotate(kCommandRotateBoth, 0, "Can't get data for both point X rotation.");
        case Key("MBRY"):
            return Rotate(kCommandRotateBoth, 1, "Can't get data for both point Y rotation.");
        case Key("MBRZ"):
            return Rotate(kCommandRotateBoth, 2, "Can't get data for both point Z rotation.");
        case Key("MZI"):
            return Zoom(0, "Can't get data for zoom in.");
        case Key("MZO"):
            return Zoom(1, "Can't get data for zoom out.");
        case Key("MMF"):
            return MoveForward();
        case Key("MAP"):
            return Move(kCommandMoveAt, "Can't get data for moving at point.");
        case Key("MFP"):
            return Move(kCommandMoveFrom, "Can't get data for moving from point.");
        case Key("MBP"):
            return Move(kCommandMoveBoth, "Can't get data for moving both points.");
        default:
            return std::nullopt;
    }
}

// Maps one keyword to an Outcome. Any word that no section takes is logged with its text and fails
// the script.
ScriptInterpreter::Outcome ScriptInterpreter::Execute(std::string_view keyword) {
    // Longer words, and words a NUL byte would make look like a shorter
    // keyword, are no keywords at all.
    const bool keywordShaped = keyword.size() <= 4 && keyword.find('\0') == std::string_view::npos;
    // Key 0 matches no case below, so such words end up as unknown commands.
    const std::uint32_t key = keywordShaped ? Key(keyword) : 0;
    // One dispatch to the keyword's section, which then takes it.
    std::optional<Outcome> outcome;
    // This switch only picks the section. The section switches on the key again, and a key listed
    // here but not handled there gives nullopt, which is reported as unknown.
    switch (key) {
        case Key("//"): case Key("ES"): case Key("BL"): case Key("EL"):
            outcome = ExecuteFlow(key);
            break;
        case Key("CAT"): case Key("RAT"): case Key("RIF"): case Key("RAD"): case Key("RTF"): case Key("RT"):
        case Key("STAS"):
            outcome = ExecuteTracks(key);
            break;
        case Key("SGD"): case Key("SLS"): case Key("STF"): case Key("RFF"):
            outcome = ExecuteGlobalSettings(key);
            break;
        case Key("SFP"): case Key("SAP"): case Key("SUV"): case Key("SCA"):
            outcome = ExecuteCameras(key);
            break;
        case Key("SCP"): case Key("STD"): case Key("SNFF"): case Key("STOD"): case Key("SBD"): case Key("STS"):
        case Key("SDM"): case Key("SCF"): case Key("SCFI"): case Key("SCB"): case Key("SCBI"): case Key("STR"):
        case Key("SBV"): case Key("SFSR"): case Key("SFDR"): case Key("SRAZ"): case Key("STSR"): case Key("SZP"):
            outcome = ExecuteTrackSettings(key);
            break;
        case Key("JD"): case Key("MFI"): case Key("MFO"): case Key("MCF"): case Key("MFRX"): case Key("MFRY"):
        case Key("MFRZ"): case Key("MARX"): case Key("MARY"): case Key("MARZ"): case Key("MBRX"): case Key("MBRY"):
        case Key("MBRZ"): case Key("MZI"): case Key("MZO"): case Key("MMF"): case Key("MAP"): case Key("MFP"):
        case Key("MBP"):
            outcome = ExecuteTimedCommands(key);
            break;
        default:
            break;
    }
    if (outcome) return *outcome;
    // The log line names the word itself, while failure_ gets a shorter text that ReadCtsFile
    // prefixes and shows.
    std::string line(kPrefix);
    line += "Unknown command \"";
    line += keyword;
    line += "\" encountered.";
    LogMessage(line);
    return Fail("Unknown command encountered.");
}

// Handles RIF, RAD and RTF: each reads a slot, a file name and a reset flag. It builds the content
// path, loads the track, puts it into the slot and updates the form. The status pane shows Loading
// throughout and goes back to Okay on every exit shown.
ScriptInterpreter::Outcome ScriptInterpreter::LoadContent(TrackType kind) {
    host_.SetStatusPane(1, "Loading");
    const char* cantRead = kind == kTrackFrameSequence ? "Can't retrieve filename."
                           : kind == kTrackAbstract    ? "Can't get data for read abstract descriptor."
                                                       : "Can't get data for read text file.";
    std::int32_t t = 0;
    FileWord file;
    std::int32_t reset = 0;
    // Every failure goes through this wrapper, so the status pane is reset before Fail returns.
    auto failed = [this](const char* text) {
        host_.SetStatusPane(1, "Okay");
        return Fail(text);
    };
    if (!Read(t, file, reset)) return failed(cantRead);
    // A file name that is too long stops the script even when the slot number is out of range,
    // because the path is built first.
    if (!BuildPath(file)) return failed("File name too long: a content path holds at most 299 characters.");
    if (!InRange(t)) {
        // There are only slots 1..4; anything else loads nothing.
        host_.SetStatusPane(1, "Okay");
        return Outcome::kNext;
    }

    // Text scroll tracks need a font, so the check comes before any file is opened.
    if (kind == kTrackTextScroll && !fonts_.HasFontInfo()) {
        return failed("Font not properly initialized; scrolling text disabled.");
    }
    std::unique_ptr<Track> track;
    switch (LoadTrackContent(kind, path_, programDirectory_, fonts_, track)) {
        case LoadFailure::kNone: break;
        case LoadFailure::kIldaUnreadable: return failed("Call to DoReadILDAFile() failed.");
        case LoadFailure::kAbstractInvalid: return failed("Unable to correctly initialize Abstract object.");
        case LoadFailure::kAbstractPattern: return failed("Call to\tAbstract::SetPattern() failed.");
        case LoadFailure::kTextUnopened: return failed("failed to open text file for reading.");
        case LoadFailure::kTextUnreadable: return failed("Unable to read Text file.");
    }
    if (kind == kTrackFrameSequence) static_cast<FrameSequence&>(*track).SetCurrentToFirst();

    // The old track's output device is read before SetTrack replaces the slot's content.
    const Track* previous = tracks_.GetTrack(t);
    const bool carried = previous != nullptr;
    const std::uint8_t device = carried ? previous->outputDevice : 0;
    track->trackType = kind;
    // The reference is taken before the move. Moving the unique_ptr only hands over ownership, so
    // the track object itself stays where it is.
    Track& loaded = *track;
    tracks_.SetTrack(t, std::move(track));
    ForgetCurrentTrack();
    // With nothing to carry over from an empty slot the track starts like
    // any new one.
    if (reset == 1 || !carried) {
        loaded.manipulation.code = kCommandNone;
        loaded.nextManipulation.code = kCommandNone;
        setupNewTrack_(loaded, kind);
    } else {
        loaded.outputDevice = device;
    }

    // A loaded track is focused and shown as armed, with effects on.
    form_.FocusLoadedTrack(t);
    const auto i = static_cast<std::size_t>(t - 1);
    formValues_.trackArm[i] = 1;
    formValues_.trackEffects[i] = 1;
    form_.Refresh();
    host_.SetStatusPane(1, "Okay");
    return Outcome::kNext;
}

// Loads a font file into list slot 1 to 3 and then selects the font that was current before.
ScriptInterpreter::Outcome ScriptInterpreter::ReadFontFileCommand() {
    std::int32_t slot = 0;
    FileWord file;
    if (!Read(slot, file)) return Fail("Can't get data for read font file.");
    if (slot < 1 || slot > 3) return Fail("Invalid font list value specified.");
    if (!BuildPath(file)) return Fail("File name too long: a content path holds at most 299 characters.");
    const std::int16_t previous = fonts_.currentFont;
    // The slot is selected only so that ClearFont and ReadFontFile act on it.
    fonts_.SelectFont(slot);
    fonts_.ClearFont();
    const std::int16_t read = fonts_.ReadFontFile(path_);
    // The font that text tracks use stays the one chosen before, even when
    // the new file could not be read.
    fonts_.SelectFont(previous);
    if (read != 1) return Fail("Unable to open and read specified font file.");
    return Outcome::kNext;
}

// Reads a slot, a start frame and an end frame. It checks them against the track's reverse flag
// and frame count, moves the sequence to the start frame, and stores the range.
ScriptInterpreter::Outcome ScriptInterpreter::SetDisplayRange() {
    std::int32_t t = 0;
    std::int32_t start = 0;
    std::int32_t endRead = 0;
    if (!Read(t, start, endRead)) return Fail("Can't retrieve data for set frame display range.");
    Track* track = SlotTrack(t);
    if (track == nullptr) return Outcome::kNext;
    auto* sequence = dynamic_cast<FrameSequence*>(track);
    if (sequence == nullptr || track->trackType != kTrackFrameSequence) {
        return Fail("Track type incorrect for set frame display range.");
    }
    // The end goes through Low16 while the start stays 32-bit, so an end of -1 becomes 65535 and
    // fails the frame-count check.
    const std::int32_t end = Low16(endRead);
    const std::int16_t reverse = track->settings.reverse;
    // Forward play needs end >= start, and reverse play needs end <= start. With 10 frames, 2..8
    // passes when forward, 8..2 passes when reversed, and 2..11 fails in both.
    if ((reverse == 0 && end < start) || (reverse == 1 && end > start) || start > sequence->frameCount ||
        end > sequence->frameCount) {
        return Fail("Invalid parameters specified for set frame display range.");
    }
    if (start >= 0 && sequence->SetCurrentFrame(static_cast<std::uint16_t>(start)) != 1) {
        return Fail("Failure calling SetCurrentFrame().");
    }
    track->settings.rangeStart = start;
    track->settings.rangeCurrent = static_cast<std::uint16_t>(start);
    track->settings.rangeEnd = static_cast<std::uint16_t>(end);
    return Outcome::kNext;
}

// Only for text scroll tracks. The formula must be 1..8, the offset at most 360, the gain at most
// 100, and the period nonzero and at most 20. Every value is checked before any is stored.
ScriptInterpreter::Outcome ScriptInterpreter::SetZAxis() {
    std::int32_t t = 0;
    std::int32_t formula = 0;
    std::int32_t offset = 0;
    std::int32_t gain = 0;
    float period = 0.0f;
    if (!Read(t, formula, offset, gain, period)) return Fail("Can't retrieve data for set Z axis parameters.");
    Track* track = SlotTrack(t);
    if (track == nullptr) return Outcome::kNext;
    if (track->trackType != kTrackTextScroll) return Fail("Track type incorrect for set Z axis parameters.");
    if (Low16(formula) < 1 || Low16(formula) > 8) return Fail("Invalid Z axis formula specified.");
    if (Low16(offset) > 360) return Fail("Invalid Z axis offset specified.");
    if (Low16(gain) > 100) return Fail("Invalid Z axis gain specified.");
    if (period == 0.0f || period > 20.0f) return Fail("Invalid Z axis period specified.");
    track->zAxisFormula = Low16(formula);
    track->zAxisOffset = Low16(offset);
    track->zAxisGain = static_cast<std::int16_t>(Low16(gain));
    track->zAxisPeriod = period;
    LogMessage("ZAxisOffset is: " + std::to_string(offset));
    return Outcome::kNext;
}

// Picks the fade length in order. A nonzero script value comes first (its low 16 bits). Next, 1
// for an empty slot. Then the track's own count for this direction, and last the global default.
// For example, frames 0 with fadeFrames {0, 12} gives 12 for a fade out and NUMBER_FADE_IN_FRAMES
// for a fade in.
std::int32_t ScriptInterpreter::FadeFrames(std::int32_t frames, const Track* track, bool in) const {
    if (Low16(frames) != 0) return Low16(frames);
    if (track == nullptr) return 1;
    const std::uint16_t own = static_cast<std::uint16_t>(track->settings.fadeFrames[in ? 0 : 1]);
    if (own != 0) return own;
    return in ? settings_.NUMBER_FADE_IN_FRAMES : settings_.NUMBER_FADE_OUT_FRAMES;
}

// The form's display box shows the end state at once: on for a fade in, off for a fade out.
ScriptInterpreter::Outcome ScriptInterpreter::Fade(bool in, const char* cantRead) {
    std::int32_t t = 0;
    std::int32_t frames = 0;
    std::int32_t continueFlag = 0;
    if (!Read(t, frames, continueFlag)) return Fail(cantRead);
    TrackCommand& command = state_.command;
    command.code = kCommandFade;
    command.fadeDirection = in ? 0 : 1;
    command.started = 0;
    command.frameCount = FadeFrames(frames, SlotTrack(t), in);
    if (InRange(t)) {
        formValues_.trackDisplay[static_cast<std::size_t>(t - 1)] = in ? 1 : 0;
        form_.Refresh();
    }
    return Issue(t, continueFlag);
}

// Fades track first in and track second out, using one frame count taken from the first track's
// fade-in settings.
ScriptInterpreter::Outcome ScriptInterpreter::CrossFade() {
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::int32_t frames = 0;
    std::int32_t continueFlag = 0;
    if (!Read(first, second, frames, continueFlag)) return Fail("Can't get data for cross fade.");
    TrackCommand& command = state_.command;
    command.skipOnce = continueFlag != 0 ? 1 : 0;
    command.code = kCommandFade;
    command.started = 0;
    command.frameCount = FadeFrames(frames, SlotTrack(first), true);
    // The command is copied before fadeDirection changes, so the first track keeps direction 0.
    // When both numbers name one slot, the second copy replaces the first and that track fades
    // out.
    command.fadeDirection = 0;
    if (Track* track = SlotTrack(first)) track->manipulation = command;
    command.fadeDirection = 1;
    if (Track* track = SlotTrack(second)) track->manipulation = command;
    if (InRange(first)) formValues_.trackDisplay[static_cast<std::size_t>(first - 1)] = 1;
    if (InRange(second)) formValues_.trackDisplay[static_cast<std::size_t>(second - 1)] = 0;
    form_.Refresh();
    if (continueFlag == 0) return Outcome::kDrawAndYield;
    // Both records carry the skip-once flag, so both get their first step
    // now; the interpreter's current track is not one of them.
    ApplyFirstStep(first);
    if (second != first) ApplyFirstStep(second);
    return Outcome::kNext;
}

// Rotates the from point, the at point or both about one axis, by step per frame for frames
// frames.
ScriptInterpreter::Outcome ScriptInterpreter::Rotate(CommandCode code, std::int32_t axis, const char* cantRead) {
    std::int32_t t = 0;
    std::int32_t frames = 0;
    float step = 0.0f;
    std::int32_t continueFlag = 0;
    if (!Read(t, frames, step, continueFlag)) return Fail(cantRead);
    TrackCommand& command = state_.command;
    command.code = code;
    command.rotationAxis = axis;
    command.rotationStep = step;
    // The frame count is used as given; unlike fades, 0 does not fall back to a default.
    command.frameCount = frames;
    return Issue(t, continueFlag);
}

ScriptInterpreter::Outcome ScriptInterpreter::Zoom(std::int32_t direction, const char* cantRead) {
    std::int32_t t = 0;
    std::int32_t frames = 0;
    float step = 0.0f;
    std::int32_t continueFlag = 0;
    if (!Read(t, frames, step, continueFlag)) return Fail(cantRead);
    TrackCommand& command = state_.command;
    command.code = kCommandZoom;
    command.zoomDirection = direction;
    command.zoomStep = step;
    command.frameCount = frames;
    return Issue(t, continueFlag);
}

// The forward distance travels in moveX. The other move fields keep whatever an earlier command
// left in state_.command.
ScriptInterpreter::Outcome ScriptInterpreter::MoveForward() {
    std::int32_t t = 0;
    std::int32_t frames = 0;
    float distance = 0.0f;
    std::int32_t continueFlag = 0;
    if (!Read(t, frames, distance, continueFlag)) return Fail("Can't get data for moving forward.");
    TrackCommand& command = state_.command;
    command.code = kCommandMoveForward;
    command.moveX = distance;
    command.frameCount = frames;
    return Issue(t, continueFlag);
}

// Moves the at point, the from point or both by dx, dy and dz per frame.
ScriptInterpreter::Outcome ScriptInterpreter::Move(CommandCode code, const char* cantRead) {
    std::int32_t t = 0;
    std::int32_t frames = 0;
    float dx = 0.0f;
    float dy = 0.0f;
    float dz = 0.0f;
    std::int32_t continueFlag = 0;
    if (!Read(t, frames, dx, dy, dz, continueFlag)) return Fail(cantRead);
    TrackCommand& command = state_.command;
    command.code = code;
    command.moveX = dx;
    command.moveY = dy;
    command.moveZ = dz;
    command.frameCount = frames;
    return Issue(t, continueFlag);
}

// Gives every track the same hold command for frames frames. It always draws and gives control
// back, and skipOnce is always set.
ScriptInterpreter::Outcome ScriptInterpreter::JustDisplay() {
    std::int32_t frames = 0;
    if (!Read(frames)) return Fail("Can't retrieve data for just display.");
    TrackCommand& command = state_.command;
    command.code = kCommandHold;
    command.frameCount = frames;
    command.skipOnce = 1;
    // Empty slots are skipped, so only the tracks present now get the hold.
    for (int slot = 1; slot <= TrackList::kSlots; ++slot) {
        if (Track* track = tracks_.GetTrack(slot)) track->manipulation = command;
    }
    return Outcome::kDrawAndYield;
}

// Hands state_.command to slot t and records t as the current track, even when the slot is empty.
// With continue 0, the tracks are drawn and control goes back to the loop. Otherwise the first
// step is applied now and the script carries on, so the commands that follow run alongside.
ScriptInterpreter::Outcome ScriptInterpreter::Issue(std::int32_t t, std::int32_t continueFlag) {
    TrackCommand& command = state_.command;
    command.skipOnce = continueFlag != 0 ? 1 : 0;
    run_.currentTrack = static_cast<std::int16_t>(t);
    if (Track* track = SlotTrack(t)) track->manipulation = command;
    if (continueFlag == 0) return Outcome::kDrawAndYield;
    ApplyFirstStep(t);
    return Outcome::kNext;
}

// DoTrackManipulation takes no slot number, so currentTrackNumber is set first. An empty slot is
// skipped, leaving currentTrackNumber as it was.
void ScriptInterpreter::ApplyFirstStep(std::int32_t t) {
    if (SlotTrack(t) == nullptr) return;
    state_.currentTrackNumber = static_cast<std::int16_t>(t);
    manipulator_.DoTrackManipulation();
}

}  // namespace vyr
