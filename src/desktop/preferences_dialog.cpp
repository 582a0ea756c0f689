/*
 * Builds the preferences dialog's tab pages, each bound to one page object of a CPreferenceSheet.
 * Each page function lays its controls out through a PageBuilder. Operator input goes straight to
 * the page object (MoveSlider, OnClick, OnChange and the like). Every control also registers a
 * closure that copies the page object's state back into the widget with the widget's signals
 * blocked. All of a page's closures are joined into one refresh function, stored both in the
 * dialog's refreshers_ slot and in the page's onRefresh, so the page can redraw its widgets after
 * changing its own state. Tab switches are passed to the sheet as ShowPage.
 */
#include "desktop/preferences_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>


#include "desktop/dialog_controls.h"
#include "desktop/output_device_choice_qt.h"
#include "desktop/qt_text.h"

namespace vyr {

namespace {

// Builds a page's widgets into a grid and the page's refresh from them.
class PageBuilder {
public:
    // The grid is installed on the page widget, so the page owns it; rows are handed out in order
    // from row_.
    explicit PageBuilder(QWidget* page) : grid_(new QGridLayout(page)) { grid_->setVerticalSpacing(6); }

    // A labelled horizontal slider with its edit, in the next row.
    template <std::size_t N>
    void AddSlider(PrefSliderPage<N>& page, std::size_t index, QGridLayout* grid = nullptr, int row = -1) {
        // A caller may pass a group box's own grid and row. In that case the builder's row counter
        // is left alone. For example, AddSlider(page, 5, dragGrid, 1) puts slider 5 on row 1 of
        // the Drag box without using up a row of the page grid.
        QGridLayout* into = grid ? grid : grid_;
        const int at = row >= 0 ? row : row_++;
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
        // valueChanged also fires on setValue, so the refresh below blocks the slider's signals to
        // keep redraws from feeding back into MoveSlider. The edit is not connected here; only the
        // refresh writes to it.
        QObject::connect(slider, &QSlider::valueChanged, slider,
                         [&page, id = info.id](int value) { page.MoveSlider(id, value); });
        // The refresh shows the page's stored position, not the slider's own value, so the slider
        // and edit follow whatever MoveSlider kept.
        refresh_.push_back([&page, index, slider, edit] {
            const QSignalBlocker block(slider);
            slider->setValue(page.positions[index]);
            edit->setText(QString::number(page.positions[index]));
        });
    }
    // A check box or radio button whose state `checked` tells and whose click runs `click`.
    QAbstractButton* AddButton(QAbstractButton* button, int id, std::function<bool()> checked,
                               std::function<void()> click) {
        button->setObjectName(IdName(id));
        // clicked fires only for the operator's clicks, never for setChecked, so a refresh cannot
        // run `click`.
        QObject::connect(button, &QAbstractButton::clicked, button, [click = std::move(click)] { click(); });
        refresh_.push_back([button, checked = std::move(checked)] {
            const QSignalBlocker block(button);
            // For radios in an exclusive QButtonGroup, Qt refuses to uncheck the checked radio
            // directly. Checking the radio whose `checked` is true clears its sibling, so the
            // group ends up matching the page.
            button->setChecked(checked());
        });
        return button;
    }
    void Add(std::function<void()> refresh) { refresh_.push_back(std::move(refresh)); }
    QGridLayout& Grid() { return *grid_; }
    int NextRow() { return row_++; }
    // The closure list is copied at the time of this call, so closures added afterwards are left
    // out; each page calls this after its last control.
    std::function<void()> Refresher() {
        return [refresh = refresh_] {
            for (const auto& r : refresh) r();
        };
    }

private:
    QGridLayout* grid_;
    int row_ = 0;
    std::vector<std::function<void()>> refresh_;
};

// Sliders come first, then the check boxes, then the device box if `devices` is non-null.
QWidget* OutputPage(CPrefProppageOutput& page, OutputDeviceChoice* devices, std::function<void()>& refresh) {
    auto* widget = new QWidget;
    widget->setObjectName("138");
    PageBuilder b(widget);
    for (std::size_t i = 0; i < page.kSliderCount; ++i) b.AddSlider(page, i);
    auto* checks = new QGridLayout;
    for (std::size_t i = 0; i < CPrefProppageOutput::kChecks.size(); ++i) {
        const PrefButton& check = CPrefProppageOutput::kChecks[i];
        const int id = check.id;
        QAbstractButton* box = b.AddButton(new QCheckBox(check.text), id, [&page, id] { return page.Checked(id); },
                                           [&page, id] { page.OnClick(id); });
        // Three check boxes per row: for example, i = 4 lands on row 1, column 1.
        checks->addWidget(box, static_cast<int>(i) / 3, static_cast<int>(i) % 3);
    }
    b.Grid().addLayout(checks, b.NextRow(), 0, 1, 3);
    if (devices != nullptr) b.Grid().addWidget(MakeOutputDeviceChoiceBox(*devices), b.NextRow(), 0, 1, 3);
    // The empty row after the last control takes all the spare height, which keeps the controls at
    // the top of the tab.
    b.Grid().setRowStretch(b.NextRow(), 1);
    // `refresh` refers to the dialog's slot for this page; the page gets a copy of the same
    // function as its onRefresh.
    refresh = b.Refresher();
    page.onRefresh = refresh;
    return widget;
}

// This page has only the page's sliders, one per row.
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
        // The button-group id is the list position, and checked compares page.colorMode with that
        // position, so kModes is in colorMode order; four radios per row.
        modeGroup->addButton(radio, index);
        b.AddButton(radio, mode.id, [&page, index] { return page.colorMode == index; },
                    [&page, id = mode.id] { page.OnClick(id); });
        modeGrid->addWidget(radio, index / 4, index % 4);
    }
    b.Grid().addWidget(modes, b.NextRow(), 0, 1, 3);
    // `first` is the page's slider index for each box's three sliders: 0..2 go in Master Color
    // Balance and 3..5 in TTL Color Threshold, on rows 0..2 of the box's own grid.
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
    // Sliders 0..4 sit on the page grid. Slider 5 goes to row 1 of the Drag box, under the speed
    // spin box.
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
    // The spin box's signals are blocked in its refresh, so only operator changes reach
    // SetDragSpeed.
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
    // textEdited fires only on typing, not on setText, so replacing the text with what
    // SetContentDirectory kept does not call it again.
    QObject::connect(directory, &QLineEdit::textEdited, directory, [&page, directory](const QString& text) {
        const std::string kept = page.SetContentDirectory(text.toStdString());
        // What the setting cannot hold is cut off where the operator sees it.
        if (kept != text.toStdString()) directory->setText(ToQString(kept));
    });
    b.Add([&page, directory] {
        // The text is compared first because setText moves the cursor to the end; a refresh while
        // the operator types leaves an unchanged edit alone.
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
        // Beam 0 gets sliders 0..2 and beam 1 gets 3..5, on rows 0..2 of the beam's box; its check
        // boxes take row 3.
        for (int k = 0; k < 3; ++k) b.AddSlider(page, static_cast<std::size_t>(beam * 3 + k), grid, k);
        const int onId = beam == 0 ? P::kBeamOn1 : P::kBeamOn2;
        const int invertId = beam == 0 ? P::kInvertX1 : P::kInvertX2;
        // These references name the page's own members, so the lambdas capturing them read the
        // beam's current state on every refresh.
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
    // Normal is 0 and Points is 1, matching the beamMode values the checks compare against. YAG
    // View stands in the same row but outside the group, so it toggles on its own.
    modeGroup->addButton(normal, 0);
    modeGroup->addButton(points, 1);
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
    // The validator admits only whole numbers from 0 to 9999. OnChangeFrames then returns the text
    // to show, which is written back only when it differs from what was typed.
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
        if (frames->text().toStdString() != page.framesText) frames->setText(ToQString(page.framesText));
    });

