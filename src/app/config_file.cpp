#include "app/config_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "core/log.h"
#include "core/scanner.h"
#include "core/whole_file.h"

namespace vyr {

namespace {

// ---------------------------------------------------------------------------
// The key table, in file order.

enum class Scan : std::uint8_t {
    kInt,     // "%d" and "%ld": both land in a 32-bit setting, so they read alike
    kFloat,   // "%f"
    kString,  // "%s"
};

enum class Kind : std::uint8_t {
    kPortBase,       // u16; echoed in hexadecimal
    kU16,            // u16: keeps the low 16 bits of the number read, written unsigned
    kI32,            // i32 taken as read
    kI32AsU16,       // i32 taken as read, written as u16
    kWorking,        // i32 read into the working value, written from the configured one
    kBlankingShift,  // i32 keeping the low 8 bits of the number read, signed
    kPercent,        // f32 fraction 0..1, held in the file as a whole percentage
    kF32,            // f32 written with six decimals
    kString,         // the content directory token
};

struct KeyInfo {
    const char* key;
    Scan scan;
    Kind kind;
    const char* label;      // echo label when writing
    const char* readLabel;  // echo label when reading
    std::uint16_t Settings::*u16 = nullptr;
    std::int32_t Settings::*i32 = nullptr;      // configured value
    std::int32_t Settings::*working = nullptr;  // where kWorking values are read to
    float Settings::*f32 = nullptr;
};

constexpr KeyInfo U16(const char* key, const char* label, std::uint16_t Settings::*m) {
    return {key, Scan::kInt, Kind::kU16, label, label, m};
}
constexpr KeyInfo I32(const char* key, const char* label, std::int32_t Settings::*m, Kind kind = Kind::kI32) {
    return {key, Scan::kInt, kind, label, label, nullptr, m};
}
constexpr KeyInfo Working(const char* key, const char* label, std::int32_t Settings::*configured,
                          std::int32_t Settings::*working) {
    return {key, Scan::kInt, Kind::kWorking, label, label, nullptr, configured, working};
}
constexpr KeyInfo Percent(const char* key, const char* label, float Settings::*m) {
    return {key, Scan::kInt, Kind::kPercent, label, label, nullptr, nullptr, nullptr, m};
}
constexpr KeyInfo F32(const char* key, const char* label, float Settings::*m) {
    return {key, Scan::kFloat, Kind::kF32, label, label, nullptr, nullptr, nullptr, m};
}

using S = Settings;

constexpr std::array<KeyInfo, kConfigurationKeyCount> kKeys = {{
    {"PORT_BASE_ADDRESS", Scan::kInt, Kind::kPortBase, "          BasePort: 0x", "          BasePort: 0x",
     &S::PORT_BASE_ADDRESS},
    U16("DISPLAY_LASER", "      DisplayLaser: ", &S::DISPLAY_LASER),
    U16("DISPLAY_SCREEN", "     DisplayScreen: ", &S::DISPLAY_SCREEN),
    U16("FLICKER_FREE", "       FlickerFree: ", &S::FLICKER_FREE),
    U16("INVERT_BLANKING", "    InvertBlanking: ", &S::INVERT_BLANKING),
    U16("SCRIPT_REPEAT", "      ScriptRepeat: ", &S::SCRIPT_REPEAT),
    I32("BLANK/CLIP_VIEW", "   Blank/Clip View: ", &S::BLANK_CLIP_VIEW),
    Working("GLOBAL_DELAY", "       GlobalDelay: ", &S::GLOBAL_DELAY, &S::currentGlobalDelay),
    Working("LASER_SCALE", "        LaserScale: ", &S::LASER_SCALE, &S::currentLaserScale),
    Working("VERTICAL_SCALE", "     VerticalScale: ", &S::VERTICAL_SCALE, &S::currentVerticalScale),
    I32("BLANKING_SHIFT", "     BlankingShift: ", &S::BLANKING_SHIFT, Kind::kBlankingShift),
    I32("FRAME_DISPLAY_TIMER_VALUE", "      DisplayTimer: ", &S::FRAME_DISPLAY_TIMER_VALUE),
    U16("COLOR_MODE", "         ColorMode: ", &S::COLOR_MODE),
    Percent("MASTER_RED_INTENSITY", "         MasterRed: ", &S::MASTER_RED_INTENSITY),
    Percent("MASTER_GREEN_INTENSITY", "       MasterGreen: ", &S::MASTER_GREEN_INTENSITY),
    Percent("MASTER_BLUE_INTENSITY", "        MasterBlue: ", &S::MASTER_BLUE_INTENSITY),
    Percent("TTL_THRESHOLD_RED", "   TTLThresholdRed: ", &S::TTL_THRESHOLD_RED),
    Percent("TTL_THRESHOLD_GREEN", " TTLThresholdGreen: ", &S::TTL_THRESHOLD_GREEN),
    Percent("TTL_THRESHOLD_BLUE", "  TTLThresholdBlue: ", &S::TTL_THRESHOLD_BLUE),
    U16("DISPLAY_INVERT", "      InvertBitmap: ", &S::DISPLAY_INVERT),
    U16("RECORD_FRAMES_TO_WRITE", "      Frames2Write: ", &S::RECORD_FRAMES_TO_WRITE),
    U16("RECORD_PALETTE_TYPE", "     RecordPalette: ", &S::RECORD_PALETTE_TYPE),
    U16("RECORD_VIEW_TYPE", "        RecordView: ", &S::RECORD_VIEW_TYPE),
    I32("NUMBER_FADE_IN_FRAMES", "      FadeInFrames: ", &S::NUMBER_FADE_IN_FRAMES),
    I32("NUMBER_FADE_OUT_FRAMES", "     FadeOutFrames: ", &S::NUMBER_FADE_OUT_FRAMES),
    U16("GLOBAL_FRAME_REPEAT", " GlobalFrameRepeat: ", &S::GLOBAL_FRAME_REPEAT),
    I32("MOVE_INCREMENT", "     MoveIncrement: ", &S::MOVE_INCREMENT),
    I32("ROTATE_INCREMENT", "   RotateIncrement: ", &S::ROTATE_INCREMENT),
    I32("ZOOM_INCREMENT", "     ZoomIncrement: ", &S::ZOOM_INCREMENT),
    I32("DRAG_SPEED", "        Drag Speed: ", &S::DRAG_SPEED),
    {"DRAG_INERTIA", Scan::kInt, Kind::kI32, "      Drag Inertia: ", "       DragInertia: ", nullptr,
     &S::DRAG_INERTIA},
    I32("OUTPUT_PPS", " Points Per Second: ", &S::OUTPUT_PPS),
    F32("BEAM_ORIGIN_X1", "    Beam X1 Origin: ", &S::BEAM_ORIGIN_X1),
    F32("BEAM_ORIGIN_Y1", "    Beam Y1 Origin: ", &S::BEAM_ORIGIN_Y1),
    F32("BEAM_ORIGIN_X2", "    Beam X2 Origin: ", &S::BEAM_ORIGIN_X2),
    F32("BEAM_ORIGIN_Y2", "    Beam Y2 Origin: ", &S::BEAM_ORIGIN_Y2),
    F32("BEAM_HEIGHT_1", "     Beam 1 Height: ", &S::BEAM_HEIGHT_1),
    F32("BEAM_HEIGHT_2", "     Beam 2 Height: ", &S::BEAM_HEIGHT_2),
    I32("BEAM_ON_1", "         Beam 1 On: ", &S::BEAM_ON_1),
    I32("BEAM_ON_2", "         Beam 2 On: ", &S::BEAM_ON_2),
    I32("BEAM_INVERT_X1", "   Beam 1 Invert X: ", &S::BEAM_INVERT_X1),
    I32("BEAM_INVERT_X2", "   Beam 2 Invert X: ", &S::BEAM_INVERT_X2),
    I32("BEAM_YAG_VIEW", "     Beam YAG View: ", &S::BEAM_YAG_VIEW, Kind::kI32AsU16),
    I32("BEAM_MODE", "         Beam Mode: ", &S::BEAM_MODE),
    {"CONTENT_DIRECTORY_NAME", Scan::kString, Kind::kString, " Content Directory: ", " Content Directory: "},
    I32("MAIN_WINDOW_LEFT", "  Main Window Left: ", &S::MAIN_WINDOW_LEFT),
    I32("MAIN_WINDOW_TOP", "   Main Window Top: ", &S::MAIN_WINDOW_TOP),
    I32("MAIN_WINDOW_RIGHT", " Main Window Right: ", &S::MAIN_WINDOW_RIGHT),
    I32("MAIN_WINDOW_BOTTOM", "Main Window Bottom: ", &S::MAIN_WINDOW_BOTTOM),
    I32("LEFT_PREVIEW_EDGE", " Left Preview Edge: ", &S::LEFT_PREVIEW_EDGE),
    I32("COM_PORT_INDEX", "    COM Port Index: ", &S::COM_PORT_INDEX),
    I32("BAUD_RATE_INDEX", "   Baud Rate Index: ", &S::BAUD_RATE_INDEX),
    I32("DATA_BITS_INDEX", "   Data Bits Index: ", &S::DATA_BITS_INDEX),
    I32("PARITY_INDEX", "      Parity Index: ", &S::PARITY_INDEX),
    I32("STOP_BITS_INDEX", "   Stop Bits Index: ", &S::STOP_BITS_INDEX),
    I32("HAND_SHAKE_INDEX", "  Hand Shake Index: ", &S::HAND_SHAKE_INDEX),
    U16("USE_SERIAL_PORT", "   Use Serial Port: ", &S::USE_SERIAL_PORT),
}};

constexpr std::size_t IndexOfKind(Kind kind) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (kKeys[i].kind == kind) return i;
    }
    return kKeys.size();
}
constexpr std::size_t kDirectoryIndex = IndexOfKind(Kind::kString);
static_assert(kDirectoryIndex < kKeys.size());

