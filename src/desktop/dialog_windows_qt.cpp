/*
 * Builds the Qt windows for the player's dialogs over state objects owned elsewhere: the abstract
 * control panel, the tabbed preference sheet, the port address choice and the about box. Each
 * widget is named by its control id, user actions are forwarded to the state object's handlers by
 * that id, and each dialog registers a refresh callback on the state so later changes are pushed
 * back into the widgets with their signals blocked. QtDialogWindows creates the modeless dialogs
 * and hands back a QtDialogWindow that owns each one's lifetime. Unbind must run before a dialog
 * or its state goes away, so that no widget signal or state callback reaches the other side
 * afterwards.
 */
#include "desktop/dialog_windows_qt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "desktop/button_groups.h"
#include "desktop/output_device_choice_qt.h"
#include "desktop/qt_text.h"

namespace vyr {

namespace {

QString IdName(int id) {
    return QString::number(id);
}

// A window over state it does not own: destroying it takes the dialog down,
// at once or, while the dialog is reporting its own closing, once that
// report has returned.
class QtDialogWindow final : public DialogWindow {
public:
    // Keeps a QPointer rather than a raw pointer, so a dialog that Qt has already destroyed reads
    // as null here instead of dangling.
    explicit QtDialogWindow(ClosableDialog* dialog) : dialog_(dialog) {}
    ~QtDialogWindow() override {
        // The dialog may already be gone, for instance with its parent window, and then there is
        // nothing left to take down.
        if (dialog_ == nullptr) return;
        // Cleared first so that tearing the dialog down cannot report a close back to the owner
        // that is destroying this window.
        dialog_->onClose = nullptr;
        // The state it shows goes right after this window.
        dialog_->Unbind();
        // Closing() stays true once a close event has arrived, and the onClose report may still be
        // running on the stack. Deleting then would free the dialog under that call, so it is
        // hidden and left for the event loop to delete.
        if (dialog_->Closing()) {
            dialog_->hide();
            dialog_->deleteLater();
        } else {
            delete dialog_.data();
        }
    }
    void Show() override {
        // Raising and activating brings back to the front a dialog that is already open behind
        // other windows.
        if (dialog_ == nullptr) return;
        dialog_->show();
        dialog_->raise();
        dialog_->activateWindow();
    }

private:
    QPointer<ClosableDialog> dialog_;
};

// Checks the button of `index` in `group` (its buttons' ids are their
// indices), or none for an index outside it.
void CheckIndex(QButtonGroup* group, int index) { CheckButtonOrNone(*group, index); }

QRadioButton* Radio(const QString& text, int id, QButtonGroup* group, int index) {
    auto* radio = new QRadioButton(text);
    radio->setObjectName(IdName(id));
    group->addButton(radio, index);
    return radio;
}

QLineEdit* ValueEdit(int id) {
    auto* edit = new QLineEdit;
    edit->setObjectName(IdName(id));
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(52);
    return edit;
}

// The program's icon: beams fanning out of a scanner.
QPixmap ProgramIcon() {
    // Starts from a transparent 32 by 32 pixmap, so only the circle and the beams are drawn.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(10, 10, 40));
    painter.setPen(QPen(QColor(180, 180, 200), 1));
    painter.drawEllipse(1, 1, 30, 30);
    const QColor beams[] = {QColor(255, 40, 40), QColor(40, 255, 40), QColor(60, 120, 255), QColor(255, 220, 40)};
    for (int i = 0; i < 4; ++i) {
        painter.setPen(QPen(beams[i], 2));
        // Four beams spread 40 degrees apart, from -60 to 60 degrees. For i = 0 the end is at
        // about (16 - 11.3, 26 - 10) = (4.7, 16), and for i = 3 it is mirrored to about (27.3,
        // 16), so the fan opens upward from the point (16, 26).
        const double angle = (-60.0 + 40.0 * i) * 3.14159265359 / 180.0;
        painter.drawLine(QPointF(16, 26), QPointF(16 + 13 * std::sin(angle), 26 - 20 * std::cos(angle)));
    }
    return pixmap;
}

}  // namespace

void ClosableDialog::Unbind() {
    // The guard lets both the owning window and the dialog's own destructor call this, with only
    // the first call doing the work.
    if (!bound_) return;
    bound_ = false;
    // Every child's connections are dropped, so no slider, button or edit can call into the state
    // while the dialog is being taken down.
    for (QObject* child : findChildren<QObject*>()) child->disconnect();
    // ReleaseState then clears the callbacks the state holds into this dialog, which is the other
    // direction of the binding.
    ReleaseState();
}

void ClosableDialog::closeEvent(QCloseEvent* event) {
    // The close is always accepted. Closing() now stays true, which makes a later QtDialogWindow
    // destructor defer the delete.
    event->accept();
    // A second close event, for instance from the CLOSE button after the window's close box,
    // reports nothing again.
    if (closing_) return;
    closing_ = true;
    // The report is copied out first: if it destroys the QtDialogWindow, that destructor clears
    // onClose while the copy is still running.
    if (std::function<void()> report = onClose) report();
}

// Abstract control panel ----------------------------------------------------

AbstractControlDialog::AbstractControlDialog(CAbstractControl& panel, QWidget* parent)
    : ClosableDialog(parent), panel_(panel) {
    setWindowTitle("Abstract Control Panel");
    setObjectName("106");
    // Modeless, so the panel stays usable beside the main window and the view keeps running.
    setModal(false);

    // A column per slider: the slider, its edit and the text under it.
    auto column = [this](int slider) {
        // The slider index picks its row in kAbstractSliders, and the same index is used for
        // sliders_, edits_ and the panel's positions and edits arrays.
        const AbstractSliderInfo& info = kAbstractSliders[static_cast<std::size_t>(slider)];
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        auto* s = new QSlider(Qt::Vertical);
        s->setObjectName(IdName(info.id));
        // The top end is the largest value: the widget shows the value,
        // the panel keeps the position the value comes from.
        s->setRange(info.maxPosition - info.maxPosition, info.maxPosition - info.minPosition);
        s->setTickInterval(info.tickEvery);
        s->setTickPosition(QSlider::TicksRight);
        s->setFixedHeight(110);
        s->setMinimumWidth(52);
        connect(s, &QSlider::valueChanged, this,
                [this, id = info.id, top = info.maxPosition](int value) { panel_.MoveSlider(id, top - value); });
        QLineEdit* edit = ValueEdit(info.editId);
        auto* label = new QLabel(info.label);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        box->addWidget(s, 0, Qt::AlignHCenter);
        box->addWidget(edit, 0, Qt::AlignHCenter);
        box->addWidget(label, 0, Qt::AlignHCenter);
        // These writes need the vectors sized beforehand. The assign calls below run before column
        // is first called, and swapping that order would index empty vectors.
        sliders_[static_cast<std::size_t>(slider)] = s;
        edits_[static_cast<std::size_t>(slider)] = edit;
        return box;
    };
    // Sized before any group or column is built, because column fills the entries by slider index.
    sliders_.assign(kAbstractSliderCount, nullptr);
    edits_.assign(kAbstractSliderCount, nullptr);

    // Each member is a slider index, and the box's row is a QHBoxLayout, which the envelope block
    // below relies on.
    auto group = [&column](const char* title, std::initializer_list<int> members) {
        auto* box = new QGroupBox(title);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(4, 4, 4, 4);
        for (int slider : members) row->addLayout(column(slider));
        return box;
    };
    auto radios = [this](const char* title, QButtonGroup*& buttons, const std::vector<std::pair<int, QString>>& ids,
                         int columns) {
        auto* box = new QGroupBox(title);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setSpacing(2);
        // The new group is returned through the reference argument, so the formula_, zAxis_ and
        // shift_ members are set here.
        buttons = new QButtonGroup(this);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const int index = static_cast<int>(i);
            // Buttons fill the grid row by row. With 4 columns, button 5 (index 5) goes to row 1,
            // column 1; the button group ids are the indices that CheckIndex later uses.
            grid->addWidget(Radio(ids[i].second, ids[i].first, buttons, index), index / columns, index % columns);
        }
        return box;
    };

