/*
 * Builds the operator form as a scrolling child covering the left edge_ pixels of the view, and
 * keeps it in step with a FormValues held elsewhere. The build functions record each control in an
 * id-keyed map. Clicks, slider moves and colour edits call onCommand or onSlider and then Refresh.
 * Refresh rewrites every control from the bound values while refreshing_ is set, so its own writes
 * are not taken as operator input. Nothing is shown until Bind passes non-null values, and an
 * event filter on the view resizes the form along with it.
 */
#include "desktop/main_form_widget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "desktop/button_groups.h"

namespace vyr {

namespace {

constexpr int kEditWidth = 34;
constexpr int kCoordinateEditWidth = 50;
constexpr int kEditHeight = 17;

QString SlotText(int slot) { return QString::number(slot); }

}  // namespace

// view is stored as a reference, so it must not be null.
CMainFormWidget::CMainFormWidget(QWidget* view) : QWidget(view), view_(*view) {
    // A dialog's look over the view's dark surface, in a small font so the
    // three groups fit beside the preview.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    QFont small = font();
    small.setPointSizeF(7.0);
    setFont(small);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    column->addWidget(BuildTrackControl());
    auto* lower = new QHBoxLayout;
    lower->setSpacing(4);
    lower->addWidget(BuildPalette());
    lower->addWidget(BuildCoordinates(), 1);
    column->addLayout(lower);
    column->addStretch(1);

    // Too small a window or too narrow a LEFT_PREVIEW_EDGE scrolls the form
    // rather than letting it spill over the preview.
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    // The filter goes on before the first FollowView so every later resize of the view is
    // followed; edge_ is 267 until SetEdge.
    view_.installEventFilter(this);
    FollowView();
    Refresh();
}

QCheckBox* CMainFormWidget::AddCheckBox(int id, const QString& text) {
    auto* box = new QCheckBox(text);
    // A second control with the same id would replace the first in the map while both stay in the
    // layout.
    checkBoxes_[id] = box;
    // clicked comes only from the operator, never from setChecked, so Refresh's writes do not
    // reach Clicked.
    connect(box, &QCheckBox::clicked, this, [this, id] { Clicked(id); });
    return box;
}

QRadioButton* CMainFormWidget::AddRadioButton(int id, const QString& text, QButtonGroup& group) {
    auto* button = new QRadioButton(text);
    radioButtons_[id] = button;
    group.addButton(button, id);
    connect(button, &QRadioButton::clicked, this, [this, id] { Clicked(id); });
    return button;
}

QLineEdit* CMainFormWidget::AddEdit(int id, bool typedInto) {
    auto* edit = new QLineEdit;
    edits_[id] = edit;
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedHeight(kEditHeight);
    if (!typedInto) {
        // Shown values only: they never take the focus, so they never hold
        // on to keys the window's commands need.
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
    }
    return edit;
}

QWidget* CMainFormWidget::BuildTrackControl() {
    auto* group = new QGroupBox(QStringLiteral("Track Control"));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);