// Stands in the file for an empty content directory, which a token scan could not read back.
constexpr std::string_view kEmptyDirectoryPlaceholder = "___";

// A value as it stands in the file: the number of an integer key, the number
// of a real key, or the token of the directory key.
struct RawValue {
    std::int32_t number = 0;
    float real = 0.0f;
    std::string text;
};
using RawValues = std::array<RawValue, kConfigurationKeyCount>;

// ---------------------------------------------------------------------------
// Conversions between settings and file values.

// A fraction written as a whole percentage: value x 100 rounded to the
// nearest whole number and kept to 16 bits. Percentages are held as f32
// fractions, and most of them (0.29f, 0.9f ...) lie just below their percent:
// truncating would write 28 for 29 and lose one more percent at every save.
// A product that is not finite writes 0; one beyond the 64-bit range is
// saturated before its low 16 bits are kept.
std::int32_t PercentForFile(float fraction) {
    const double percent = std::round(static_cast<double>(fraction) * 100.0);
    if (!std::isfinite(percent)) return 0;
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    std::int64_t whole;
    if (percent >= kLimit) {
        whole = std::numeric_limits<std::int64_t>::max();
    } else if (percent < -kLimit) {
        whole = std::numeric_limits<std::int64_t>::min();
    } else {
        whole = static_cast<std::int64_t>(percent);
    }
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(whole));
}