    std::vector<std::pair<int, QString>> formulaIds, zAxisIds, shiftIds;
    // Each radio's object name is its control id, counted up from the first id. That name is what
    // buttonClicked sends on to OnCommand below.
    for (int i = 0; i < 8; ++i) formulaIds.emplace_back(kIdAbsFormula1 + i, QString::number(i + 1));
    for (int i = 0; i < 8; ++i) zAxisIds.emplace_back(kIdAbsZAxis1 + i, QString::number(i + 1));
    for (std::size_t i = 0; i < kAbsShiftIds.size(); ++i) {
        shiftIds.emplace_back(kAbsShiftIds[i], QString::number(static_cast<int>(i) + 1));
    }

    auto* top = new QHBoxLayout;
    top->addWidget(group("Channel 1", {kSliderGain1, kSliderOffset1, kSliderDelta1}));
    top->addWidget(group("Channel 2", {kSliderGain2, kSliderOffset2, kSliderDelta2}));
    top->addWidget(group("Channel 3", {kSliderGain3, kSliderOffset3, kSliderDelta3}));
    QGroupBox* envelope = group("Envelope", {kSliderEnvelopeSpeed, kSliderEnvelopeDepth});
    {
        envelope_ = new QButtonGroup(this);
        auto* types = new QVBoxLayout;
        types->addWidget(Radio("Sine", kIdAbsSine, envelope_, 0));
        types->addWidget(Radio("Square", kIdAbsSquare, envelope_, 1));
        types->addStretch();
        // The envelope box's layout is the QHBoxLayout made by group, so the cast holds. The radio
        // column is placed to the right of the two slider columns.
        static_cast<QHBoxLayout*>(envelope->layout())->addLayout(types);
    }
    top->addWidget(envelope);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(group("Color", {kSliderColorSpeed, kSliderRedOffset, kSliderGreenOffset, kSliderBlueOffset}));
    bottom->addWidget(group("Blanking", {kSliderBlankSpeed, kSliderBlankSpot}));
    QGroupBox* zAxis = group("Z Axis", {kSliderZAxisGain, kSliderZAxisOffset});
    bottom->addWidget(zAxis);
    // The points-per-frame slider stands alone, outside any group box.
    bottom->addLayout(column(kSliderPointsPerFrame));

