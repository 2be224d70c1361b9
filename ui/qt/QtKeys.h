// Keys and shift states as the component layer numbers them: Windows virtual-key codes (on a US
// keyboard layout) and the bits of TShiftState.
#pragma once

#include <Qt>

#include <cstdint>

class QKeyEvent;
class QKeySequence;

namespace ostrel::ui {

// The virtual-key code of a key event; 0 for a key that has none.
uint16_t virtualKey(const QKeyEvent& event);
// The TShiftState bits of keyboard modifiers and mouse buttons.
uint16_t shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// A menu short cut (virtual key plus scShift, scCtrl, scAlt) as Qt's; empty for 0 or an unknown key.
QKeySequence shortCutSequence(uint16_t shortCut);

}  // namespace ostrel::ui