RawValues RawFromSettings(const Settings& s) {
    RawValues raw;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const KeyInfo& k = kKeys[i];
        RawValue& v = raw[i];
        switch (k.kind) {
            case Kind::kPortBase:
            case Kind::kU16: v.number = s.*k.u16; break;
            case Kind::kI32:
            case Kind::kWorking:
            case Kind::kBlankingShift: v.number = s.*k.i32; break;
            case Kind::kI32AsU16: v.number = static_cast<std::uint16_t>(s.*k.i32); break;
            case Kind::kPercent: v.number = PercentForFile(s.*k.f32); break;
            case Kind::kF32: v.real = s.*k.f32; break;
            // The setting is a C-style name: it ends at a NUL.
            case Kind::kString: v.text = s.CONTENT_DIRECTORY_NAME.c_str(); break;
        }
    }
    return raw;
}

void ApplyRaw(const RawValues& raw, Settings& s) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const KeyInfo& k = kKeys[i];
        const RawValue& v = raw[i];
        const auto bits = static_cast<std::uint32_t>(v.number);
        switch (k.kind) {
            case Kind::kPortBase:
            case Kind::kU16: s.*k.u16 = static_cast<std::uint16_t>(bits); break;
            case Kind::kI32:
            case Kind::kI32AsU16: s.*k.i32 = v.number; break;
            case Kind::kWorking: s.*k.working = v.number; break;
            case Kind::kBlankingShift: s.*k.i32 = static_cast<std::int8_t>(static_cast<std::uint8_t>(bits)); break;
            case Kind::kPercent: s.*k.f32 = static_cast<float>(bits) / 100.0f; break;
            case Kind::kF32: s.*k.f32 = v.real; break;
            case Kind::kString:
                s.CONTENT_DIRECTORY_NAME = v.text == kEmptyDirectoryPlaceholder ? std::string() : v.text;
                break;
        }
    }
}

