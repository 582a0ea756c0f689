/*
 * Keeps the live control panel's state: 12 pages of 48 button slots, each slot owning a script
 * stream and a label read from a live control file, plus the flags the window draws and three
 * slider values written through to Settings. Pressing a button lends its stream to the shared
 * ScriptState, marks a new selection and sets the document title. Discard closes the ScriptState
 * whenever it still uses a stream that a slot is about to free. Changes end in Refresh, which
 * reaches the window only once one has been attached.
 */
#include "panels/live_control.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <new>
#include <optional>

#include "core/log.h"
#include "core/scanner.h"
#include "core/whole_file.h"

namespace vyr {

namespace {

// Either header is accepted as the file's first token.
constexpr std::string_view kHeader = "VYR_PLAYER_LIVE_CONTROL";
constexpr std::string_view kOldHeader = "VANTREL_3D_LIVE_CONTROL";
constexpr std::string_view kPageKeyword = "PAGE";
// Must stand as its own token; the rest of its line is then skipped.
constexpr std::string_view kComment = "//";

// Runs of non-white-space characters, in order, however long: each entry
// checks the length of its own tokens.
std::optional<std::string_view> NextToken(Scanner& in) {
    std::string_view token;
    // npos puts no cap on the token's length, so callers check sizes themselves.
    if (in.ReadWord(std::string_view::npos, token) == Scanner::Word::kEnd) return std::nullopt;
    return token;
}

// The integer a token begins with (an optional sign, then decimal digits),
// held at the bounds of a 64-bit number; nothing when it has no digits.
std::optional<std::int64_t> LeadingInteger(std::string_view token) {
    std::int64_t value = 0;
    if (!Scanner(token).ReadInteger(value, NumberEnd::kLeadingPart)) return std::nullopt;
    return value;
}

}  // namespace

CLiveControl::CLiveControl(Host& host, Settings& settings, ScriptState& script, PlayState& play, PlaybackLoop& loop,
                           StopScriptFunction stopScript)
    : host_(host), settings_(settings), script_(script), play_(play), loop_(loop), stopScript_(std::move(stopScript)) {}

CLiveControl::~CLiveControl() {
    // The window goes first: it must not show a panel that is half gone.
    window_.reset();
    // Each slot goes through Discard, so the ScriptState is closed if it still uses one of these
    // streams.
    for (LivePage& page : pages_) {
        for (auto& slot : page.buttons) Discard(slot);
    }
}

void CLiveControl::AttachWindow(std::unique_ptr<LiveControlWindow> window) {
    window_ = std::move(window);
    Refresh();
}

void CLiveControl::Refresh() {
    if (window_) window_->Refresh();
}

const LiveButton* CLiveControl::Button(int page, int button) const {
    // Pages and buttons are 1-based; out of range or an empty slot gives null.
    if (page < 1 || page > kPages || button < 1 || button > kButtons) return nullptr;
    return pages_[static_cast<std::size_t>(page - 1)].buttons[static_cast<std::size_t>(button - 1)].get();
}

void CLiveControl::Discard(std::unique_ptr<LiveButton>& slot) {
    if (!slot) return;
    // Compared by address: the ScriptState borrows the slot's stream without owning it.
    if (script_.stream == slot->stream.get()) {
        // The view still runs this button's script; it must not keep a
        // stream that is about to go.
        script_.Close();
        script_.playing = false;
        play_.tracksBusy = false;
    }
    slot.reset();
}

bool CLiveControl::ReadCLVFile(const std::string& path) {
    std::string text;
    // All three results are handled; only kRead continues.
    switch (ReadWholeFile(path, text)) {
        case WholeFileRead::kOpenFailed:
            LogMessage("ReadCLVFile(): Unable to open file " + path);
            return false;
        case WholeFileRead::kReadFailed:
            LogMessage("ReadCLVFile(): Unable to read header for " + path);
            return false;
        case WholeFileRead::kRead: break;
    }
    Scanner tokens(text);
    const std::optional<std::string_view> header = NextToken(tokens);
    // The length is checked before the header is compared with the two accepted headers.
    if (!header || header->size() > kMaxHeader || (*header != kHeader && *header != kOldHeader)) {
        LogMessage("ReadCLVFile(): Invalid header info for " + path);
        return false;
    }

    // Only the declared-page flags start over per file; pageButtonEnabled and currentPage keep
    // earlier values unless ClearButtons ran first.
    pageEnabled.fill(0);
    // The number given to an entry written as 0; it restarts at 1 on each PAGE.
    int automatic = 1;
    // Entries need a page: the table has pages 1..12 only.
    bool pageDeclared = false;
    for (std::optional<std::string_view> token = NextToken(tokens); token; token = NextToken(tokens)) {
        // Applies to keywords and button numbers; file names and labels have their own limits
        // below.
        if (token->size() > kMaxNumberToken) {
            LogMessage("ReadCLVFile(): Entry too long in " + path);
            return false;
        }
        if (*token == kComment) {
            tokens.SkipLine();
            continue;
        }
        if (*token == kPageKeyword) {
            const std::optional<std::string_view> numberToken = NextToken(tokens);
            const std::optional<std::int64_t> page =
                numberToken && numberToken->size() <= kMaxNumberToken ? LeadingInteger(*numberToken) : std::nullopt;
            if (!page) {
                LogMessage("ReadCLVFile(): Error while reading " + path);
                return false;
            }
            if (*page < 1 || *page > kPages) {
                LogMessage("ReadCLVFile(): Invalid page number " + std::to_string(*page));
                return false;
            }
            // For "PAGE 3": currentPage becomes 3 and index 2 of both page flag arrays is set.
            currentPage = static_cast<std::uint16_t>(*page);
            pageEnabled[static_cast<std::size_t>(*page - 1)] = 1;
            pageButtonEnabled[static_cast<std::size_t>(*page - 1)] = true;
            pageDeclared = true;
            automatic = 1;
            continue;
        }

        // A button entry: number, script file name, label.
        const std::int64_t read = LeadingInteger(*token).value_or(0);
        // Any number outside 0..48 is refused as it was written; a number
        // cut to 16 bits could land on a real button.
        if (read < 0 || read > kButtons) {
            // The value is logged as read, before any narrowing.
            LogMessage("ReadCLVFile(): Invalid button number " + std::to_string(read));
            return false;
        }
        const std::optional<std::string_view> fileName = NextToken(tokens);
        // The label is only looked for when a file name was found.
        const std::optional<std::string_view> label = fileName ? NextToken(tokens) : std::nullopt;
        if (!label) {
            // The file ends inside the entry: there is nothing to load.
            LogMessage("ReadCLVFile(): Incomplete button entry at the end of " + path);
            // Unlike the other errors this ends the loop, so SelectPage(1) still runs and the read
            // counts as successful.
            break;
        }
        // Worked example: after PAGE, entries numbered 0, 0, 5, 0 land on buttons 1, 2, 5 and 6;
        // once 48 is reached automatic stays 48, so another 0 entry replaces button 48.
        const int number = read == 0 ? automatic : static_cast<int>(read);
        automatic = std::min(number + 1, kButtons);
        // Checked only once the entry is read in full, so the number in the message is the
        // resolved one.
        if (!pageDeclared) {
            LogMessage("ReadCLVFile(): No page declared for button " + std::to_string(number));
            return false;
        }
        // The content directory and file name are joined as they stand, with no separator added.
        const std::string scriptPath = settings_.CONTENT_DIRECTORY_NAME + std::string(*fileName);
        if (fileName->size() > kMaxPath || scriptPath.size() > kMaxPath) {
            LogMessage("ReadCLVFile(): Script path too long for button " + std::to_string(number));
            return false;
        }
        if (label->size() > kMaxLabel) {
            LogMessage("ReadCLVFile(): Label too long for button " + std::to_string(number));
            return false;
        }
        // nothrow new returns null instead of throwing, which the next check reports.
        std::unique_ptr<LiveButton> record(new (std::nothrow) LiveButton);
        if (!record) {
            LogMessage("ReadCLVFile(): Unable to allocate table memory for button " + std::to_string(number));
            return false;
        }
        // Each script is opened at load time; one that fails ends the read, keeping the buttons
        // already loaded.
        record->stream = ScriptStream::Open(scriptPath);
        if (!record->stream) {
            LogMessage("ReadCLVFile(): Unable to open CTS file " + scriptPath);
            return false;
        }
        record->label = std::string(*label);
        // A repeated number replaces the earlier record; Discard first frees the ScriptState if it
        // was using that record's stream.
        auto& slot = pages_[static_cast<std::size_t>(currentPage - 1)].buttons[static_cast<std::size_t>(number - 1)];
        Discard(slot);
        slot = std::move(record);
    }
    // Page 1 is shown even when the file never declared it; its buttons are then all greyed.
    SelectPage(1);
    return true;
}

void CLiveControl::PressButton(int n) {
    // Before any page is selected currentPage is 0, so a press does nothing.
    if (currentPage < 1 || currentPage > kPages || n < 1 || n > kButtons) return;
    LivePage& page = pages_[static_cast<std::size_t>(currentPage - 1)];
    LiveButton* record = page.buttons[static_cast<std::size_t>(n - 1)].get();
    if (record == nullptr) return;
    // The running script is not restarted by its own button.
    if (record->stream.get() == script_.stream) return;

    // buttonPushed describes the current page only, while selectedButton is remembered per page.
    if (page.selectedButton >= 1 && page.selectedButton <= kButtons) {
        buttonPushed[static_cast<std::size_t>(page.selectedButton - 1)] = false;
    }
    buttonPushed[static_cast<std::size_t>(n - 1)] = true;
    page.selectedButton = static_cast<std::uint16_t>(n);

    // The preview is cleared and every device blanked before the new script starts.
    loop_.ClearPreview();
    loop_.BlankAllDevices();

    // The script it replaces starts from its first line when it is chosen
    // again; so does this one, whatever stopped it last time.
    if (script_.stream != nullptr) script_.stream->Rewind();
    // The new script starts from its first line.
    record->stream->Rewind();
    // The record keeps ownership of the stream, which is why Discard must close the ScriptState
    // before freeing a record.
    script_.Borrow(*record->stream);
    script_.playing = true;
    play_.tracksBusy = false;
    script_.headerPending = true;

    labelText = record->label;
    // The flag stays set until LiveControlCommands clears it, once the selection has been shown.
    newSelection = 1;
    queButton = static_cast<std::uint16_t>(n);
    // The pressed button's label becomes the document title.
    host_.SetDocumentTitle(labelText);
    Refresh();
}

void CLiveControl::SelectPage(int n) {
    if (n < 1 || n > kPages) return;
    // The previous page button pops out before the new one is pushed in.
    if (currentPage >= 1 && currentPage <= kPages) pageButtonPushed[static_cast<std::size_t>(currentPage - 1)] = false;
    currentPage = static_cast<std::uint16_t>(n);
    pageButtonPushed[static_cast<std::size_t>(n - 1)] = true;
    const LivePage& page = pages_[static_cast<std::size_t>(n - 1)];
    // A button is enabled only if its slot holds a record; none is shown pushed, whatever the
    // page's selectedButton says.
    for (std::size_t b = 0; b < kButtons; ++b) {
        buttonEnabled[b] = page.buttons[b] != nullptr;
        buttonPushed[b] = false;
    }
    Refresh();
}

void CLiveControl::NextPage() {
    int page = currentPage;
    // Up to 13 steps walk the whole ring back to the start, so when only the current page is
    // declared it is selected again; with no declared page nothing changes. From page 12 with page
    // 2 declared: 1 is skipped, 2 is selected.
    for (int step = 0; step <= kPages; ++step) {
        page = page >= kPages ? 1 : page + 1;
        if (pageEnabled[static_cast<std::size_t>(page - 1)] != 0) {
            SelectPage(page);
            return;
        }
    }
}

void CLiveControl::PreviousPage() {
    int page = currentPage;
    for (int step = 0; step <= kPages; ++step) {
        // From currentPage 0 the search starts at page 12.
        page = page <= 1 ? kPages : page - 1;
        if (pageEnabled[static_cast<std::size_t>(page - 1)] != 0) {
            SelectPage(page);
            return;
        }
    }
}

void CLiveControl::ClearButtons() {
    for (LivePage& page : pages_) {
        for (auto& slot : page.buttons) Discard(slot);
    }
    // pageEnabled, currentPage and each page's selectedButton are left as they are.
    buttonEnabled.fill(false);
    buttonPushed.fill(false);
    pageButtonEnabled.fill(false);
    pageButtonPushed.fill(false);
    Refresh();
}

void CLiveControl::OnClose() {
    // The script stops before the buttons go, so no record is freed while the ScriptState still
    // uses its stream.
    if (stopScript_) stopScript_("");
    ClearButtons();
}

// Inverted and clamped: value 1 gives position 100, 100 gives 1, and 0 or 500 give 100 and 1.
int CLiveControl::FadePosition(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(101 - value, 1, 100)); }

