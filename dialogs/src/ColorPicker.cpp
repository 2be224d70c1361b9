/*
 * Shows a modal form for picking a colour and keeps its custom swatches and named settings in an
 * INI file. Chart clicks, swatch clicks, track bars and loaded settings all end in SetCurrent,
 * which stores the colour and refreshes the sample and both texts. The caller builds the form,
 * gives it the file name and the starting colour, then runs it; the file is read when the form is
 * shown. Swatch changes live in the shapes' brushes until the form closes, whereas a named setting
 * is written as soon as it is saved.
 */
#include "ostrel/dialogs/ColorPicker.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "ListForms.h"
#include "OwnForms.h"
#include "ostrel/dialogs/SimpleDialogs.h"
#include "ostrel/storage/BigIniFile.h"
#include "ostrel/storage/ColorText.h"
#include "ostrel/ui/ColorChart.h"

namespace ostrel::dialogs {

namespace {

constexpr int kSwatches = 17;
// A 23-pixel swatch every 27 pixels leaves a gap of 4; with nine to a row, 17 swatches fill the
// first row and put eight in the second.
constexpr int kSwatchSize = 23;
constexpr int kSwatchStep = 27;
constexpr int kSwatchesPerRow = 9;
constexpr int kHandCursor = -21;  // crHandPoint
constexpr ui::TColor kFormColor = 0xA3A3A3;
constexpr const char* kCustomSection = "PickerColorsCustom";
constexpr const char* kListSection = "PickerColorsList";
constexpr const char* kSettingPrefix = "PickerColor_";

// The custom swatches' colours while the file has none for them.
constexpr std::array<const char*, kSwatches> kDefaultCustom = {
    "clWhite", "clBlack",   "clRed",   "clGreen",  "clBlue",   "$000080FF", "clSilver", "clFuchsia", "clMoneyGreen",
    "clSkyBlue", "clMaroon", "clOlive", "clPurple", "clTeal", "clLime",    "clNavy",   "clAqua"};
// The common swatches, fixed: white, then the custom swatches' defaults after the first.
constexpr std::array<ui::TColor, kSwatches> kCommon = {0xFFFFFF, 0x000000, 0x0000FF, 0x008000, 0xFF0000, 0x0080FF,
                                                      0xC0C0C0, 0xFF00FF, 0xC0DCC0, 0xF0CAA6, 0x000080, 0x008080,
                                                      0x800080, 0x808000, 0x00FF00, 0x800000, 0xFFFF00};
// The item index is passed to SetChart as the chart's number, so the order here must match the
// chart's own numbering.
constexpr std::array<const char*, 4> kCharts = {"Circle", "Wheel", "Diamond", "Chart"};

// Pads to the form used in the custom swatches' control names and INI keys: 3 gives "03", 17 gives
// "17".
std::string twoDigits(int n) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

bool sameName(const std::string& a, const std::string& b) { return asciiLower(a) == asciiLower(b); }

ui::TLabel* caption(ui::TForm& form, const char* name, const char* text, int left, int top, int width) {
  auto* label = place<ui::TLabel>(form, form, name, left, top, width, 17);
  label->SetAutoSize(false);
  label->SetText(text);
  return label;
}

// Index 10, for example, falls in column 10 % 9 = 1 and row 10 / 9 = 1, so it stands 27 pixels
// right of and below (left, top).
ui::TShape* swatch(ui::TForm& form, const std::string& name, int index, int left, int top, ui::TColor color) {
  const int x = left + (index % kSwatchesPerRow) * kSwatchStep;
  const int y = top + (index / kSwatchesPerRow) * kSwatchStep;
  auto* shape = place<ui::TShape>(form, form, name.c_str(), x, y, kSwatchSize, kSwatchSize);
  shape->SetShape(ui::stRoundSquare);
  shape->SetCursor(kHandCursor);
  shape->Brush().SetColor(color);
  return shape;
}

class TfrmDLGColorPicker : public ui::TForm {
public:
  TfrmDLGColorPicker();
  std::string ClassName() const override { return "TfrmDLGColorPicker"; }