    auto* choices = new QVBoxLayout;
    choices->addWidget(radios("Formula", formula_, formulaIds, 4));
    choices->addWidget(radios("Z Axis", zAxis_, zAxisIds, 4));
    choices->addWidget(radios("Shift", shift_, shiftIds, 3));
    usePalette_ = new QCheckBox("Use Palette");
    usePalette_->setObjectName(IdName(kIdAbsUsePalette));
    choices->addWidget(usePalette_);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton("SAVE");
    save->setObjectName(IdName(kIdAbsSave));
    // Without auto-default, pressing Enter in the dialog triggers CLOSE, the default, and not
    // SAVE.
    save->setAutoDefault(false);
    auto* closeButton = new QPushButton("CLOSE");
    closeButton->setObjectName(IdName(kIdAbsClose));
    closeButton->setDefault(true);
    buttons->addWidget(save);
    buttons->addWidget(closeButton);
    choices->addLayout(buttons);
    choices->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addLayout(bottom);
    auto* whole = new QHBoxLayout(this);
    whole->addLayout(left);
    whole->addLayout(choices);

    for (QButtonGroup* g : {formula_, zAxis_, shift_, envelope_}) {
        // Radio clicks are forwarded as commands named by the button's object name, which holds
        // its control id.
        connect(g, &QButtonGroup::buttonClicked, this,
                [this](QAbstractButton* button) { panel_.OnCommand(button->objectName().toInt()); });
    }
    // Connected to clicked, which only a user action emits, so Refresh's setChecked does not echo
    // back into the panel.
    connect(usePalette_, &QCheckBox::clicked, this, [this](bool checked) { panel_.SetUsePalette(checked); });
    connect(save, &QPushButton::clicked, this, [this] { panel_.OnButtonAbsSave(); });
    // Goes through close() so that the close event, and with it the onClose report, runs just as
    // for the window's close box.
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });

    // The panel calls back after its own changes. Unbind must clear this before the dialog goes
    // away, because the callback captures this.
    panel_.onRefresh = [this] { Refresh(); };
    // Shows the panel's current state at once, instead of waiting for the panel's first change.
    Refresh();
}

AbstractControlDialog::~AbstractControlDialog() {
    // Unbind is guarded, so this does nothing when the owning window has already unbound the
    // dialog.
    Unbind();
}

void AbstractControlDialog::Refresh() {
    for (int i = 0; i < kAbstractSliderCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Without the blocker, setValue would emit valueChanged, which would call MoveSlider back
        // into the panel with the value it just reported.
        const QSignalBlocker block(sliders_[at]);
        // The same inversion as in the constructor: with maxPosition 200, position 80 shows as
        // value 120.
        sliders_[at]->setValue(kAbstractSliders[at].maxPosition - panel_.positions[at]);
        edits_[at]->setText(QString::number(panel_.edits[at]));
    }
    // A stored index outside the group leaves no button checked.
    CheckIndex(formula_, panel_.formulaRadio);
    CheckIndex(zAxis_, panel_.zAxisRadio);
    CheckIndex(shift_, panel_.shiftRadio);
    CheckIndex(envelope_, panel_.envelopeRadio);
    usePalette_->setChecked(panel_.usePaletteChecked);
}

// Preferences --------------------------------------------------------------

namespace {

// Builds a page's widgets into a grid and the page's refresh from them.
class PageBuilder {
public:
    // The grid becomes the page's layout. Rows are handed out from row_ as widgets are added.
    explicit PageBuilder(QWidget* page) : grid_(new QGridLayout(page)) { grid_->setVerticalSpacing(6); }