    struct BoxRow {
        const char* text;
        int firstId;
    };
    // Ids per slot are consecutive: slot 3 of Track Display is kIdTrackDisplay1 + 2. Column 0
    // holds the label and column n holds slot n, and Refresh uses the same arithmetic.
    const BoxRow rows[] = {{"Track Arm", kIdTrackArm1},
                           {"Track Display", kIdTrackDisplay1},
                           {"Track Effects", kIdTrackEffects1},
                           {"Rotate About 0", kIdRotateAboutZero1}};
    int row = 0;
    for (const BoxRow& boxes : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(boxes.text)), row, 0);
        for (int slot = 1; slot <= TrackList::kSlots; ++slot) {
            grid->addWidget(AddCheckBox(boxes.firstId + slot - 1, SlotText(slot)), row, slot);
        }
        ++row;
    }
    // An exclusive group, so at most one focus radio stays checked.
    focusGroup_ = new QButtonGroup(group);
    grid->addWidget(new QLabel(QStringLiteral("Track Focus")), row, 0);
    for (int slot = 1; slot <= TrackList::kSlots; ++slot) {
        grid->addWidget(AddRadioButton(kIdTrackFocus1 + slot - 1, SlotText(slot), *focusGroup_), row, slot);
    }
    ++row;

    struct SliderRow {
        const char* text;
        int id;
    };
    const SliderRow sliders[] = {{"Track Delay", kIdTrackDelaySlider},   {"Blanking Delay", kIdBlankingDelaySlider},
                                 {"Track Scale", kIdTrackScaleSlider},   {"Frame Repeat", kIdFrameRepeatSlider},
                                 {"Camera Angle", kIdCameraAngleSlider}, {"R", kIdRedSlider},
                                 {"G", kIdGreenSlider},                  {"B", kIdBlueSlider}};
    for (const SliderRow& s : sliders) {
        // Each id in the table needs an entry from FindFormSlider, since its result is
        // dereferenced directly.
        const FormSlider& range = *FindFormSlider(s.id);
        auto* slider = new QSlider(Qt::Horizontal);
        sliders_[s.id] = slider;
        slider->setFixedHeight(kEditHeight + 2);
        slider->setRange(range.minimum, range.maximum);
        slider->setTickInterval(range.tickEvery);
        slider->setTickPosition(QSlider::TicksBelow);
        // Page step equals tick interval, so clicking the groove moves one tick.
        slider->setPageStep(range.tickEvery);
        // The value is set before the connect, so the initial position is never sent.
        slider->setValue(range.initial);
        const int id = s.id;
        // valueChanged also fires from Refresh's setValue; the refreshing_ check keeps each
        // Refresh from echoing every slider back through onSlider.
        connect(slider, &QSlider::valueChanged, this, [this, id](int value) {
            if (refreshing_) return;
            if (onSlider) onSlider(id, value);
            Refresh();
        });
        // Only the R, G and B edits take typing; the others only show values.
        const bool colour = id == kIdRedSlider || id == kIdGreenSlider || id == kIdBlueSlider;
        QLineEdit* edit = AddEdit(range.editId, colour);
        edit->setFixedWidth(kEditWidth);
        if (colour) {
            const int editId = range.editId;
            connect(edit, &QLineEdit::editingFinished, this, [this, editId, id] { ColourEdited(editId, id); });
        }
        grid->addWidget(new QLabel(QString::fromLatin1(s.text)), row, 0);
        // The slider spans columns 1 to 3 and its edit sits in column 4.
        grid->addWidget(slider, row, 1, 1, 3);
        grid->addWidget(edit, row, 4);
        ++row;
    }

    auto* flags = new QHBoxLayout;
    flags->addWidget(AddCheckBox(kIdPointsOnly, QStringLiteral("Points Only")));
    flags->addWidget(AddCheckBox(kIdReverse, QStringLiteral("Reverse")));
    flags->addWidget(AddCheckBox(kIdBeamView, QStringLiteral("Beam View")));
    grid->addLayout(flags, row, 0, 1, 5);
    return group;
}

QWidget* CMainFormWidget::BuildPalette() {
    auto* group = new QGroupBox(QStringLiteral("Color Palette"));
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(0);
    paletteGroup_ = new QButtonGroup(group);
    column->addWidget(AddRadioButton(kIdPalettePangolin, QStringLiteral("Pangolin"), *paletteGroup_));
    column->addWidget(AddRadioButton(kIdPaletteLaserIllusions, QStringLiteral("Laser Illusions"), *paletteGroup_));
    column->addWidget(AddRadioButton(kIdPaletteIlda, QStringLiteral("ILDA"), *paletteGroup_));
    column->addWidget(AddRadioButton(kIdPaletteX29, QStringLiteral("X29"), *paletteGroup_));
    column->addStretch(1);
    return group;
}

QWidget* CMainFormWidget::BuildCoordinates() {
    auto* group = new QGroupBox(QStringLiteral("Coordinates"));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(1);
    grid->addWidget(AddCheckBox(kIdDisplayCoordinates, QStringLiteral("Display Coordinates")), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("From")), 1, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("At")), 1, 2, Qt::AlignHCenter);
    const struct {
        const char* axis;
        int from;
        int at;
    } axes[] = {{"X", kIdFromPointX, kIdAtPointX}, {"Y", kIdFromPointY, kIdAtPointY}, {"Z", kIdFromPointZ, kIdAtPointZ}};
    int row = 2;
    for (const auto& axis : axes) {
        grid->addWidget(new QLabel(QString::fromLatin1(axis.axis)), row, 0);
        // From goes in column 1 and At in column 2; both are display-only.
        for (const auto& [id, column] : {std::pair{axis.from, 1}, std::pair{axis.at, 2}}) {
            QLineEdit* edit = AddEdit(id, false);
            edit->setMinimumWidth(kCoordinateEditWidth);
            grid->addWidget(edit, row, column);
        }
        ++row;
    }
    return group;
}

void CMainFormWidget::Bind(const FormValues* values) {
    values_ = values;
    Refresh();
}

void CMainFormWidget::SetEdge(int leftPreviewEdge) {
    // A negative edge gives a zero-width form: -10 becomes 0.
    edge_ = std::max(0, leftPreviewEdge);
    FollowView();
}

void CMainFormWidget::FollowView() { setGeometry(0, 0, edge_, view_.height()); }

bool CMainFormWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &view_ && event->type() == QEvent::Resize) FollowView();
    // The base result is returned, so the resize still reaches the view.
    return QWidget::eventFilter(watched, event);
}

