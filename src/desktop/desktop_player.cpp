#include "desktop/desktop_player.h"

#include <QDialog>
#include <QMetaObject>

#include "desktop/main_form_widget.h"
#include "desktop/preview_widget.h"
#include "platform/file_sync.h"

namespace vyr {

DesktopPlayer::DesktopPlayer(SharedLibraryLoader& libraries, MidiService& midi, PlayerPaths paths)
    : host_(frame_),
      serialPort_(host_),
      liveWindows_(frame_, [this](int command) { WithView([command](COrbit3DView& view) { view.OnCommand(command); }); }),
      application_(host_, libraries, midi, SystemFileDurability(), std::move(paths), &liveWindows_,
                   &serialPort_, ShowControlServices{&osc_, &dmx_}, &dacNetwork_) {
    frame_.onCommand = [this](int command) { WithView([command](COrbit3DView& view) { view.OnCommand(command); }); };
    frame_.onClose = [this] { return CloseRequested(); };
    frame_.View().onRepaint = [this] { WithView([](COrbit3DView& view) { view.OnPaint(); }); };
    host_.onTimer = [this](int id) { WithView([id](COrbit3DView& view) { view.OnTimer(id); }); };
    PreviewWidget& preview = frame_.View();
    preview.onLeftButtonDown = [this](int x, int y) {
        WithView([x, y](COrbit3DView& view) { view.OnLButtonDown(x, y); });
    };
    preview.onMouseMove = [this](int x, int y) { WithView([x, y](COrbit3DView& view) { view.OnMouseMove(x, y); }); };
    preview.onLeftButtonUp = [this] { WithView([](COrbit3DView& view) { view.OnLButtonUp(); }); };
    CMainFormWidget& form = frame_.Form();
    form.onCommand = frame_.onCommand;
    form.onSlider = [this](int id, int value) {
        WithView([id, value](COrbit3DView& view) { view.mainForm().SetSliderValue(id, value); });
    };
    form.onInvalidInput = [this](const std::string& message) { host_.MessageBox(message, MessageIcon::kError); };
    application_.SetDialogWindows(&dialogWindows_);
}

template <typename Call>
void DesktopPlayer::WithView(Call call) {
    COrbit3DView* view = View();
    if (view == nullptr) return;
    ++viewCallDepth_;
    call(*view);
    --viewCallDepth_;
    if (viewCallDepth_ == 0 && closePending_) {
        closePending_ = false;
        QMetaObject::invokeMethod(&frame_, [this] { frame_.close(); }, Qt::QueuedConnection);
    }
}

bool DesktopPlayer::CloseRequested() {
    if (viewCallDepth_ > 0) {
        closePending_ = true;
        return false;
    }
    frame_.Form().Bind(nullptr);
    application_.Close();
    return true;
}

bool DesktopPlayer::Start(const std::vector<std::string>& words) {
    if (!application_.Start(words)) return false;
    if (COrbit3DView* view = View()) {
        CMainFormWidget& form = frame_.Form();
        form.SetEdge(view->settings().LEFT_PREVIEW_EDGE);
        form.Bind(&view->form());
    }
    // A window the start-up opened (the live control panel of a live control
    // file named on the command line) belongs to the main window; mapped
    // before it, a window manager would stack the main window over it. It is
    // shown again once its owner is up, so that it opens above it.
    std::vector<QDialog*> early;
    for (QDialog* window : frame_.findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (!window->isVisible()) continue;
        window->hide();
        early.push_back(window);
    }
    frame_.show();
    for (QDialog* window : early) window->show();
    // Showing lays the window out; the surface takes the view's size before
    // the first repaint instead of after the resize it would wait for.
    frame_.View().SyncSurface();
    if (COrbit3DView* view = View()) view->OnPaint();
    return true;
}

}  // namespace vyr
