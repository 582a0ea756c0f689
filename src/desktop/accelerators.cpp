/*
 * Builds the table of main-window keys and the command each one sends, once. Command families have
 * consecutive ids, so most keys are generated from a key list and a first id. The four digit keys
 * are repeated under each modifier for the track slots, and the six editing keys under each
 * modifier for the motion commands. The remaining keys are listed one by one.
 */
#include "desktop/accelerators.h"

#include "panels/main_form.h"
#include "panels/motion_commands.h"

namespace vyr {

namespace {

QKeySequence Keys(QKeyCombination key) { return QKeySequence(key); }

// Each modifier (none, Ctrl, Shift or Alt) on a digit picks a different command family, and the
// slot adds its index, so Ctrl+3 runs kIdTrackArm1 + 2.
void AddSlotKeys(std::vector<Accelerator>& table) {
    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
    for (int i = 0; i < 4; ++i) {
        table.push_back({Keys(QKeyCombination(digits[i])), kIdTrackEffects1 + i});
        table.push_back({Keys(Qt::CTRL | digits[i]), kIdTrackArm1 + i});
        table.push_back({Keys(Qt::SHIFT | digits[i]), kIdTrackDisplay1 + i});
        table.push_back({Keys(Qt::ALT | digits[i]), kIdTrackFocus1 + i});
    }
}

// Insert, Delete, Home, End, PageUp, PageDown run six commands in a row from
// `first`, with the given modifier.
void AddSixPack(std::vector<Accelerator>& table, Qt::KeyboardModifiers modifiers, int first) {
    // The order of the keys fixes each offset: Ctrl+End, the fourth key, runs kCmdMoveFromXPlus +
    // 3.
    const Qt::Key keys[] = {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown};
    for (int i = 0; i < 6; ++i) table.push_back({Keys(QKeyCombination(modifiers, keys[i])), first + i});
}

std::vector<Accelerator> BuildTable() {
    std::vector<Accelerator> table;
    AddSlotKeys(table);
    table.push_back({Keys(QKeyCombination(Qt::Key_Period)), kIdPointsOnly});
    AddSixPack(table, Qt::NoModifier, kCmdRotateFromXPlus);
    AddSixPack(table, Qt::ControlModifier, kCmdMoveFromXPlus);
    AddSixPack(table, Qt::AltModifier, kCmdMoveAtXPlus);
    // Both points: X is minus-first in the command numbers, the keys plus-first.
    table.push_back({Keys(Qt::SHIFT | Qt::Key_Insert), kCmdRotateBothXMinus + 1});
    table.push_back({Keys(Qt::SHIFT | Qt::Key_Delete), kCmdRotateBothXMinus});
    table.push_back({Keys(Qt::SHIFT | Qt::Key_Home), kCmdRotateBothXMinus + 2});
    table.push_back({Keys(Qt::SHIFT | Qt::Key_End), kCmdRotateBothXMinus + 3});
    table.push_back({Keys(Qt::SHIFT | Qt::Key_PageUp), kCmdRotateBothXMinus + 4});
    table.push_back({Keys(Qt::SHIFT | Qt::Key_PageDown), kCmdRotateBothXMinus + 5});
    // Each entry pairs one key combination with its command, and the loop below appends them in
    // this order.
    const struct {
        QKeyCombination key;
        int command;
    } singles[] = {
        {QKeyCombination(Qt::Key_Up), kCmdZoomIn},
        {QKeyCombination(Qt::Key_Down), kCmdZoomOut},
        {Qt::SHIFT | Qt::Key_Up, kCmdMoveForward},
        {Qt::SHIFT | Qt::Key_Down, kCmdMoveBackward},
        {Qt::CTRL | Qt::Key_Right, kCmdIncreaseDelay},
        {Qt::CTRL | Qt::Key_Left, kCmdDecreaseDelay},
        {Qt::SHIFT | Qt::Key_Right, kCmdIncreaseFrameRepeat},
        {Qt::SHIFT | Qt::Key_Left, kCmdDecreaseFrameRepeat},
        {Qt::ALT | Qt::Key_Right, kCmdIncreaseBlankingDelay},
        {Qt::ALT | Qt::Key_Left, kCmdDecreaseBlankingDelay},
        {Qt::CTRL | Qt::Key_Up, kCmdIncreaseTrackScale},
        {Qt::CTRL | Qt::Key_Down, kCmdDecreaseTrackScale},
        {Qt::ALT | Qt::Key_Up, kCmdLaserScaleUp},
        {Qt::ALT | Qt::Key_Down, kCmdLaserScaleDown},
        {QKeyCombination(Qt::Key_Equal), kCmdZoomIncrementUp},
        {QKeyCombination(Qt::Key_Minus), kCmdZoomIncrementDown},
        {QKeyCombination(Qt::Key_BracketRight), kCmdRotateIncrementUp},
        {QKeyCombination(Qt::Key_BracketLeft), kCmdRotateIncrementDown},
        {Qt::CTRL | Qt::Key_U, kCmdResetCamera},
    };
    for (const auto& single : singles) table.push_back({Keys(single.key), single.command});
    table.push_back({Keys(QKeyCombination(Qt::Key_Plus)), kCmdMoveIncrementUp});
    table.push_back({Keys(QKeyCombination(Qt::Key_Underscore)), kCmdMoveIncrementDown});
    return table;
}

}  // namespace

const std::vector<Accelerator>& FormAccelerators() {
    // The function-local static is built on the first call, exactly once even across threads, and
    // the returned reference stays valid until the program exits.
    static const std::vector<Accelerator> table = BuildTable();
    return table;
}

}  // namespace vyr