// ---------------------------------------------------------------------------
// Formatting, independent of the process locale (the desktop toolkit sets it
// from the environment, which would put commas into "%f").

std::string Decimal(std::int64_t n) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

std::string Hex(std::uint32_t n) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n, 16);
    return std::string(buf, r.ptr);
}

// "%f" of a float, which printf receives as a double.
std::string Fixed6(float f) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f), std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

// "%g": shortest general form with six significant digits.
std::string General6(float f) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f), std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

std::string EchoValue(const KeyInfo& k, const RawValue& v) {
    switch (k.scan) {
        case Scan::kInt:
            return k.kind == Kind::kPortBase ? Hex(static_cast<std::uint32_t>(v.number)) : Decimal(v.number);
        case Scan::kFloat: return General6(v.real);
        case Scan::kString: return v.text;
    }
    return {};
}

std::string Echo(std::string_view title, const RawValues& raw, bool reading) {
    std::string text(title);
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        text += '\n';
        text += reading ? kKeys[i].readLabel : kKeys[i].label;
        text += EchoValue(kKeys[i], raw[i]);
    }
    return text;
}

// ---------------------------------------------------------------------------
// Reading: the file is read whole and scanned as scanf would read it
// (kScanfInteger, kScanfReal), with no undefined behaviour for any input.

// "%s": leading white space, then a token up to the next white space. The
// setting holds at most 199 characters: a longer token is cut there and the
// rest of it skipped, so that nothing inside it is taken for the next "=".
// The token ends at a NUL, as the C string it stands for would.
bool ScanToken(Scanner& in, std::string& out) {
    std::string_view token;
    if (in.ReadWord(Settings::kContentDirectoryMax, token) == Scanner::Word::kEnd) return false;
    out.assign(token.substr(0, token.find('\0')));
    return true;
}