void CMainFormWidget::Clicked(int id) {
    if (refreshing_) return;
    if (onCommand) onCommand(id);
    // A click the engine refused (an empty slot's Track Arm) must not stay
    // shown as done.
    Refresh();
}

void CMainFormWidget::ColourEdited(int editId, int sliderId) {
    if (refreshing_ || values_ == nullptr) return;
    // at() throws if no edit was registered under editId.
    QLineEdit* edit = edits_.at(editId);
    bool number = false;
    // Surrounding spaces are dropped, so " 42 " gives 42; "4.5" or an empty field fails to parse.
    const int value = edit->text().trimmed().toInt(&number);
    // For example 150, -1 or "abc" are refused, while 0 and 100 are accepted.
    if (!number || value < 0 || value > 100) {
        // The refusal's message box takes the focus away, which ends the
        // editing once more: the old value is back by then.
        edit->setText(QString::number(*values_->SliderValue(sliderId)));
        // Clearing the modified flag lets Refresh overwrite the edit again; the focus and
        // selection then return so the operator can retype.
        edit->setModified(false);
        if (onInvalidInput) onInvalidInput(kColourRangeMessage);
        edit->setFocus();
        edit->selectAll();
        return;
    }
    edit->setModified(false);
    // editingFinished also fires on losing focus, so an unchanged value sends nothing and only
    // redraws.
    if (value != *values_->SliderValue(sliderId) && onSlider) onSlider(sliderId, value);
    Refresh();
}

void CMainFormWidget::Refresh() {
    if (values_ == nullptr) return;
    const FormValues& v = *values_;
    // Every setValue and setChecked below fires signals while this flag is set, and the handlers
    // return early.
    refreshing_ = true;
    auto check = [this](int id, bool on) { checkBoxes_.at(id)->setChecked(on); };
    for (int i = 0; i < TrackList::kSlots; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i);
        // Only exactly 1 shows as checked; any other value shows unchecked.
        check(kIdTrackArm1 + i, v.trackArm[slot] == 1);
        check(kIdTrackDisplay1 + i, v.trackDisplay[slot] == 1);
        check(kIdTrackEffects1 + i, v.trackEffects[slot] == 1);
        check(kIdRotateAboutZero1 + i, v.rotateAboutZero[slot] == 1);
    }
    check(kIdPointsOnly, v.pointsOnly);
    check(kIdReverse, v.reverse);
    check(kIdBeamView, v.beamView);
    check(kIdDisplayCoordinates, v.displayCoordinates);

    // No valid choice shows none.
    CheckButtonOrNone(*focusGroup_, v.focus >= 0 && v.focus < TrackList::kSlots ? kIdTrackFocus1 + v.focus : 0);
    CheckButtonOrNone(*paletteGroup_, v.paletteIndex >= 0 && v.paletteIndex < 4
                                          ? kPaletteRadioIds[static_cast<std::size_t>(v.paletteIndex)]
                                          : 0);

    // Each form slider names its slider and its edit, and both are filled from the same value.
    for (const FormSlider& slider : kFormSliders) {
        const std::int32_t value = *v.SliderValue(slider.id);
        sliders_.at(slider.id)->setValue(value);
        QLineEdit* edit = edits_.at(slider.editId);
        // What the operator is typing stays until the editing ends.
        if (edit->hasFocus() && edit->isModified()) continue;
        const QString text = QString::number(value);
        // Text is compared first so an edit already showing the value is not rewritten, which
        // would reset its cursor.
        if (edit->text() != text) edit->setText(text);
    }

    const std::pair<int, float> coordinates[] = {{kIdFromPointX, v.fromPoint.x}, {kIdFromPointY, v.fromPoint.y},
                                                 {kIdFromPointZ, v.fromPoint.z}, {kIdAtPointX, v.atPoint.x},
                                                 {kIdAtPointY, v.atPoint.y},     {kIdAtPointZ, v.atPoint.z}};
    for (const auto& [id, value] : coordinates) {
        // One decimal place: 1.5 shows "1.5" and 3 shows "3.0".
        const QString text = QString::number(static_cast<double>(value), 'f', 1);
        QLineEdit* edit = edits_.at(id);
        if (edit->text() != text) edit->setText(text);
    }
    refreshing_ = false;
}

// Returns null for an unknown id, unlike the at() lookups used inside the form, which throw.
template <typename Widget>
static Widget* Find(const std::map<int, Widget*>& widgets, int id) {
    const auto it = widgets.find(id);
    return it == widgets.end() ? nullptr : it->second;
}

QCheckBox* CMainFormWidget::CheckBox(int id) const { return Find(checkBoxes_, id); }
QRadioButton* CMainFormWidget::RadioButton(int id) const { return Find(radioButtons_, id); }
QSlider* CMainFormWidget::Slider(int id) const { return Find(sliders_, id); }
QLineEdit* CMainFormWidget::Edit(int id) const { return Find(edits_, id); }

}  // namespace vyr