    // A labelled horizontal slider with its edit, in the next row.
    template <std::size_t N>
    void AddSlider(PrefSliderPage<N>& page, std::size_t index, QGridLayout* grid = nullptr, int row = -1) {
        // With a grid and row given, the slider goes into that group's grid and the page's own row
        // counter is left alone.
        QGridLayout* into = grid ? grid : grid_;
        const int at = row >= 0 ? row : row_++;
        // The index picks both the slider's description and, in the refresh, the entry of
        // page.positions it shows.
        const PrefSlider& info = page.Sliders()[index];
        auto* label = new QLabel(info.label);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(IdName(info.id));
        slider->setRange(info.minimum, info.maximum);
        slider->setTickInterval(info.tickEvery);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setMinimumWidth(200);
        QLineEdit* edit = ValueEdit(info.editId);
        into->addWidget(label, at, 0);
        into->addWidget(slider, at, 1);
        into->addWidget(edit, at, 2);
        // Using the slider as the context object ends the connection with the slider. The page is
        // captured by reference and must outlive the widgets, which Unbind and ReleaseState
        // arrange.
        QObject::connect(slider, &QSlider::valueChanged, slider,
                         [&page, id = info.id](int value) { page.MoveSlider(id, value); });
        refresh_.push_back([&page, index, slider, edit] {
            const QSignalBlocker block(slider);
            slider->setValue(page.positions[index]);
            // Here the edit shows the raw position, unlike the abstract panel, which keeps its
            // edit texts separately.
            edit->setText(QString::number(page.positions[index]));
        });
    }
    // A check box or radio button whose state `checked` tells and whose click runs `click`.
    QAbstractButton* AddButton(QAbstractButton* button, int id, std::function<bool()> checked,
                               std::function<void()> click) {
        button->setObjectName(IdName(id));
        // Connected to clicked, not toggled, so a refresh that sets the state never runs the click
        // handler.
        QObject::connect(button, &QAbstractButton::clicked, button, [click = std::move(click)] { click(); });
        refresh_.push_back([button, checked = std::move(checked)] {
            const QSignalBlocker block(button);
            // checked is asked again on every refresh, so a radio shows whichever choice the page
            // holds at that moment.
            button->setChecked(checked());
        });
        return button;
    }
    // For widgets that need their own refresh, such as spin boxes and text edits.
    void Add(std::function<void()> refresh) { refresh_.push_back(std::move(refresh)); }
    QGridLayout& Grid() { return *grid_; }
    int NextRow() { return row_++; }
    std::function<void()> Refresher() {
        // The list is copied at this call, so any Add or AddSlider made afterwards would never be
        // refreshed. Each page calls this last.
        return [refresh = refresh_] {
            for (const auto& r : refresh) r();
        };
    }

private:
    QGridLayout* grid_;
    int row_ = 0;
    std::vector<std::function<void()>> refresh_;
};

QWidget* OutputPage(CPrefProppageOutput& page, OutputDeviceChoice* devices, std::function<void()>& refresh) {
    auto* widget = new QWidget;
    widget->setObjectName("138");
    PageBuilder b(widget);
    // One slider per row, in the page's slider order.
    for (std::size_t i = 0; i < page.kSliderCount; ++i) b.AddSlider(page, i);
    auto* checks = new QGridLayout;
    for (std::size_t i = 0; i < CPrefProppageOutput::kChecks.size(); ++i) {
        const PrefButton& check = CPrefProppageOutput::kChecks[i];
        const int id = check.id;
        QAbstractButton* box = b.AddButton(new QCheckBox(check.text), id, [&page, id] { return page.Checked(id); },
                                           [&page, id] { page.OnClick(id); });
        // Check boxes fill three columns row by row, so the fifth check (i = 4) lands in row 1,
        // column 1.
        checks->addWidget(box, static_cast<int>(i) / 3, static_cast<int>(i) % 3);
    }
    b.Grid().addLayout(checks, b.NextRow(), 0, 1, 3);
    // The device choice box appears only when the sheet has a device choice object.
    if (devices != nullptr) b.Grid().addWidget(MakeOutputDeviceChoiceBox(*devices), b.NextRow(), 0, 1, 3);
    // An empty stretching last row pushes the controls to the top of the tab.
    b.Grid().setRowStretch(b.NextRow(), 1);
    // The same refresh is returned to the dialog through the reference and set on the page, so
    // both the dialog and the page can run it.
    refresh = b.Refresher();
    page.onRefresh = refresh;
    return widget;
}

QWidget* DisplayTimerPage(CPrefProppageDisplayTimer& page, std::function<void()>& refresh) {
    auto* widget = new QWidget;
    widget->setObjectName("137");
    PageBuilder b(widget);
    for (std::size_t i = 0; i < page.kSliderCount; ++i) b.AddSlider(page, i);
    b.Grid().setRowStretch(b.NextRow(), 1);
    refresh = b.Refresher();
    page.onRefresh = refresh;
    return widget;
}

QWidget* ColorPage(CPrefProppageColor& page, std::function<void()>& refresh) {
    auto* widget = new QWidget;
    widget->setObjectName("32257");
    PageBuilder b(widget);
    auto* modes = new QGroupBox("Color Mode");
    auto* modeGrid = new QGridLayout(modes);
    auto* modeGroup = new QButtonGroup(widget);
    for (std::size_t i = 0; i < CPrefProppageColor::kModes.size(); ++i) {
        const PrefButton& mode = CPrefProppageColor::kModes[i];
        const int index = static_cast<int>(i);
        auto* radio = new QRadioButton(mode.text);
        modeGroup->addButton(radio, index);
        // A radio is checked when page.colorMode equals its position in kModes, so that array's
        // order must follow the colorMode values.
        b.AddButton(radio, mode.id, [&page, index] { return page.colorMode == index; },
                    [&page, id = mode.id] { page.OnClick(id); });
        modeGrid->addWidget(radio, index / 4, index % 4);
    }
    b.Grid().addWidget(modes, b.NextRow(), 0, 1, 3);
    // Slider indices 0..2 go in the first box and 3..5 in the second, each on rows 0..2 of its own
    // grid.
    for (const auto& [title, first] : {std::pair{"Master Color Balance", 0}, std::pair{"TTL Color Threshold", 3}}) {
        auto* box = new QGroupBox(title);
        auto* grid = new QGridLayout(box);
        for (int k = 0; k < 3; ++k) b.AddSlider(page, static_cast<std::size_t>(first + k), grid, k);
        b.Grid().addWidget(box, b.NextRow(), 0, 1, 3);
    }
    b.Grid().setRowStretch(b.NextRow(), 1);
    refresh = b.Refresher();
    page.onRefresh = refresh;
    return widget;
}

QWidget* LiveControlPage(CPrefProppageLiveControl& page, std::function<void()>& refresh) {
    auto* widget = new QWidget;
    widget->setObjectName("139");
    PageBuilder b(widget);
    // The first five sliders go into the page's grid; slider 5 goes into the Drag box below.
    for (std::size_t i = 0; i < 5; ++i) b.AddSlider(page, i);
    auto* drag = new QGroupBox("Drag");
    auto* dragGrid = new QGridLayout(drag);
    auto* speedLabel = new QLabel("Speed");
    auto* speed = new QSpinBox;
    speed->setObjectName(IdName(CPrefProppageLiveControl::kDragSpeedSpin));
    speed->setRange(CPrefProppageLiveControl::kDragSpeedMinimum, CPrefProppageLiveControl::kDragSpeedMaximum);
    // The spin's own text box stands for the buddy edit.
    speed->findChild<QLineEdit*>()->setObjectName(IdName(CPrefProppageLiveControl::kDragSpeedEdit));
    dragGrid->addWidget(speedLabel, 0, 0);
    dragGrid->addWidget(speed, 0, 1, Qt::AlignLeft);
    b.AddSlider(page, 5, dragGrid, 1);
    b.Grid().addWidget(drag, b.NextRow(), 0, 1, 3);
    // valueChanged also fires for setValue, which is why the refresh below blocks the spin box's
    // signals.
    QObject::connect(speed, &QSpinBox::valueChanged, speed, [&page](int value) { page.SetDragSpeed(value); });
    b.Add([&page, speed] {
        const QSignalBlocker block(speed);
        speed->setValue(page.dragSpeed);
    });

    auto* directoryLabel = new QLabel("Content Base Directory");
    auto* directory = new QLineEdit;
    directory->setObjectName(IdName(CPrefProppageLiveControl::kContentDirectory));
    directory->setMaxLength(static_cast<int>(Settings::kContentDirectoryMax));
    const int row = b.NextRow();
    b.Grid().addWidget(directoryLabel, row, 0);
    b.Grid().addWidget(directory, row, 1, 1, 2);
    QObject::connect(directory, &QLineEdit::textEdited, directory, [&page, directory](const QString& text) {
        // textEdited fires only for typing, not for setText. The page returns the text it kept,
        // and only a difference is written back, which avoids a loop.
        const std::string kept = page.SetContentDirectory(text.toStdString());
        // What the setting cannot hold is cut off where the operator sees it.
        if (kept != text.toStdString()) directory->setText(ToQString(kept));
    });
    b.Add([&page, directory] {
        // Compared first, so an edit that already matches keeps the operator's cursor and
        // selection.
        if (directory->text().toStdString() != page.contentDirectory) directory->setText(ToQString(page.contentDirectory));
    });
    b.Grid().setRowStretch(b.NextRow(), 1);
    refresh = b.Refresher();
    page.onRefresh = refresh;
    return widget;
}

QWidget* BeamViewPage(CPrefProppageBeamView& page, std::function<void()>& refresh) {
    auto* widget = new QWidget;
    widget->setObjectName("140");
    PageBuilder b(widget);
    using P = CPrefProppageBeamView;
    for (int beam = 0; beam < 2; ++beam) {
        auto* box = new QGroupBox(beam == 0 ? "Beam 1" : "Beam 2");
        auto* grid = new QGridLayout(box);
        // Beam 1 uses slider indices 0..2 and beam 2 uses 3..5. The check row sits at row 3, under
        // the three sliders.
        for (int k = 0; k < 3; ++k) b.AddSlider(page, static_cast<std::size_t>(beam * 3 + k), grid, k);
        const int onId = beam == 0 ? P::kBeamOn1 : P::kBeamOn2;
        const int invertId = beam == 0 ? P::kInvertX1 : P::kInvertX2;
        // The check lambdas read the page's beam fields through these references on every refresh.
        bool& on = beam == 0 ? page.beamOn1 : page.beamOn2;
        bool& invert = beam == 0 ? page.invertX1 : page.invertX2;
        auto* row = new QHBoxLayout;
        row->addWidget(b.AddButton(new QCheckBox("Beam On"), onId, [&on] { return on; },
                                   [&page, onId] { page.OnClick(onId); }));
        row->addWidget(b.AddButton(new QCheckBox("Invert X"), invertId, [&invert] { return invert; },
                                   [&page, invertId] { page.OnClick(invertId); }));
        row->addStretch();
        grid->addLayout(row, 3, 0, 1, 3);
        b.Grid().addWidget(box, b.NextRow(), 0, 1, 3);
    }
    auto* modes = new QHBoxLayout;
    auto* modeGroup = new QButtonGroup(widget);
    auto* normal = new QRadioButton("Normal");
    auto* points = new QRadioButton("Points");
    modeGroup->addButton(normal, 0);
    modeGroup->addButton(points, 1);
    // Normal and Points are checked from page.beamMode equal to 0 or 1, which matches their ids in
    // modeGroup.
    modes->addWidget(b.AddButton(normal, P::kNormal, [&page] { return page.beamMode == 0; },
                                 [&page] { page.OnClick(P::kNormal); }));
    modes->addWidget(b.AddButton(points, P::kPoints, [&page] { return page.beamMode == 1; },
                                 [&page] { page.OnClick(P::kPoints); }));
    modes->addWidget(b.AddButton(new QCheckBox("YAG View"), P::kYagView, [&page] { return page.yagView; },
                                 [&page] { page.OnClick(P::kYagView); }));
    modes->addStretch();
    b.Grid().addLayout(modes, b.NextRow(), 0, 1, 3);
    b.Grid().setRowStretch(b.NextRow(), 1);
    refresh = b.Refresher();
    page.onRefresh = refresh;
    return widget;
}

QWidget* IldaRecordingPage(CPrefProppageIldaRecording& page, std::function<void()>& refresh) {
    auto* widget = new QWidget;
    widget->setObjectName("136");
    PageBuilder b(widget);
    auto* framesLabel = new QLabel("Max Number of Frames To Record");
    auto* frames = new QLineEdit;
    frames->setObjectName(IdName(CPrefProppageIldaRecording::kFramesToWrite));
    // The validator lets only whole numbers from 0 to 9999 be typed. The page may still change the
    // text, and what it returns is shown.
    frames->setValidator(new QIntValidator(0, 9999, frames));
    frames->setFixedWidth(80);
    int row = b.NextRow();
    b.Grid().addWidget(framesLabel, row, 0);
    b.Grid().addWidget(frames, row, 1, Qt::AlignLeft);
    QObject::connect(frames, &QLineEdit::textEdited, frames, [&page, frames](const QString& text) {
        const std::string shown = page.OnChangeFrames(text.toStdString());
        if (shown != text.toStdString()) frames->setText(ToQString(shown));
    });
    b.Add([&page, frames] {
        // Written only when the text differs, so typing is not undone by a refresh.
        if (frames->text().toStdString() != page.framesText) frames->setText(ToQString(page.framesText));
    });

    auto* palettes = new QGroupBox("Palette");
    auto* paletteRow = new QHBoxLayout(palettes);
    auto* paletteGroup = new QButtonGroup(widget);
    for (std::size_t i = 0; i < CPrefProppageIldaRecording::kPalettes.size(); ++i) {
        const PrefButton& p = CPrefProppageIldaRecording::kPalettes[i];
        const int index = static_cast<int>(i);
        auto* radio = new QRadioButton(p.text);
        paletteGroup->addButton(radio, index);
        // A palette radio is checked when page.paletteType equals its position in kPalettes.
        paletteRow->addWidget(b.AddButton(radio, p.id, [&page, index] { return page.paletteType == index; },
                                          [&page, id = p.id] { page.OnClick(id); }));
    }
    b.Grid().addWidget(palettes, b.NextRow(), 0, 1, 2);

    auto* views = new QGroupBox("View");
    auto* viewRow = new QHBoxLayout(views);
    auto* viewGroup = new QButtonGroup(widget);
    using P = CPrefProppageIldaRecording;
    auto* world = new QRadioButton("World (3D)");
    auto* eye = new QRadioButton("Eye (2D)");
    viewGroup->addButton(world, 0);
    viewGroup->addButton(eye, 1);
    // World is view type 0 and Eye is view type 1.
    viewRow->addWidget(b.AddButton(world, P::kWorld, [&page] { return page.viewType == 0; },
                                   [&page] { page.OnClick(P::kWorld); }));
    viewRow->addWidget(b.AddButton(eye, P::kEye, [&page] { return page.viewType == 1; },
                                   [&page] { page.OnClick(P::kEye); }));
    b.Grid().addWidget(views, b.NextRow(), 0, 1, 2);
    b.Grid().setRowStretch(b.NextRow(), 1);
    refresh = b.Refresher();
    page.onRefresh = refresh;
    return widget;
}

QWidget* ComSettingsPage(CPrefProppageComSettings& page, std::function<void()>& refresh) {
    auto* widget = new QWidget;
    widget->setObjectName("130");
    PageBuilder b(widget);
    using P = CPrefProppageComSettings;
    // field is a pointer to the SerialLineIndices member that the group selects, so one lambda
    // serves all six groups.
    auto group = [&b, &page, widget](const char* title, int firstId, const auto& texts, int SerialLineIndices::*field,
                                     int columns) {
        auto* box = new QGroupBox(title);
        auto* grid = new QGridLayout(box);
        auto* buttons = new QButtonGroup(widget);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const int index = static_cast<int>(i);
            // Ids run up from the group's first id. The third baud radio has id kBaud1 + 2 and is
            // checked while page.choice.baudRate is 2.
            const int id = firstId + index;
            auto* radio = new QRadioButton(texts[i]);
            buttons->addButton(radio, index);
            b.AddButton(radio, id, [&page, field, index] { return page.choice.*field == index; },
                        [&page, id] { page.OnClick(id); });
            grid->addWidget(radio, index / columns, index % columns);
        }
        return box;
    };
    auto* grid = &b.Grid();
    // These groups are placed at fixed rows 0..4 of the page's grid, not by NextRow, so the
    // stretch row is set to 5 explicitly.
    grid->addWidget(group("&Baudrate", P::kBaud1, P::kBaudTexts, &SerialLineIndices::baudRate, 3), 0, 0, 1, 2);
    grid->addWidget(group("&Databits", P::kData1, P::kDataTexts, &SerialLineIndices::dataBits, 2), 1, 0);
    grid->addWidget(group("&Parity", P::kParity1, P::kParityTexts, &SerialLineIndices::parity, 3), 1, 1);
    grid->addWidget(group("&Stopbits", P::kStop1, P::kStopTexts, &SerialLineIndices::stopBits, 3), 2, 0);
    grid->addWidget(group("&Handshaking", P::kHandshake1, P::kHandshakeTexts, &SerialLineIndices::handshake, 1), 2, 1);
    grid->addWidget(group("COM port selection", P::kPort1, P::kPortTexts, &SerialLineIndices::port, 4), 3, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(b.AddButton(new QCheckBox("COM Control Enabled"), P::kEnabled, [&page] { return page.enabled; },
                                  [&page] { page.OnClick(P::kEnabled); }));
    bottom->addStretch();
    auto* apply = new QPushButton("Apply");
    apply->setObjectName(IdName(P::kApply));
    apply->setAutoDefault(false);
    // Apply has no checked state and therefore no refresh; it only sends its id to the page.
    QObject::connect(apply, &QPushButton::clicked, apply, [&page] { page.OnClick(P::kApply); });
    bottom->addWidget(apply);
    grid->addLayout(bottom, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    refresh = b.Refresher();
    page.onRefresh = refresh;
    return widget;
}

QWidget* ShowControlPage(CPrefProppageShowControl& page, std::function<void()>& refresh) {
    auto* widget = new QWidget;
    widget->setObjectName("138");
    PageBuilder b(widget);
    using P = CPrefProppageShowControl;
    struct Row {
        QGroupBox* group;
        const char* label;
        int id;
        const char* hint;
    };
    auto* osc = new QGroupBox("OSC (a tablet, a show-control computer)");
    auto* oscGrid = new QGridLayout(osc);
    auto* dmx = new QGroupBox("DMX through olad (a lighting console: Art-Net, sACN, USB)");
    auto* dmxGrid = new QGridLayout(dmx);
    const Row rows[] = {
        {osc, "UDP port", P::kOscPort, "0 = off"},
        {osc, "Bind address", P::kOscBind, "127.0.0.1: this computer only"},
        {osc, "Feedback to", P::kOscFeedback, "host:port, or empty"},
        {dmx, "Universe", P::kDmxUniverse, "0 = off"},
        {dmx, "Start channel", P::kDmxStartChannel, "1..505; 8 channels"},
    };
    // Each group box counts its own rows: the OSC rows take 0..2 and the DMX rows 0..1.
    int oscRow = 0, dmxRow = 0;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        QGridLayout* grid = r.group == osc ? oscGrid : dmxGrid;
        const int row = r.group == osc ? oscRow++ : dmxRow++;
        auto* edit = new QLineEdit;
        edit->setObjectName(IdName(r.id));
        // Every edit here uses the same maximum length as the content directory.
        edit->setMaxLength(static_cast<int>(Settings::kContentDirectoryMax));
        grid->addWidget(new QLabel(r.label), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(r.hint), row, 2);
        // The page returns the text it keeps for the field, and that text replaces the typed text
        // when they differ.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [&page, edit, id = r.id](const QString& text) {
            const std::string shown = page.OnChange(id, text.toStdString());
            if (shown != text.toStdString()) edit->setText(ToQString(shown));
        });
        // The page hears separately when editing ends, on Enter or when focus leaves the edit.
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [&page] { page.OnEditDone(); });
        b.Add([&page, edit, i] {
            // page.texts is read by the row's position i, so its order must follow the rows table
            // above.
            if (edit->text().toStdString() != page.texts[i]) edit->setText(ToQString(page.texts[i]));
        });
    }
    b.Grid().addWidget(osc, b.NextRow(), 0);
    b.Grid().addWidget(dmx, b.NextRow(), 0);
    auto* state = new QLabel;
    state->setObjectName("ShowControlState");
    b.Grid().addWidget(state, b.NextRow(), 0);
    // An empty status reads as "Off".
    b.Add([&page, state] { state->setText(page.status.empty() ? QString("Off") : ToQString(page.status)); });
    b.Grid().setRowStretch(b.NextRow(), 1);
    refresh = b.Refresher();
    page.onRefresh = refresh;
    return widget;
}

}  // namespace