    auto* palettes = new QGroupBox("Palette");
    auto* paletteRow = new QHBoxLayout(palettes);
    auto* paletteGroup = new QButtonGroup(widget);
    // Each radio's id in paletteGroup is its position, compared with page.paletteType, so
    // kPalettes is in paletteType order.
    for (std::size_t i = 0; i < CPrefProppageIldaRecording::kPalettes.size(); ++i) {
        const PrefButton& p = CPrefProppageIldaRecording::kPalettes[i];
        const int index = static_cast<int>(i);
        auto* radio = new QRadioButton(p.text);
        paletteGroup->addButton(radio, index);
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
    // World is 0 and Eye is 1, the viewType values checked below.
    viewGroup->addButton(world, 0);
    viewGroup->addButton(eye, 1);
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
    // Makes one radio group. Radio i gets the id firstId + i and is checked when the field of
    // page.choice named by `field` equals i, so each group's ids run on consecutively from its
    // first. `columns` sets the wrap: with 3, index 4 sits on row 1, column 1.
    auto group = [&b, &page, widget](const char* title, int firstId, const auto& texts, int SerialLineIndices::*field,
                                     int columns) {
        auto* box = new QGroupBox(title);
        auto* grid = new QGridLayout(box);
        auto* buttons = new QButtonGroup(widget);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const int index = static_cast<int>(i);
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
    // These boxes take fixed grid positions, not NextRow: baud rate across both columns, then data
    // bits and parity, then stop bits and handshaking, then the ports. The check box and Apply row
    // sits at row 4, and row 5 stretches.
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
    // With autoDefault off, the button never becomes the dialog's default, so pressing Enter in an
    // edit does not trigger Apply.
    apply->setAutoDefault(false);
    // Apply is not added through AddButton, since it has no checked state to refresh.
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
    // Row i is refreshed from page.texts[i], so the order of this table follows the order of
    // page.texts.
    const Row rows[] = {
        {osc, "UDP port", P::kOscPort, "0 = off"},
        {osc, "Bind address", P::kOscBind, "127.0.0.1: this computer only"},
        {osc, "Feedback to", P::kOscFeedback, "host:port, or empty"},
        {dmx, "Universe", P::kDmxUniverse, "0 = off"},
        {dmx, "Start channel", P::kDmxStartChannel, "1..505; 8 channels"},
    };
    int oscRow = 0, dmxRow = 0;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        QGridLayout* grid = r.group == osc ? oscGrid : dmxGrid;
        // Row numbers are counted per box: the OSC rows take 0..2 of its grid and the DMX rows
        // 0..1 of its own.
        const int row = r.group == osc ? oscRow++ : dmxRow++;
        auto* edit = new QLineEdit;
        edit->setObjectName(IdName(r.id));
        edit->setMaxLength(static_cast<int>(Settings::kContentDirectoryMax));
        grid->addWidget(new QLabel(r.label), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(r.hint), row, 2);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [&page, edit, id = r.id](const QString& text) {
            const std::string shown = page.OnChange(id, text.toStdString());
            if (shown != text.toStdString()) edit->setText(ToQString(shown));
        });
        // editingFinished comes on Enter or when the edit loses focus, after any number of
        // OnChange calls for the single keystrokes.
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [&page] { page.OnEditDone(); });
        b.Add([&page, edit, i] {
            if (edit->text().toStdString() != page.texts[i]) edit->setText(ToQString(page.texts[i]));
        });
    }
    b.Grid().addWidget(osc, b.NextRow(), 0);
    b.Grid().addWidget(dmx, b.NextRow(), 0);
    auto* state = new QLabel;
    state->setObjectName("ShowControlState");
    b.Grid().addWidget(state, b.NextRow(), 0);
    // An empty status is shown as "Off".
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
    // The page functions write into refreshers_[0..7] by reference, so the vector has to be sized
    // before the first page is built.
    refreshers_.resize(CPreferenceSheet::kPageCount);
    const auto& titles = CPreferenceSheet::kPageTitles;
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
    // Tab indexes follow the order the pages were added in, which is the order of kPageTitles.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { sheet_.ShowPage(index); });
    // The connection is made after the tabs exist, so the switch to tab 0 on the first addTab was
    // not reported; this call tells the sheet directly.
    sheet_.ShowPage(0);
}

PreferencesDialog::~PreferencesDialog() {
    Unbind();
}

// Every onRefresh holds pointers to this dialog's widgets. Emptying them leaves the pages with
// nothing that reaches into widgets once the dialog is gone.
void PreferencesDialog::ReleaseState() {
    sheet_.output.onRefresh = nullptr;
    sheet_.displayTimer.onRefresh = nullptr;
    sheet_.color.onRefresh = nullptr;
    sheet_.liveControl.onRefresh = nullptr;
    sheet_.beamView.onRefresh = nullptr;
    sheet_.ildaRecording.onRefresh = nullptr;
    sheet_.comSettings.onRefresh = nullptr;
    sheet_.showControlPage.onRefresh = nullptr;
}

}  // namespace vyr