bool HeaderMatches(Scanner& in) {
    constexpr std::size_t kHeaderBuffer = 80;
    std::string taken;
    while (taken.size() < kHeaderBuffer) {
        const int c = in.Get();
        if (c == Scanner::kEnd) {
            taken.push_back('\xFF');  // the end-of-file marker is taken as one character
            break;
        }
        taken.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return taken == kConfigurationHeader;
}

bool ReadValues(Scanner& in, RawValues& raw) {
    if (!HeaderMatches(in)) return false;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (!in.SkipPast('=')) return false;
        bool converted = false;
        switch (kKeys[i].scan) {
            case Scan::kInt: converted = in.ReadInt(raw[i].number, kScanfInteger); break;
            case Scan::kFloat: converted = in.ReadReal(raw[i].real, kScanfReal); break;
            case Scan::kString: converted = ScanToken(in, raw[i].text); break;
        }
        if (!converted) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Keys after the fixed ones: each on its own "KEY=value" line, found by its
// name, so that a file without them (every file written before they existed)
// reads as before and gets their defaults. They are written only when they
// differ from their defaults, so a player that uses none of them writes the
// file it always wrote.

struct NamedKey {
    const char* key;
    const char* label;  // echo label
    std::int32_t Settings::*number = nullptr;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::string Settings::*text = nullptr;
    bool mayBeEmpty = false;
    // A text held in an array of the settings, at `index` (the output slots).
    std::array<std::string, 4> Settings::*texts = nullptr;
    std::size_t index = 0;
};

const std::array<NamedKey, 11> kNamedKeys = {{
    {"OUTPUT_DEVICE_1", "   Output Device 1: ", nullptr, 0, 0, nullptr, true, &S::OUTPUT_DEVICE, 0},
    {"OUTPUT_DEVICE_2", "   Output Device 2: ", nullptr, 0, 0, nullptr, true, &S::OUTPUT_DEVICE, 1},
    {"OUTPUT_DEVICE_3", "   Output Device 3: ", nullptr, 0, 0, nullptr, true, &S::OUTPUT_DEVICE, 2},
    {"OUTPUT_DEVICE_4", "   Output Device 4: ", nullptr, 0, 0, nullptr, true, &S::OUTPUT_DEVICE, 3},
    {"DAC_DISCOVERY", "     DAC Discovery: ", nullptr, 0, 0, &S::DAC_DISCOVERY, true},
    {"DAC_BUFFER_MS", "     DAC Buffer ms: ", &S::DAC_BUFFER_MS, 1, 10000},
    {"OSC_PORT", "          OSC Port: ", &S::OSC_PORT, 0, 65535},
    {"OSC_BIND", "          OSC Bind: ", nullptr, 0, 0, &S::OSC_BIND, false},
    {"OSC_FEEDBACK", "      OSC Feedback: ", nullptr, 0, 0, &S::OSC_FEEDBACK, true},
    {"DMX_UNIVERSE", "      DMX Universe: ", &S::DMX_UNIVERSE, 0, std::numeric_limits<std::int32_t>::max()},
    {"DMX_START_CHANNEL", " DMX Start Channel: ", &S::DMX_START_CHANNEL, 1, 505},
}};

// The text a named key holds in `s` (const or not).
template <class S>
auto& TextOf(const NamedKey& k, S& s) {
    return k.texts != nullptr ? (s.*k.texts)[k.index] : s.*k.text;
}

std::string NamedValue(const NamedKey& k, const Settings& s) {
    return k.number != nullptr ? Decimal(s.*k.number) : TextOf(k, s);
}

bool NamedIsDefault(const NamedKey& k, const Settings& s) {
    static const Settings defaults;
    return NamedValue(k, s) == NamedValue(k, defaults);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsScanSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsScanSpace(text.back())) text.remove_suffix(1);
    return text;
}

// One value of a named key into `s`; false when it is not a valid value.
bool TakeNamed(const NamedKey& k, std::string_view value, Settings& s) {
    if (k.number != nullptr) {
        std::int32_t n = 0;
        const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
        if (r.ec != std::errc{} || r.ptr != value.data() + value.size() || n < k.minimum || n > k.maximum) {
            return false;
        }
        s.*k.number = n;
        return true;
    }
    if (value.empty() && !k.mayBeEmpty) return false;
    if (value.size() > Settings::kContentDirectoryMax || value.find_first_of(" \t") != std::string_view::npos) {
        return false;
    }
    TextOf(k, s) = std::string(value);
    return true;
}

// The lines after the fixed keys: every "KEY=value" line of a named key is
// taken; other lines are left alone. Returns the echo lines of what was read.
std::string ReadNamedKeys(std::string_view rest, Settings& s) {
    std::string echo;
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t end = rest.find('\n', start);
        if (end == std::string::npos) end = rest.size();
        const std::string_view line(rest.data() + start, end - start);
        start = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, eq));
        for (const NamedKey& k : kNamedKeys) {
            if (key != k.key) continue;
            const std::string_view value = Trim(line.substr(eq + 1));
            if (TakeNamed(k, value, s)) {
                echo += '\n';
                echo += k.label;
                echo += value;
            } else {
                LogMessage("OnInitialUpdate(): Invalid value " + std::string(k.key) + "=" + std::string(value) +
                           " in VYR_Player.ini, using its default.");
            }
        }
    }
    return echo;
}

}  // namespace