PreferencesDialog::PreferencesDialog(CPreferenceSheet& sheet, QWidget* parent) : ClosableDialog(parent), sheet_(sheet) {
    setWindowTitle("VYR Player Preferences");
    setModal(false);
    tabs_ = new QTabWidget;
    // Every page's tab in sight: the sheet is as wide as its tab row.
    tabs_->setUsesScrollButtons(false);
    // Sized before the pages are built, because each page writes its refresh into its entry
    // through a reference. Growing the vector later would move those entries.
    refreshers_.resize(CPreferenceSheet::kPageCount);
    const auto& titles = CPreferenceSheet::kPageTitles;
    // The pages take tab indices 0..7, the same indices currentChanged passes to ShowPage and the
    // same entries of refreshers_ and kPageTitles.
    tabs_->addTab(OutputPage(sheet.output, sheet.outputDevices.get(), refreshers_[0]), titles[0]);
    tabs_->addTab(DisplayTimerPage(sheet.displayTimer, refreshers_[1]), titles[1]);
    tabs_->addTab(ColorPage(sheet.color, refreshers_[2]), titles[2]);
    tabs_->addTab(LiveControlPage(sheet.liveControl, refreshers_[3]), titles[3]);
    tabs_->addTab(BeamViewPage(sheet.beamView, refreshers_[4]), titles[4]);
    tabs_->addTab(IldaRecordingPage(sheet.ildaRecording, refreshers_[5]), titles[5]);
    tabs_->addTab(ComSettingsPage(sheet.comSettings, refreshers_[6]), titles[6]);
    tabs_->addTab(ShowControlPage(sheet.showControlPage, refreshers_[7]), titles[7]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    // Connected after the tabs are added, so the first tab's selection is not heard through the
    // signal. The call below announces page 0 explicitly.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { sheet_.ShowPage(index); });
    sheet_.ShowPage(0);
}

PreferencesDialog::~PreferencesDialog() {
    // Guarded inside Unbind, so this does nothing when the owning window has already unbound the
    // dialog.
    Unbind();
}

void PreferencesDialog::ReleaseState() {
    // Each page's refresh captures widgets of this dialog, so all eight are cleared before those
    // widgets go away.
    sheet_.output.onRefresh = nullptr;
    sheet_.displayTimer.onRefresh = nullptr;
    sheet_.color.onRefresh = nullptr;
    sheet_.liveControl.onRefresh = nullptr;
    sheet_.beamView.onRefresh = nullptr;
    sheet_.ildaRecording.onRefresh = nullptr;
    sheet_.comSettings.onRefresh = nullptr;
    sheet_.showControlPage.onRefresh = nullptr;
}

// Select Base Address and About ----------------------------------------------

SelectPortDialog::SelectPortDialog(CSelectPortDialog& dialog, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Select Base Address");
    setObjectName("104");
    auto* outer = new QGroupBox("Output Port Address");
    auto* outerGrid = new QGridLayout(outer);
    auto* gws = new QGroupBox("GWS Only");
    auto* gwsGrid = new QGridLayout(gws);
    auto* bsoft = new QGroupBox("BSOFT Only");
    auto* bsoftGrid = new QGridLayout(bsoft);
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < kPortAddresses.size(); ++i) {
        const PortAddressChoice& choice = kPortAddresses[i];
        const int index = static_cast<int>(i);
        QRadioButton* radio = Radio(choice.text, choice.id, group, index);
        // Choices 0..5 fill the outer box three rows deep and column by column, so index 4 goes to
        // row 1, column 1. Choices 6..11 fill the GWS box the same way, and the rest go one per
        // row in the BSOFT box.
        if (index < 6) {
            outerGrid->addWidget(radio, index % 3, index / 3);
        } else if (index < 12) {
            gwsGrid->addWidget(radio, (index - 6) % 3, (index - 6) / 3);
        } else {
            bsoftGrid->addWidget(radio, index - 12, 0);
        }
    }
    // The two inner boxes take columns 2 and 3 of the outer grid, beside the first six choices,
    // and span its three rows.
    outerGrid->addWidget(gws, 0, 2, 3, 1);
    outerGrid->addWidget(bsoft, 0, 3, 3, 1);
    // The current choice is checked before the click handler is connected.
    CheckIndex(group, dialog.selected);
    connect(group, &QButtonGroup::buttonClicked, this,
            [&dialog](QAbstractButton* button) { dialog.OnClick(button->objectName().toInt()); });
    auto* ok = new QPushButton("OK");
    ok->setObjectName("1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(outer);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kAboutCaption);
    setObjectName("100");
    auto* icon = new QLabel;
    icon->setObjectName("icon");
    icon->setPixmap(ProgramIcon());
    auto* text = new QLabel(kAboutText);
    text->setObjectName("version");
    auto* ok = new QPushButton("OK");
    ok->setObjectName("1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    row->addWidget(text, 1);
    row->addSpacing(12);
    row->addWidget(ok, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
}

// The factory ---------------------------------------------------------------

std::unique_ptr<DialogWindow> QtDialogWindows::CreateAbstractControlWindow(CAbstractControl& panel,
                                                                           std::function<void()> onClose) {
    // Parented to the main window, so Qt also destroys the dialog with that window; the QPointer
    // in QtDialogWindow then reads null.
    auto* dialog = new AbstractControlDialog(panel, &mainWindow_);
    dialog->onClose = std::move(onClose);
    abstract_ = dialog;
    auto window = std::make_unique<QtDialogWindow>(dialog);
    window->Show();
    return window;
}

std::unique_ptr<DialogWindow> QtDialogWindows::CreatePreferencesWindow(CPreferenceSheet& sheet,
                                                                       std::function<void()> onClose) {
    auto* dialog = new PreferencesDialog(sheet, &mainWindow_);
    dialog->onClose = std::move(onClose);
    // Entries for dialogs that are already destroyed are dropped first, so the list does not grow
    // with each opening.
    std::erase_if(preferences_, [](const QPointer<PreferencesDialog>& p) { return p.isNull(); });
    preferences_.emplace_back(dialog);
    auto window = std::make_unique<QtDialogWindow>(dialog);
    window->Show();
    return window;
}

std::vector<PreferencesDialog*> QtDialogWindows::PreferenceWindows() const {
    std::vector<PreferencesDialog*> open;
    for (const QPointer<PreferencesDialog>& p : preferences_) {
        // Dialogs still alive but already closing are left out.
        if (!p.isNull() && !p->Closing()) open.push_back(p.data());
    }
    return open;
}

void QtDialogWindows::RunSelectPortDialog(CSelectPortDialog& dialog) {
    SelectPortDialog window(dialog, &mainWindow_);
    // With onModal set, the dialog is shown and handed to that hook instead of entering exec's
    // nested event loop. The dialog lives on the stack and goes away when this function returns.
    if (onModal) {
        window.show();
        onModal(window);
        return;
    }
    // exec blocks until OK or the close box ends the dialog, which happens before the state it
    // reports to could change.
    window.exec();
}

void QtDialogWindows::RunAboutBox() {
    AboutDialog window(&mainWindow_);
    // The same hook as for the port dialog, so the about box can also be driven without a nested
    // event loop.
    if (onModal) {
        window.show();
        onModal(window);
        return;
    }
    window.exec();
}

}  // namespace vyr
