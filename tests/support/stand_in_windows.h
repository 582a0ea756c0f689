#pragma once

#include <functional>
#include <memory>

#include "panels/dialog_windows.h"

namespace vyr::test {

// Dialog windows that are nothing but their existence: with them the view
// opens its dialogs' state (a preference sheet, the abstract panel) as in the
// window, and a test works the pages as the widgets would.
class StandInWindows final : public DialogWindowFactory {
public:
    std::unique_ptr<DialogWindow> CreateAbstractControlWindow(CAbstractControl&, std::function<void()>) override {
        return std::make_unique<Window>();
    }
    std::unique_ptr<DialogWindow> CreatePreferencesWindow(CPreferenceSheet&, std::function<void()>) override {
        return std::make_unique<Window>();
    }
    void RunSelectPortDialog(CSelectPortDialog&) override {}
    void RunAboutBox() override {}

private:
    struct Window final : DialogWindow {
        void Show() override {}
    };
};

}  // namespace vyr::test
