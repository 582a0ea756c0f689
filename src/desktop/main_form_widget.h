#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <string>

#include "panels/main_form.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QSlider;

namespace vyr {

// The operator form: the "Track Control", "Color Palette" and "Coordinates"
// groups over the left part of the view, LEFT_PREVIEW_EDGE wide, where the
// preview leaves room for them. The widgets only show the engine's form
// values and pass the operator's clicks on; every change goes through the
// same commands as the keys.
class CMainFormWidget final : public QWidget {
    Q_OBJECT

public:
    // `view` is the widget whose left part the form covers; the form keeps
    // its height.
    explicit CMainFormWidget(QWidget* view);

    // The values shown; null while there is no view.
    void Bind(const FormValues* values);
    // Shows the bound values again.
    void Refresh();
    // The width of the form: the preview's left edge.
    void SetEdge(int leftPreviewEdge);

    // A check box, radio button or button was clicked: its id.
    std::function<void(int command)> onCommand;
    // A slider moved, or a colour edit took a new value.
    std::function<void(int sliderId, int value)> onSlider;
    // An edit refused what was typed into it.
    std::function<void(const std::string& message)> onInvalidInput;

    // The controls by id, for the front end's tests; null for an unknown id.
    QCheckBox* CheckBox(int id) const;
    QRadioButton* RadioButton(int id) const;
    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;

    static constexpr const char* kColourRangeMessage = "Please enter an integer between 0 and 100.";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildTrackControl();
    QWidget* BuildPalette();
    QWidget* BuildCoordinates();
    QCheckBox* AddCheckBox(int id, const QString& text);
    QRadioButton* AddRadioButton(int id, const QString& text, QButtonGroup& group);
    QLineEdit* AddEdit(int id, bool typedInto);
    void Clicked(int id);
    void ColourEdited(int editId, int sliderId);
    void FollowView();

    QWidget& view_;
    QScrollArea* scroll_ = nullptr;
    const FormValues* values_ = nullptr;
    int edge_ = 267;
    bool refreshing_ = false;
    std::map<int, QCheckBox*> checkBoxes_;
    std::map<int, QRadioButton*> radioButtons_;
    std::map<int, QSlider*> sliders_;
    std::map<int, QLineEdit*> edits_;
    QButtonGroup* focusGroup_ = nullptr;
    QButtonGroup* paletteGroup_ = nullptr;
};

}  // namespace vyr