  // Sets the colour shown as current; the track bars follow when `moveBars`.
  void SetCurrent(ui::TColor color, bool moveBars);
  ui::TColor Current() const { return current_; }
  // Reads the saved names and the custom swatches from the INI file (once, when first shown).
  void LoadFromFile();
  // Writes the custom swatches to the INI file.
  void SaveSwatches();

  // Must be set before the form is first shown: LoadFromFile does its work once, and an empty name
  // uses up that one run.
  std::string IniFileName;

  ui::TPanel* ToolBar1;
  ui::TSpeedButton *btnNew, *btnSave, *btnSaveAs, *btnDelete;
  ui::TComboBox* cboSavedColors;
  ui::TComboBox* cboPickerPicker;
  ui::TColorChart* imgHSV;
  ui::TShape* shpOver;
  ui::TScrollBar *tbRED, *tbGreen, *tbBlue, *tbAlpha;
  ui::TPanel* pnlAlpha;
  std::array<ui::TShape*, kSwatches> custom{};
  std::array<ui::TShape*, kSwatches> common{};
  ui::TShape* shpColor;
  ui::TEdit* txtColor;
  ui::TEdit* txtHTML;
  ButtonPanel ButtonPanel1;

private:
  ui::TScrollBar* trackBar(const char* name, const char* text, int top);
  void barsChanged();
  void saveAs();
  void saveSetting(const std::string& name);
  void loadSetting(const std::string& name);
  std::string selectedSetting() const {
    const int index = cboSavedColors->ItemIndex();
    return index >= 0 ? cboSavedColors->Items().Get(index) : std::string();
  }

