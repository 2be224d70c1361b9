// The colour picker: a colour from a chart, from red, green and blue track bars, from 17 common
// or 17 custom swatches, and colour settings saved by name. Custom swatches and saved settings
// live in an INI file the script names:
//   [PickerColorsCustom]  01 ... 17: the custom swatches' colour text
//   [PickerColorsList]    the names of the saved settings, sorted (numbered-key list)
//   [PickerColor_<name>]  Color (colour text), Red, Green, Blue, Alpha (track-bar positions)
//
// The form frmDLGColorPicker and the names an answer file uses: tbRED, tbGreen, tbBlue (0-255),
// cboPickerPicker (Circle, Wheel, Diamond, Chart), cboSavedColors (a saved name), the buttons
// btnNew, btnSave, btnSaveAs, btnDelete, OKButton, CancelButton; clicks on the chart imgHSV and the
// swatches shpCust01 ... shpCust17, shpCommon, shpCommon1 ... shpCommon16 as
// "press imgHSV at <x> <y>", "press shpCust03" (left button: read it) and
// "press shpCust03 right" (set it to the current colour). txtColor and txtHTML show the current
// colour's text.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::dialogs {

// The colour picked with OK; `clr` otherwise. An empty IniFileName keeps nothing.
std::int32_t dlgPickColor(std::int32_t clr, const std::string& Title, const std::string& IniFileName);

// "#RRGGBB" of a colour (system colours resolved to their red, green and blue); "" for clNone.
std::string htmlColorText(std::int32_t color);

// Whether a saved setting may have this name: not empty (blanks aside), without "[" or "]",
// which would break the section layout of the INI file.
bool validColorSetName(const std::string& name);

}  // namespace ostrel::dialogs
