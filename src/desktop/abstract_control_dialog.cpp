/*
 * Builds the abstract control window over a CAbstractControl and keeps the two in step in both
 * directions. Slider moves, radio clicks, the palette box and SAVE call straight into the panel.
 * The panel calls back through onRefresh, which rewrites every widget from the panel's fields. A
 * slider shows maxPosition minus the panel's position. The vectors of widgets must be sized before
 * any column is built, and the destructor unbinds so the panel stops calling into a dead dialog.
 */
#include "desktop/abstract_control_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>


#include "desktop/dialog_controls.h"

namespace vyr {

AbstractControlDialog::AbstractControlDialog(CAbstractControl& panel, QWidget* parent)
    : ClosableDialog(parent), panel_(panel) {
    setWindowTitle("Abstract Control Panel");
    setObjectName("106");
    setModal(false);

    // A column per slider: the slider, its edit and the text under it.
    auto column = [this](int slider) {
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
        // Widgets are stored by slider index, which is why both vectors are sized below before any
        // column is built; column runs only inside the calls that follow.
        sliders_[static_cast<std::size_t>(slider)] = s;
        edits_[static_cast<std::size_t>(slider)] = edit;
        return box;
    };
    sliders_.assign(kAbstractSliderCount, nullptr);
    edits_.assign(kAbstractSliderCount, nullptr);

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
        buttons = new QButtonGroup(this);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const int index = static_cast<int>(i);
            // Buttons fill the grid row by row: with 4 columns, the button at index 5 lands at row
            // 1, column 1, so eight choices make two rows of four.
            grid->addWidget(Radio(ids[i].second, ids[i].first, buttons, index), index / columns, index % columns);
        }
        return box;
    };

    std::vector<std::pair<int, QString>> formulaIds, zAxisIds, shiftIds;
    // The formula and Z axis ids run consecutively from their first id, while the shift ids are
    // taken from kAbsShiftIds and need not be consecutive.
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
        // The cast holds because group gives each box a QHBoxLayout, so the two envelope radios
        // stand as a column beside its sliders.
        static_cast<QHBoxLayout*>(envelope->layout())->addLayout(types);
    }
    top->addWidget(envelope);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(group("Color", {kSliderColorSpeed, kSliderRedOffset, kSliderGreenOffset, kSliderBlueOffset}));
    bottom->addWidget(group("Blanking", {kSliderBlankSpeed, kSliderBlankSpot}));
    QGroupBox* zAxis = group("Z Axis", {kSliderZAxisGain, kSliderZAxisOffset});
    bottom->addWidget(zAxis);
    // Points per frame sits in the row as a bare column, with no group box.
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
    // With autoDefault off, Enter goes to CLOSE, the default button.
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

    // The handler reads the command id from the clicked radio's object name, and buttonClicked is
    // not emitted by the setChecked calls in Refresh.
    for (QButtonGroup* g : {formula_, zAxis_, shift_, envelope_}) {
        connect(g, &QButtonGroup::buttonClicked, this,
                [this](QAbstractButton* button) { panel_.OnCommand(button->objectName().toInt()); });
    }
    // clicked, unlike toggled, is not emitted when Refresh sets the check, so a refresh never
    // writes back into the panel.
    connect(usePalette_, &QCheckBox::clicked, this, [this](bool checked) { panel_.SetUsePalette(checked); });
    connect(save, &QPushButton::clicked, this, [this] { panel_.OnButtonAbsSave(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });

    // ReleaseState clears this hook, so the panel stops calling in once the dialog is unbound.
    panel_.onRefresh = [this] { Refresh(); };
    Refresh();
}

AbstractControlDialog::~AbstractControlDialog() {
    // Unbind is guarded by a flag, so a dialog that is already unbound is left as it is.
    Unbind();
}

void AbstractControlDialog::Refresh() {
    for (int i = 0; i < kAbstractSliderCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Without the blocker, setValue would emit valueChanged and send the shown position
        // straight back through MoveSlider.
        const QSignalBlocker block(sliders_[at]);
        sliders_[at]->setValue(kAbstractSliders[at].maxPosition - panel_.positions[at]);
        edits_[at]->setText(QString::number(panel_.edits[at]));
    }
    // A panel value outside a group's ids leaves that group with nothing checked.
    CheckButtonOrNone(*formula_, panel_.formulaRadio);
    CheckButtonOrNone(*zAxis_, panel_.zAxisRadio);
    CheckButtonOrNone(*shift_, panel_.shiftRadio);
    CheckButtonOrNone(*envelope_, panel_.envelopeRadio);
    usePalette_->setChecked(panel_.usePaletteChecked);
}

}  // namespace vyr