  // What OK returns. Held apart from the bars because it may be a system colour, which three
  // positions from 0 to 255 cannot express.
  ui::TColor current_ = 0;
  bool loadPending_ = true;
  bool updating_ = false;  // the code moves the track bars: their change is no pick
};

TfrmDLGColorPicker::TfrmDLGColorPicker() : ui::TForm(nullptr) {
  setUpListForm(*this, "frmDLGColorPicker", "Color Picker", 650, 383, true);
  SetColor(kFormColor);
  ToolBar1 = place<ui::TPanel>(*this, *this, "ToolBar1", 0, 0, 650, 28);
  ToolBar1->SetAlign(ui::alTop);
  ToolBar1->SetBevelOuter(ui::bvNone);
  ToolBar1->SetText("");
  const auto toolButton = [this](const char* name, const char* glyph, const char* hint, int left,
                                 std::function<void()> click) {
    auto* button = place<ui::TSpeedButton>(*this, *ToolBar1, name, left, 3, 22, 22);
    button->SetText(glyph);
    button->SetHint(hint);
    button->SetShowHint(true);
    button->OnClick = [click = std::move(click)](ui::TComponent&) { click(); };
    return button;
  };
  // Clearing the selection makes the next Save ask for a name instead of overwriting the setting
  // selected before.
  btnNew = toolButton("btnNew", "\u2B1A", "New", 4, [this] {
    SetCurrent(0xFFFFFF, true);
    cboSavedColors->SetItemIndex(-1);
  });
  btnSave = toolButton("btnSave", "\u2193", "Save", 27, [this] {
    if (selectedSetting().empty())
      saveAs();
    else
      saveSetting(selectedSetting());
  });
  btnSaveAs = toolButton("btnSaveAs", "\u21A7", "Save As", 50, [this] { saveAs(); });
  btnDelete = toolButton("btnDelete", "\u2715", "Delete", 73, [this] {
    // Off the list only: the file keeps the setting, and the next picker lists it again.
    if (const int index = cboSavedColors->ItemIndex(); index >= 0) cboSavedColors->Items().Delete(index);
  });
  cboSavedColors = place<ui::TComboBox>(*this, *ToolBar1, "cboSavedColors", 104, 2, 200, 24);
  cboSavedColors->SetStyle(ui::csDropDownList);
  // The list places entries itself, so the index of an added name is not known in advance;
  // saveSetting looks it up by name.
  cboSavedColors->SetSorted(true);
  cboSavedColors->OnChange = [this](ui::TComponent&) { loadSetting(selectedSetting()); };

  cboPickerPicker = place<ui::TComboBox>(*this, *this, "cboPickerPicker", 4, 32, 256, 24);
  cboPickerPicker->SetStyle(ui::csDropDownList);
  for (const char* chart : kCharts) cboPickerPicker->Items().Add(chart);
  cboPickerPicker->SetItemIndex(0);
  imgHSV = place<ui::TColorChart>(*this, *this, "imgHSV", 4, 60, 256, 256);
  imgHSV->SetColor(kFormColor);
  imgHSV->SetCursor(-3);  // crCross
  shpOver = place<ui::TShape>(*this, *this, "shpOver", 4, 318, 256, 24);
  cboPickerPicker->OnChange = [this](ui::TComponent&) {
    if (cboPickerPicker->ItemIndex() >= 0) imgHSV->SetChart(static_cast<uint8_t>(cboPickerPicker->ItemIndex()));
  };
  imgHSV->OnMouseDown = [this](ui::TComponent&, uint8_t, uint16_t, int32_t x, int32_t y) {
    SetCurrent(imgHSV->PixelAt(x, y), true);
  };
  imgHSV->OnMouseMove = [this](ui::TComponent&, uint16_t, int32_t x, int32_t y) {
    shpOver->Brush().SetColor(imgHSV->PixelAt(x, y));
  };

  tbRED = trackBar("tbRED", "Red : ", 34);
  tbGreen = trackBar("tbGreen", "Green : ", 56);
  tbBlue = trackBar("tbBlue", "Blue : ", 78);
  pnlAlpha = place<ui::TPanel>(*this, *this, "pnlAlpha", 270, 98, 376, 20);
  pnlAlpha->SetBevelOuter(ui::bvNone);
  pnlAlpha->SetText("");
  caption(*this, "lblAlpha", "Alpha : ", 0, 2, 50)->SetParent(pnlAlpha);
  // Not made by trackBar, since that would connect OnChange to barsChanged; here a move leaves the
  // current colour as it is.
  tbAlpha = place<ui::TScrollBar>(*this, *pnlAlpha, "tbAlpha", 50, 0, 320, 17);
  tbAlpha->SetMax(255);

  caption(*this, "lblCustom", "Custom Colors, Left Click to read, Right Click to Set to Current Color", 270, 104, 376)
      ->Font()
      .SetHeight(-11);
  for (int i = 0; i < kSwatches; ++i) {
    // The result is dereferenced unchecked, here and in LoadFromFile, so each text in
    // kDefaultCustom must be one that colorFromText can read.
    const ui::TColor initial = *storage::colorFromText(kDefaultCustom[static_cast<size_t>(i)]);
    ui::TShape* shape = swatch(*this, "shpCust" + twoDigits(i + 1), i, 270, 122, initial);
    shape->OnMouseUp = [this, shape](ui::TComponent&, uint8_t button, uint16_t, int32_t, int32_t) {
      if (button == ui::mbRight)
        shape->Brush().SetColor(current_);
      else if (button == ui::mbLeft)
        SetCurrent(shape->Brush().Color(), true);
    };
    custom[static_cast<size_t>(i)] = shape;
  }
  caption(*this, "lblCommon", "Common Colors, Left Click to Set Current to Selection", 270, 178, 376)->Font().SetHeight(-11);
  for (int i = 0; i < kSwatches; ++i) {
    ui::TShape* shape = swatch(*this, i == 0 ? "shpCommon" : "shpCommon" + std::to_string(i), i, 270, 196,
                               kCommon[static_cast<size_t>(i)]);
    shape->OnMouseUp = [this, shape](ui::TComponent&, uint8_t, uint16_t, int32_t, int32_t) {
      SetCurrent(shape->Brush().Color(), true);
    };
    common[static_cast<size_t>(i)] = shape;
  }
  caption(*this, "lblCurrent", "Current Color : ", 270, 262, 96);
  shpColor = place<ui::TShape>(*this, *this, "shpColor", 370, 252, 80, 36);
  caption(*this, "lblColor", "Color : ", 270, 302, 50);
  txtColor = place<ui::TEdit>(*this, *this, "txtColor", 320, 298, 130, 24);
  txtColor->SetReadOnly(true);
  caption(*this, "lblHTML", "HTML : ", 460, 302, 50);
  txtHTML = place<ui::TEdit>(*this, *this, "txtHTML", 510, 298, 100, 24);
  txtHTML->SetReadOnly(true);
  ButtonPanel1 = makeButtonPanel(*this, PanelButtons::OkCancel);

  OnShow = [this](ui::TComponent&) { LoadFromFile(); };
  SetActiveControl(ButtonPanel1.ok);
}

ui::TScrollBar* TfrmDLGColorPicker::trackBar(const char* name, const char* text, int top) {
  caption(*this, (std::string("lbl") + name).c_str(), text, 270, top + 1, 50);
  auto* bar = place<ui::TScrollBar>(*this, *this, name, 320, top, 320, 17);
  bar->SetMax(255);
  bar->LargeChange = 16;
  // Connected last: barsChanged uses all three bars and the colour sample, which do not exist yet
  // while the constructor is making the first bar.
  bar->OnChange = [this](ui::TComponent&) { barsChanged(); };
  return bar;
}

// Red is the lowest byte: positions 255, 128 and 0 give 255 + 128 * 256 = 33023, or 0x0080FF,
// shown as "#FF8000". SetCurrent is told not to move the bars, since they already stand where the
// person put them and it would set alpha back to 0.
void TfrmDLGColorPicker::barsChanged() {
  // Without this, the first bar moved by SetCurrent would be combined with the old positions of
  // the other two, and the mixture would overwrite current_.
  if (updating_) return;
  // Alpha has no part in the colour.
  SetCurrent(tbRED->Position() + tbGreen->Position() * 256 + tbBlue->Position() * 65536, false);
}

// Keeps current_, the sample and both texts in step, so a change of colour should come through
// here rather than set current_ directly. loadSetting passes false for `moveBars` because it sets
// the bars, alpha included, from the file.
void TfrmDLGColorPicker::SetCurrent(ui::TColor color, bool moveBars) {
  current_ = color;
  shpColor->Brush().SetColor(color);
  txtColor->SetText(storage::colorToText(color));
  txtHTML->SetText(htmlColorText(color));
  if (!moveBars) return;
  updating_ = true;
  tbRED->SetPosition(color & 0xFF);
  tbGreen->SetPosition((color >> 8) & 0xFF);
  tbBlue->SetPosition((color >> 16) & 0xFF);
  tbAlpha->SetPosition(0);
  updating_ = false;
}

void TfrmDLGColorPicker::LoadFromFile() {
  // A second show would otherwise read the file again and discard the swatches set since the
  // first.
  if (!loadPending_) return;
  loadPending_ = false;
  if (IniFileName.empty()) return;
  storage::TBigIniFile ini(IniFileName);
  storage::StringList names;
  ini.ReadList(kListSection, names, "");
  cboSavedColors->Items().Clear();
  for (const std::string& name : names) cboSavedColors->Items().Add(name);
  for (int i = 0; i < kSwatches; ++i)
    custom[static_cast<size_t>(i)]->Brush().SetColor(
        ini.ReadColor(kCustomSection, twoDigits(i + 1), *storage::colorFromText(kDefaultCustom[static_cast<size_t>(i)])));
}

// Writes all 17, so defaults the person left alone are stored too. LoadFromFile must have run
// before, otherwise the defaults would replace the colours in the file.
void TfrmDLGColorPicker::SaveSwatches() {
  if (IniFileName.empty()) return;
  storage::TBigIniFile ini(IniFileName);
  for (int i = 0; i < kSwatches; ++i)
    ini.WriteColor(kCustomSection, twoDigits(i + 1), custom[static_cast<size_t>(i)]->Brush().Color());
  ini.UpdateFile();
}

void TfrmDLGColorPicker::saveAs() {
  // With "" as the default, Cancel and an empty entry come back alike and both end without a
  // notice; a name of blanks alone goes on to the message below.
  const std::string name = dlgInput(Text(), "Enter name for color:", "");
  if (name.empty()) return;
  if (!validColorSetName(name)) {
    dlgMessage("A color name must not be empty and must not contain \"[\" or \"]\".");
    return;
  }
  saveSetting(name);
}

// Takes the names from the file rather than from the combo box, so that entries removed there with
// Delete are not lost from the stored list. A name already stored has its values overwritten
// without a question.
void TfrmDLGColorPicker::saveSetting(const std::string& name) {
  if (IniFileName.empty()) return;
  storage::TBigIniFile ini(IniFileName);
  storage::StringList names;
  ini.ReadList(kListSection, names, "");
  if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return sameName(n, name); })) {
    names.push_back(name);
    cboSavedColors->Items().Add(name);
  }
  // Ignoring case keeps "blue" before "Red"; a plain byte comparison would put the capital first.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return asciiLower(a) < asciiLower(b); });
  ini.WriteList(kListSection, names);
  const std::string section = kSettingPrefix + name;
  ini.WriteColor(section, "Color", current_);
  ini.WriteInteger(section, "Red", tbRED->Position());
  ini.WriteInteger(section, "Green", tbGreen->Position());
  ini.WriteInteger(section, "Blue", tbBlue->Position());
  ini.WriteInteger(section, "Alpha", tbAlpha->Position());
  ini.UpdateFile();
  // Selecting the entry makes the next Save write to this setting without asking for a name.
  for (int i = 0; i < cboSavedColors->Items().Count(); ++i)
    if (sameName(cboSavedColors->Items().Get(i), name)) cboSavedColors->SetItemIndex(i);
}

