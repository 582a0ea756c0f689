/*
 * Fills in the preference pages' tables and handlers. Each slider row pairs a slider id, its edit,
 * its range and tick spacing with a PrefField from the templates below, so PrefSliderPage's Load
 * and OnHScroll read and write a setting through the same two functions. Click handlers change a
 * page's own copy of a switch and the matching setting together, then call Refresh so the window
 * shows the new state. No page reads the settings until CPreferenceSheet::ShowPage first shows it;
 * after that every control writes into the settings the moment it changes.
 */
#include "panels/preferences.h"

#include <algorithm>
#include <cmath>

#include "core/truncation.h"
#include "playback/main_loop.h"

namespace vyr {

namespace {

// A percentage slider's position from a fraction, rounded with halves going
// up (the truncated one is TruncOrZero of the percentage).
int RoundedPercent(float fraction) { return TruncOrZero(std::floor(static_cast<double>(fraction) * 100.0 + 0.5)); }
// The product is formed in double and then narrowed, so 37 gives the float nearest 0.37. Load
// turns that back into a position with RoundedPercent or TruncOrZero.
float FractionOf(int position) {
    return static_cast<float>(position * 0.01);
}

// The fields behind the sliders: a whole number as it is, a fraction as a
// percentage (truncated or rounded when the page loads).
template <std::int32_t Settings::*Field>
constexpr PrefField Whole() {
    // The lambdas capture nothing, so they convert to the plain function pointers PrefField holds.
    // Store writes the position unchecked because PrefSliderPage has already clamped it to the
    // slider's range.
    return {[](const Settings& s) { return static_cast<int>(s.*Field); },
            [](Settings& s, int position) { s.*Field = position; }};
}
template <float Settings::*Field>
constexpr PrefField TruncatedPercentOf() {
    // The float field is promoted to double before the multiply, so the product TruncOrZero
    // receives carries the float's full stored value.
    return {[](const Settings& s) { return TruncOrZero(s.*Field * 100.0); },
            [](Settings& s, int position) { s.*Field = FractionOf(position); }};
}
template <float Settings::*Field>
constexpr PrefField RoundedPercentOf() {
    // Rounding brings back a position whose float lies just below its hundredth. 0.29f is
    // 0.28999999..., so times 100 it is 28.999999..., and adding 0.5 and flooring gives 29.
    return {[](const Settings& s) { return RoundedPercent(s.*Field); },
            [](Settings& s, int position) { s.*Field = FractionOf(position); }};
}
// A scale or delay the running show also uses: its working copy changes with
// the configured value, so the change shows at once, even while a script
// runs with its own.
template <std::int32_t Settings::*Field, std::int32_t Settings::*Working>
constexpr PrefField WholeAndWorking() {
    // The chained assignment gives the configured value and the working copy the same position in
    // one step.
    return {[](const Settings& s) { return static_cast<int>(s.*Field); },
            [](Settings& s, int position) { s.*Field = s.*Working = position; }};
}

// Masks within the one DISPLAY_INVERT word, one per invert check box. LoadOthers tests them and
// OnClick flips them with XOR.
constexpr std::uint16_t kInvertXBit = 0x001;
constexpr std::uint16_t kInvertYBit = 0x010;
constexpr std::uint16_t kScreenInvertBit = 0x100;

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 character.
std::string CutToLimit(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // Byte `limit` is the first byte cut off. The loop backs up past continuation bytes (10xxxxxx)
    // until the cut falls before a lead byte. For "abcdé" with limit 5, é takes bytes 4 and 5, so
    // `end` moves to 4 and the result is "abcd".
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

// Output -------------------------------------------------------------------

const std::array<PrefSlider, 4> CPrefProppageOutput::kSliders{{
    {kLaserScale, 1110, "Laser Scale", 0, 100, 10, WholeAndWorking<&Settings::LASER_SCALE, &Settings::currentLaserScale>()},
    {kVerticalScale, 1114, "Vertical Scale", 0, 100, 10,
     WholeAndWorking<&Settings::VERTICAL_SCALE, &Settings::currentVerticalScale>()},
    {kGlobalDelay, 1305, "Global Delay", 0, 1000, 100,
     WholeAndWorking<&Settings::GLOBAL_DELAY, &Settings::currentGlobalDelay>()},
    {kBlankingShift, 1112, "Blanking Shift", -50, 50, 10, Whole<&Settings::BLANKING_SHIFT>()},
}};

// The row order is the index into checks_: LoadOthers fills checks_ in this order and OnClick
// flips checks_[0]..[5] by position. Reordering the rows breaks both.
const std::array<PrefButton, 9> CPrefProppageOutput::kChecks{{
    {kScreenOn, "Screen On"},
    {kLaserOn, "Laser On"},
    {kFlickerFree, "Flicker Free"},
    {kScriptLoop, "Script Loop"},
    {kBlankClipView, "Blank/Clip View"},
    {kInvertBlanking, "Invert Blanking"},
    {kInvertX, "Invert X"},
    {kInvertY, "Invert Y"},
    {kScreenInvert, "Screen Invert"},
}};

// The first six boxes mirror their own settings. The last three mirror single bits of
// DISPLAY_INVERT.
void CPrefProppageOutput::LoadOthers() {
    const Settings& s = settings_;
    checks_ = {s.DISPLAY_SCREEN != 0,
               s.DISPLAY_LASER != 0,
               s.FLICKER_FREE != 0,
               s.SCRIPT_REPEAT != 0,
               s.BLANK_CLIP_VIEW != 0,
               s.INVERT_BLANKING != 0,
               (s.DISPLAY_INVERT & kInvertXBit) != 0,
               (s.DISPLAY_INVERT & kInvertYBit) != 0,
               (s.DISPLAY_INVERT & kScreenInvertBit) != 0};
}

bool CPrefProppageOutput::Checked(int id) const {
    for (std::size_t i = 0; i < kChecks.size(); ++i) {
        if (kChecks[i].id == id) return checks_[i];
    }
    return false;
}

bool CPrefProppageOutput::OnClick(int id) {
    Settings& s = settings_;
    // Flips the box and returns its new state, so the setting written next follows the box.
    auto flip = [](bool& box) { return box = !box; };
    // XOR flips only the clicked bit. Load then reads every slider and box again and calls Refresh
    // itself, which is why the invert cases return without the Refresh below.
    auto toggleBit = [this, &s](std::uint16_t bit) {
        s.DISPLAY_INVERT = static_cast<std::uint16_t>(s.DISPLAY_INVERT ^ bit);
        Load();
    };
    switch (id) {
        case kScreenOn: s.DISPLAY_SCREEN = flip(checks_[0]) ? 1 : 0; break;
        case kLaserOn:
            // The branch goes by the setting, not by checks_, and the box is set from the setting
            // afterwards. Switching off blanks every occupied slot at once, with the current
            // blanking inversion and colour mode. Empty slots are skipped.
            if (s.DISPLAY_LASER != 0) {
                s.DISPLAY_LASER = 0;
                for (auto& device : devices_.slots) {
                    if (device) device->BlankOutput(s.INVERT_BLANKING, s.COLOR_MODE);
                }
            } else {
                s.DISPLAY_LASER = 1;
            }
            checks_[1] = s.DISPLAY_LASER != 0;
            break;
        case kFlickerFree: s.FLICKER_FREE = flip(checks_[2]) ? 1 : 0; break;
        case kScriptLoop: s.SCRIPT_REPEAT = flip(checks_[3]) ? 1 : 0; break;
        case kBlankClipView: s.BLANK_CLIP_VIEW = flip(checks_[4]) ? 1 : 0; break;
        case kInvertBlanking: s.INVERT_BLANKING = flip(checks_[5]) ? 1 : 0; break;
        case kInvertX: toggleBit(kInvertXBit); return true;
        case kInvertY: toggleBit(kInvertYBit); return true;
        case kScreenInvert: toggleBit(kScreenInvertBit); return true;
        default: return false;
    }
    Refresh();
    return true;
}

// Display Timer ------------------------------------------------------------

const std::array<PrefSlider, 2> CPrefProppageDisplayTimer::kSliders{{
    {kFrameTimer, 1152, "Frame Display Timer Value (in milliseconds)", 0, 1000, 100,
     Whole<&Settings::FRAME_DISPLAY_TIMER_VALUE>()},
    {kPointsPerSecond, 1154, "Points Per Second", 1000, 50000, 10000, Whole<&Settings::OUTPUT_PPS>()},
}};

// Runs after both sliders are stored on every scroll. The rate is therefore applied again and the
// timer reinstalled even when only one slider moved. On failure the new period stays in the
// settings and only the message is shown.
void CPrefProppageDisplayTimer::AfterScroll() {
    ApplyOutputRate(devices_, settings_.OUTPUT_PPS);
    if (!timer_.ReinstallDisplayTimer()) {
        host_.MessageBox("Preferences: Can't re-install DISPLAY_TIMER.", MessageIcon::kInformation);
    }
}

// Color --------------------------------------------------------------------

const std::array<PrefSlider, 6> CPrefProppageColor::kSliders{{
    {1190, 1193, "Red", 1, 100, 10, TruncatedPercentOf<&Settings::MASTER_RED_INTENSITY>()},
    {1191, 1194, "Green", 1, 100, 10, TruncatedPercentOf<&Settings::MASTER_GREEN_INTENSITY>()},
    {1192, 1195, "Blue", 1, 100, 10, TruncatedPercentOf<&Settings::MASTER_BLUE_INTENSITY>()},
    {1202, 1205, "Red", 1, 100, 10, TruncatedPercentOf<&Settings::TTL_THRESHOLD_RED>()},
    {1203, 1206, "Green", 1, 100, 10, TruncatedPercentOf<&Settings::TTL_THRESHOLD_GREEN>()},
    {1204, 1207, "Blue", 1, 100, 10, TruncatedPercentOf<&Settings::TTL_THRESHOLD_BLUE>()},
}};

// The row index is the COLOR_MODE value. The ids skip 1159, so a mode cannot be computed as id
// minus the first id; OnClick searches the table instead.
const std::array<PrefButton, 7> CPrefProppageColor::kModes{{
    {1154, "Normal"},
    {1155, "Invert"},
    {1156, "Monochrome"},
    {1157, "Gray Scale"},
    {1158, "CVL"},
    {1160, "Color TTL"},
    {1161, "RG Invert TTL"},
}};

bool CPrefProppageColor::OnClick(int id) {
    for (std::size_t i = 0; i < kModes.size(); ++i) {
        if (kModes[i].id != id) continue;
        settings_.COLOR_MODE = static_cast<std::uint16_t>(i);
        colorMode = static_cast<int>(i);
        Refresh();
        return true;
    }
    return false;
}

// Live Control -------------------------------------------------------------

const std::array<PrefSlider, 6> CPrefProppageLiveControl::kSliders{{
    {1102, 1103, "Fade In Frames", 1, 100, 10, Whole<&Settings::NUMBER_FADE_IN_FRAMES>()},
    {1101, 1104, "Fade Out Frames", 1, 100, 10, Whole<&Settings::NUMBER_FADE_OUT_FRAMES>()},
    {1307, 1308, "Zoom Increment", 1, 10000, 1000, Whole<&Settings::ZOOM_INCREMENT>()},
    {1303, 1306, "Move Increment", 1, 10000, 1000, Whole<&Settings::MOVE_INCREMENT>()},
    {1309, 1310, "Rotate Increment", 1, 90, 9, Whole<&Settings::ROTATE_INCREMENT>()},
    {1105, 1106, "Inertia", 0, 500, 100, Whole<&Settings::DRAG_INERTIA>()},
}};

// The clamp affects only what the spin shows. DRAG_SPEED itself is not rewritten until
// SetDragSpeed runs.
void CPrefProppageLiveControl::LoadOthers() {
    dragSpeed = std::clamp(settings_.DRAG_SPEED, kDragSpeedMinimum, kDragSpeedMaximum);
    contentDirectory = settings_.CONTENT_DIRECTORY_NAME;
}

void CPrefProppageLiveControl::SetDragSpeed(int position) {
    dragSpeed = std::clamp(position, kDragSpeedMinimum, kDragSpeedMaximum);
    // The setting takes the clamped value, so out-of-range input such as 9 is stored as 7.
    settings_.DRAG_SPEED = dragSpeed;
    Refresh();
}

const std::string& CPrefProppageLiveControl::SetContentDirectory(const std::string& text) {
    // The page and the setting keep the same cut text. The returned reference is to the page's
    // member and changes with the next call.
    contentDirectory = CutToLimit(text, Settings::kContentDirectoryMax);
    settings_.CONTENT_DIRECTORY_NAME = contentDirectory;
    return contentDirectory;
}

// Beam View ----------------------------------------------------------------

const std::array<PrefSlider, 6> CPrefProppageBeamView::kSliders{{
    {1194, 1199, "X Origin", 1, 100, 10, RoundedPercentOf<&Settings::BEAM_ORIGIN_X1>()},
    {1195, 1200, "Y Origin", 1, 100, 10, RoundedPercentOf<&Settings::BEAM_ORIGIN_Y1>()},
    {1196, 1201, "Height", 1, 100, 10, RoundedPercentOf<&Settings::BEAM_HEIGHT_1>()},
    {1202, 1207, "X Origin", 1, 100, 10, RoundedPercentOf<&Settings::BEAM_ORIGIN_X2>()},
    {1203, 1208, "Y Origin", 1, 100, 10, RoundedPercentOf<&Settings::BEAM_ORIGIN_Y2>()},
    {1204, 1209, "Height", 1, 100, 10, RoundedPercentOf<&Settings::BEAM_HEIGHT_2>()},
}};

void CPrefProppageBeamView::LoadOthers() {
    const Settings& s = settings_;
    beamOn1 = s.BEAM_ON_1 != 0;
    beamOn2 = s.BEAM_ON_2 != 0;
    invertX1 = s.BEAM_INVERT_X1 != 0;
    invertX2 = s.BEAM_INVERT_X2 != 0;
    beamMode = s.BEAM_MODE;
    yagView = s.BEAM_YAG_VIEW != 0;
}

bool CPrefProppageBeamView::OnClick(int id) {
    Settings& s = settings_;
    switch (id) {
        case kBeamOn1: beamOn1 = !beamOn1; s.BEAM_ON_1 = beamOn1 ? 1 : 0; break;
        case kBeamOn2: beamOn2 = !beamOn2; s.BEAM_ON_2 = beamOn2 ? 1 : 0; break;
        case kInvertX1: invertX1 = !invertX1; s.BEAM_INVERT_X1 = invertX1 ? 1 : 0; break;
        case kInvertX2: invertX2 = !invertX2; s.BEAM_INVERT_X2 = invertX2 ? 1 : 0; break;
        // The chained assignment sets the setting and the page's mode together. kNormal stores 0
        // and kPoints stores 1.
        case kNormal: beamMode = s.BEAM_MODE = 0; break;
        case kPoints: beamMode = s.BEAM_MODE = 1; break;
        case kYagView: yagView = !yagView; s.BEAM_YAG_VIEW = yagView ? 1 : 0; break;
        default: return false;
    }
    Refresh();
    return true;
}

// ILDA Recording -----------------------------------------------------------

const std::array<PrefButton, 4> CPrefProppageIldaRecording::kPalettes{{
    {1175, "Pangolin"},
    {1176, "Laser Illusions"},
    {1180, "ILDA"},
    {1177, "X29"},
}};

// The frame count is shown as decimal text. The palette and view are the radio indices stored in
// the settings.
void CPrefProppageIldaRecording::Load() {
    framesText = std::to_string(settings_.RECORD_FRAMES_TO_WRITE);
    paletteType = settings_.RECORD_PALETTE_TYPE;
    viewType = settings_.RECORD_VIEW_TYPE;
    Refresh();
}

std::string CPrefProppageIldaRecording::OnChangeFrames(const std::string& text) {
    // An empty edit stores nothing and keeps the edit empty. RECORD_FRAMES_TO_WRITE keeps its last
    // value.
    if (text.empty()) {
        framesText.clear();
        return framesText;
    }
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // At most 1000 fits in four digits once leading zeros are gone.
    const std::size_t first = text.find_first_not_of('0');
    // All zeros, such as "000", become "0". For "0012" the value 12 is stored and the edit keeps
    // "0012".
    const std::string significant = first == std::string::npos ? "0" : text.substr(first);
    // The digit and length tests come before stoi, which short-circuiting guarantees. stoi
    // therefore never sees a sign, a letter or a number too large for int. "1001" passes the
    // length test but fails the limit test.
    if (digits && significant.size() <= 4 && std::stoi(significant) <= kMaxFrames) {
        settings_.RECORD_FRAMES_TO_WRITE = static_cast<std::uint16_t>(std::stoi(significant));
        framesText = text;
    } else {
        // A refused text gives the edit the stored value again. For example "1500" shows the
        // previous count.
        framesText = std::to_string(settings_.RECORD_FRAMES_TO_WRITE);
    }
    return framesText;
}

bool CPrefProppageIldaRecording::OnClick(int id) {
    for (std::size_t i = 0; i < kPalettes.size(); ++i) {
        if (kPalettes[i].id != id) continue;
        // The table index, not the id, is the palette number. 1180 sits at index 2, so the ids are
        // not in palette order.
        paletteType = static_cast<int>(i);
        settings_.RECORD_PALETTE_TYPE = static_cast<std::uint16_t>(i);
        Refresh();
        return true;
    }
    if (id != kWorld && id != kEye) return false;
    viewType = id == kWorld ? 0 : 1;
    settings_.RECORD_VIEW_TYPE = static_cast<std::uint16_t>(viewType);
    Refresh();
    return true;
}

// COM Settings -------------------------------------------------------------

const std::array<const char*, 9> CPrefProppageComSettings::kBaudTexts{
    "1200", "2400", "9600", "14400", "19200", "38400", "56000", "57600", "115200"};
const std::array<const char*, 4> CPrefProppageComSettings::kDataTexts{"5 bits", "6 bits", "7 bits", "8 bits"};
const std::array<const char*, 5> CPrefProppageComSettings::kParityTexts{"None", "Odd", "Even", "Mark", "Space"};
const std::array<const char*, 3> CPrefProppageComSettings::kStopTexts{"1 bit", "1.5 bit", "2 bits"};
const std::array<const char*, 3> CPrefProppageComSettings::kHandshakeTexts{
    "Off", "Software (XON/XOFF)", "Hardware (RTS/CTS)"};
const std::array<const char*, 4> CPrefProppageComSettings::kPortTexts{"COM &1", "COM &2", "COM &3", "COM &4"};

void CPrefProppageComSettings::Load() {
    // The line choice comes from the port's current state rather than from the settings. Only a
    // USE_SERIAL_PORT of exactly 1 counts as enabled.
    choice = port_.ReadBack();
    enabled = settings_.USE_SERIAL_PORT == 1;
    Refresh();
}

bool CPrefProppageComSettings::OnClick(int id) {
    // Matches ids in [first, first + count), and the offset from `first` becomes the index. kBaud1
    // + 2 (1803) picks "9600". Line choices change only `choice`; the port sees them when kApply
    // passes `choice` to it.
    auto in = [id](int first, std::size_t count) { return id >= first && id < first + static_cast<int>(count); };
    if (in(kBaud1, kBaudTexts.size())) {
        choice.baudRate = id - kBaud1;
    } else if (in(kData1, kDataTexts.size())) {
        choice.dataBits = id - kData1;
    } else if (in(kParity1, kParityTexts.size())) {
        choice.parity = id - kParity1;
    } else if (in(kStop1, kStopTexts.size())) {
        choice.stopBits = id - kStop1;
    } else if (in(kHandshake1, kHandshakeTexts.size())) {
        choice.handshake = id - kHandshake1;
    } else if (in(kPort1, kPortTexts.size())) {
        choice.port = id - kPort1;
    } else if (id == kEnabled) {
        enabled = !enabled;
        // Unlike the line choices, the enable box writes its setting at once.
        settings_.USE_SERIAL_PORT = enabled ? 1 : 0;
    } else if (id == kApply) {
        OnButtonComApply();
    } else {
        return false;
    }
    Refresh();
    return true;
}

// The sheet ----------------------------------------------------------------

const std::array<const char*, CPreferenceSheet::kPageCount> CPreferenceSheet::kPageTitles{
    "Output", "Display Timer", "Color", "Live Control", "Beam View", "ILDA Recording", "COM Settings",
    "Show Control"};

// The index follows kPageTitles order, and any other index does nothing. OnSetActive loads a page
// only the first time, so showing it again keeps its current values.
void CPreferenceSheet::ShowPage(int index) {
    switch (index) {
        case 0: output.OnSetActive(); break;
        case 1: displayTimer.OnSetActive(); break;
        case 2: color.OnSetActive(); break;
        case 3: liveControl.OnSetActive(); break;
        case 4: beamView.OnSetActive(); break;
        case 5: ildaRecording.OnSetActive(); break;
        case 6: comSettings.OnSetActive(); break;
        case 7: showControlPage.OnSetActive(); break;
        default: break;
    }
}

}  // namespace vyr