std::string ConfigurationTempPath(const std::string& path) { return path + ".tmp"; }

bool ReadConfiguration(const std::string& path, Settings& settings) {
    bool restored = false;
    std::string bytes;
    const WholeFileRead read = ReadWholeFile(path, bytes);
    if (read == WholeFileRead::kOpenFailed) {
        LogMessage("OnInitialUpdate(): Unable to open VYR_Player.ini, using defaults.");
    } else {
        Scanner in(bytes);
        RawValues raw;
        if (read != WholeFileRead::kRead || !ReadValues(in, raw)) {
            LogMessage("OnInitialUpdate(): Unable to read VYR_Player.ini, using defaults.");
        } else {
            Settings named = settings;
            const std::string namedEcho = ReadNamedKeys(std::string_view(bytes).substr(in.Position()), named);
            LogMessage(Echo("Read the following values from VYR_Player.ini:", raw, true) + namedEcho);
            ApplyRaw(raw, settings);
            for (const NamedKey& k : kNamedKeys) {
                if (k.number != nullptr) settings.*k.number = named.*k.number;
                if (k.number == nullptr) TextOf(k, settings) = TextOf(k, named);
            }
            LogMessage("OnInitialUpdate(): Initial values restored.");
            restored = true;
        }
    }
    settings.GLOBAL_DELAY = settings.currentGlobalDelay;
    settings.LASER_SCALE = settings.currentLaserScale;
    settings.VERTICAL_SCALE = settings.currentVerticalScale;
    return restored;
}

bool WriteConfiguration(const std::string& path, const Settings& settings, const FileDurability& durability) {
    const RawValues raw = RawFromSettings(settings);
    std::string namedLines;
    std::string namedEcho;
    for (const NamedKey& k : kNamedKeys) {
        if (NamedIsDefault(k, settings)) continue;
        namedLines += std::string(k.key) + "=" + NamedValue(k, settings) + "\r\n";
        namedEcho += "\n" + std::string(k.label) + NamedValue(k, settings);
    }
    LogMessage(Echo("Writing the following values to VYR_Player.ini:", raw, false) + namedEcho);

    const bool placeholder = raw[kDirectoryIndex].text.empty();
    if (placeholder) LogMessage("Content directory name is empty, storing placeholder...");

    const auto write = [&](std::FILE* file) {
        bool ok = std::fputs(kConfigurationHeader, file) >= 0;
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            const KeyInfo& k = kKeys[i];
            std::string line = k.key;
            line += '=';
            switch (k.scan) {
                case Scan::kInt: line += Decimal(raw[i].number); break;
                case Scan::kFloat: line += Fixed6(raw[i].real); break;
                case Scan::kString: line += placeholder ? std::string(kEmptyDirectoryPlaceholder) : raw[i].text; break;
            }
            line += "\r\n";
            // Every line is attempted, even after one has failed.
            if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) ok = false;
        }
        if (!namedLines.empty() && std::fwrite(namedLines.data(), 1, namedLines.size(), file) != namedLines.size()) {
            ok = false;
        }
        return ok;
    };
    switch (ReplaceFile(path, ConfigurationTempPath(path), write, durability)) {
        case ReplaceResult::kReplaced:
            return true;
        case ReplaceResult::kOpenFailed:
            LogMessage("~COrbit3DView(): Unable to open VYR_Player.ini for write.");
            return false;
        default:
            LogMessage("~COrbit3DView(): Unable to write VYR_Player.ini.");
            return false;
    }
}

}  // namespace vyr