// A missing colour is read as white and missing positions as 0.
void TfrmDLGColorPicker::loadSetting(const std::string& name) {
  if (name.empty() || IniFileName.empty()) return;
  storage::TBigIniFile ini(IniFileName);
  const std::string section = kSettingPrefix + name;
  const int red = ini.ReadInteger(section, "Red", 0), green = ini.ReadInteger(section, "Green", 0);
  const int blue = ini.ReadInteger(section, "Blue", 0), alpha = ini.ReadInteger(section, "Alpha", 0);
  SetCurrent(ini.ReadColor(section, "Color", 0xFFFFFF), false);
  // The bars take their stored positions without feeding back, so the colour read from the file
  // stands, even a system colour.
  updating_ = true;
  tbRED->SetPosition(red);
  tbGreen->SetPosition(green);
  tbBlue->SetPosition(blue);
  tbAlpha->SetPosition(alpha);
  updating_ = false;
}

}  // namespace

// The low byte of the number is red and HTML writes red first, so 0xF0CAA6 becomes "#A6CAF0".
std::string htmlColorText(std::int32_t color) {
  if (color == ui::clNone) return {};
  const uint32_t rgb = ui::ColorToRGB(color);
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  return text;
}

// An empty name has no character other than a blank either, so the first search refuses it too;
// blanks inside a name, as in "my red", are allowed.
bool validColorSetName(const std::string& name) {
  return name.find_first_not_of(" \t") != std::string::npos && name.find_first_of("[]") == std::string::npos;
}

std::int32_t dlgPickColor(std::int32_t clr, const std::string& Title, const std::string& IniFileName) {
  auto form = std::make_unique<TfrmDLGColorPicker>();
  // The panel spans 98 to 118 and lblCustom starts at 104, so the two would overlap if it were
  // shown. The hidden bar still takes part in saving and loading settings.
  form->pnlAlpha->SetVisible(false);
  form->pnlAlpha->SetEnabled(false);
  form->IniFileName = IniFileName;
  form->SetText(Title);
  form->SetCurrent(clr, true);
  // Starts as the colour given, so closing without OK returns it unchanged.
  std::int32_t picked = clr;
  // The form is handed over to the run and `form` is empty afterwards, so whatever is needed from
  // it must be taken inside this callback.
  runForm<TfrmDLGColorPicker>(std::move(form), [&picked](TfrmDLGColorPicker& f, bool ok) {
    // Swatches set with the right button are kept however the picker closes.
    f.SaveSwatches();
    if (ok) picked = f.Current();
  });
  return picked;
}

}  // namespace ostrel::dialogs
