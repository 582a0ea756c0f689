/*
 * Opens and closes the view's dialogs: any number of preference sheets, each kept in a list with
 * its window, plus modal Select Port and About runs through the window factory, and one abstract
 * control panel created on first use. Each preference window is given a close callback that finds
 * its sheet by pointer and removes it; CloseAll closes the abstract panel and then the sheets,
 * newest first. Without a window factory, preferences open nothing, the modal dialogs do not run,
 * and the abstract panel exists as state only.
 */
#include "panels/dialog_commands.h"

#include <algorithm>

#include "core/log.h"

namespace vyr {

void DialogCommands::OnOptionsPreferences() {
    LogMessage("Entering OnOptionsPreferences()");
    // Without windows there is nothing to show a sheet in.
    if (windows_ == nullptr) return;
    // The sheet is built before its window because the window binds to it; both travel together in
    // one OpenSheet.
    OpenSheet open;
    open.sheet = std::make_unique<CPreferenceSheet>(settings_, devices_, timer_, host_, com_, showControl_,
                                                    dacNetwork_);
    // Only the address is kept for the callback: ClosePreferences compares it with the stored
    // sheets and never reads through it.
    const CPreferenceSheet* sheet = open.sheet.get();
    // The callback captures this, so a window must not outlive these commands; the destructor's
    // CloseAll takes every window down first.
    open.window = windows_->CreatePreferencesWindow(*open.sheet, [this, sheet] { ClosePreferences(sheet); });
    // On failure `open` goes out of scope here, destroying the new sheet, and nothing is added to
    // sheets_.
    if (open.window == nullptr) {
        LogMessage("OnOptionsPreferences(): Create() failed.");
        return;
    }
    // The first page is the one selected.
    open.sheet->ShowPage(0);
    // Appending keeps sheets_ in opening order, which Sheets() returns as oldest first.
    sheets_.push_back(std::move(open));
}

std::vector<CPreferenceSheet*> DialogCommands::Sheets() const {
    std::vector<CPreferenceSheet*> sheets;
    for (const OpenSheet& open : sheets_) sheets.push_back(open.sheet.get());
    return sheets;
}

void DialogCommands::ClosePreferences(const CPreferenceSheet* sheet) {
    const auto it = std::find_if(sheets_.begin(), sheets_.end(),
                                 [sheet](const OpenSheet& open) { return open.sheet.get() == sheet; });
    if (it == sheets_.end()) return;
    // The window first: it still refers to the sheet while it goes down.
    OpenSheet closing = std::move(*it);
    sheets_.erase(it);
    closing.window.reset();
}

void DialogCommands::OnOptionsSelectport() {
    LogMessage("Entering OnOptionsSelectport()");
    // The dialog lives only for this call and is built even without windows, bound to the device
    // in slot 0.
    CSelectPortDialog dialog(devices_.slots[0].get(), settings_);
    if (windows_ != nullptr) windows_->RunSelectPortDialog(dialog);
}

void DialogCommands::OnAppAbout() {
    if (windows_ != nullptr) windows_->RunAboutBox();
}

void DialogCommands::OnFocusAbstract(Abstract& track) {
    // The panel and its window are made on the first abstract focus only; later focuses reuse
    // them.
    if (abstractControl_ == nullptr) {
        LogMessage("SetTrackFocus(): Creating abstract dialog");
        abstractControl_ = std::make_unique<CAbstractControl>(host_, programDirectory_, random_,
                                                               durability_);
        if (windows_ != nullptr) {
            // Without a factory abstractWindow_ stays null, and the Show below is skipped on every
            // later call.
            abstractWindow_ = windows_->CreateAbstractControlWindow(*abstractControl_, [this] { CloseAbstractControl(); });
        }
    }
    if (abstractWindow_ != nullptr) abstractWindow_->Show();
    // Runs on every focus, after the window is raised, so the panel always shows the newly focused
    // track.
    abstractControl_->LoadFromTrack(track);
}

void DialogCommands::ResetAbstractControl() {
    if (abstractControl_ != nullptr) abstractControl_->Reset();
}

void DialogCommands::OnTrackRemoved(const Track& track) {
    // Only a panel whose track is the removed one, compared by address, lets go of it.
    if (abstractControl_ != nullptr && abstractControl_->abstractTrack() == &track) abstractControl_->Detach();
}

void DialogCommands::CloseAbstractControl() {
    // The window goes before the control it shows.
    abstractWindow_.reset();
    abstractControl_.reset();
}

void DialogCommands::CloseAll() {
    CloseAbstractControl();
    while (!sheets_.empty()) ClosePreferences(sheets_.back().sheet.get());
}

}  // namespace vyr