int CLiveControl::FrameRepeatPosition(std::int64_t value) {
    // Any value outside 0..100, -1 among them, gives the bottom position 101; 0 gives 100 and 100
    // gives 0.
    if (value < 0 || value > 100) return 101;
    return static_cast<int>(100 - value);
}

void CLiveControl::LoadGlobalSettings() {
    fadeIn = static_cast<std::uint32_t>(settings_.NUMBER_FADE_IN_FRAMES);
    fadeOut = static_cast<std::uint32_t>(settings_.NUMBER_FADE_OUT_FRAMES);
    // A stored repeat above 100 (65535 among them) is the bottom position, -1.
    frameRepeat = settings_.GLOBAL_FRAME_REPEAT > 100 ? -1 : settings_.GLOBAL_FRAME_REPEAT;
    Refresh();
}

void CLiveControl::OnSliders(int fadeInPosition, int fadeOutPosition, int frameRepeatPosition) {
    // The inverse of FadePosition: position 1 gives 100 frames and position 100 gives 1.
    fadeIn = static_cast<std::uint32_t>(101 - std::clamp(fadeInPosition, 1, 100));
    fadeOut = static_cast<std::uint32_t>(101 - std::clamp(fadeOutPosition, 1, 100));
    // Position 0 gives 100 and position 101 gives -1.
    frameRepeat = 100 - std::clamp(frameRepeatPosition, 0, 101);
    settings_.NUMBER_FADE_IN_FRAMES = static_cast<std::int32_t>(fadeIn);
    settings_.NUMBER_FADE_OUT_FRAMES = static_cast<std::int32_t>(fadeOut);
    // -1 is kept as its 16-bit pattern, 65535.
    settings_.GLOBAL_FRAME_REPEAT = static_cast<std::uint16_t>(frameRepeat);
    Refresh();
}

void CLiveControl::OnNcRButtonDown() const {
    // Only logs the cued button; no state changes.
    LogMessage("CLiveControl::OnNcRButtonDown() - Que button " + std::to_string(queButton) + " currently selected.");
}

}  // namespace vyr
