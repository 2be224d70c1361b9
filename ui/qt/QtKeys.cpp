/*
 * Translates keys between Qt's numbering and Windows virtual-key codes in both directions, and
 * packs modifiers and mouse buttons into shift bits. Letters, digits and function keys form runs
 * that are handled by range; other keys are looked up in tables of pairs. virtualKey searches the
 * tables by Qt key, while shortCutSequence searches kKeys by code and takes the first hit, so the
 * order of entries sharing a code decides what a short cut becomes. No state is kept between
 * calls.
 */
#include "QtKeys.h"

#include <QKeyEvent>
#include <QKeySequence>

#include "ostrel/ui/Controls.h"

namespace ostrel::ui {
namespace {

struct KeyCode {
  int qt;
  uint16_t vk;
};

// Keys whose code is not their character. Letters and digits are the same in both (A-Z, 0-9);
// the shifted symbols of the digit row and the punctuation keys are those of a US layout.
constexpr KeyCode kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09}, {Qt::Key_Backtab, 0x09}, {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D}, {Qt::Key_Shift, 0x10}, {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12}, {Qt::Key_Pause, 0x13}, {Qt::Key_CapsLock, 0x14}, {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24}, {Qt::Key_Left, 0x25}, {Qt::Key_Up, 0x26}, {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28}, {Qt::Key_Select, 0x29}, {Qt::Key_Printer, 0x2A}, {Qt::Key_Execute, 0x2B},
    {Qt::Key_Print, 0x2C}, {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E}, {Qt::Key_Help, 0x2F},
    {Qt::Key_Meta, 0x5B}, {Qt::Key_Menu, 0x5D}, {Qt::Key_Sleep, 0x5F}, {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_ParenRight, '0'}, {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'}, {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'},
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA}, {Qt::Key_Equal, 0xBB}, {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC}, {Qt::Key_Less, 0xBC}, {Qt::Key_Minus, 0xBD}, {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE}, {Qt::Key_Greater, 0xBE}, {Qt::Key_Slash, 0xBF}, {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
};

// The keys of the numeric keypad, told apart by Qt's keypad modifier.
constexpr KeyCode kKeypad[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B}, {Qt::Key_Minus, 0x6D}, {Qt::Key_Period, 0x6E},
    {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

// The first codes of two consecutive runs, so a key is base plus offset: F1 to F24 are 0x70 to
// 0x87, keypad 0 to 9 are 0x60 to 0x69.
constexpr uint16_t kVkF1 = 0x70, kVkNumpad0 = 0x60;
// Flags above the low byte, which holds the key itself: 0x4053 is Ctrl with 'S' (0x53).
constexpr uint16_t kScShift = 0x2000, kScCtrl = 0x4000, kScAlt = 0x8000;

// The enumerator is a bit position, not a mask, and must be below 16 to survive the cast.
uint16_t bit(TShiftBit b) { return static_cast<uint16_t>(1u << b); }

}  // namespace

uint16_t virtualKey(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
  // With the keypad modifier Key_5 gives 0x60 + 5 = 0x65, without it 0x35, the character '5'.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return static_cast<uint16_t>(keypad ? kVkNumpad0 + (key - Qt::Key_0) : key);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<uint16_t>(kVkF1 + (key - Qt::Key_F1));
  // Must come before the search of kKeys, which holds the same Qt keys for the main block: plus is
  // 0x6B here but 0xBB there. Keypad keys missing from kKeypad, such as Enter, fall through to
  // kKeys.
  if (keypad)
    for (const KeyCode& k : kKeypad)
      if (k.qt == key) return k.vk;
  for (const KeyCode& k : kKeys)
    if (k.qt == key) return k.vk;
  return 0;
}

uint16_t shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  uint16_t state = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) state |= bit(ssShift);
  if (modifiers.testFlag(Qt::AltModifier)) state |= bit(ssAlt);
  if (modifiers.testFlag(Qt::ControlModifier)) state |= bit(ssCtrl);
  if (buttons.testFlag(Qt::LeftButton)) state |= bit(ssLeft);
  if (buttons.testFlag(Qt::RightButton)) state |= bit(ssRight);
  if (buttons.testFlag(Qt::MiddleButton)) state |= bit(ssMiddle);
  return state;
}

QKeySequence shortCutSequence(uint16_t shortCut) {
  const uint16_t vk = shortCut & 0xFF;
  int key = 0;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) key = vk;
  else if (vk >= kVkF1 && vk < kVkF1 + 24) key = Qt::Key_F1 + (vk - kVkF1);
  else if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) key = Qt::Key_0 + (vk - kVkNumpad0);
  else
    for (const KeyCode& k : kKeys)
      if (k.vk == vk) {
        // The first entry with the code wins: 0xBB becomes Key_Equal, not Key_Plus, and 0x0D
        // becomes Key_Return, not Key_Enter.
        key = k.qt;
        break;
      }
  // Modifiers without a known key also give an empty sequence: 0x4000 has a low byte of 0.
  if (key == 0) return {};
  int modifiers = 0;
  if (shortCut & kScShift) modifiers |= Qt::SHIFT;
  if (shortCut & kScCtrl) modifiers |= Qt::CTRL;
  if (shortCut & kScAlt) modifiers |= Qt::ALT;
  return QKeySequence(key | modifiers);
}

}  // namespace ostrel::ui
