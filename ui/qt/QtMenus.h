// Menus of the component layer as Qt menus: a form's menu bar and popup menus.
#pragma once

#include <cstdint>
#include <functional>

class QAction;
class QWidget;

namespace ostrel::ui {

class QtWidgetset;
class TMenuItem;

// Adds the items of `parent` to `target` (a QMenuBar or a QMenu): submenus for items with items,
// separators for "-", nothing for hidden items. A chosen item calls `triggered` with its command
// number (TMenu::DispatchCommand), so nothing holds on to an item a script may free; with no
// `triggered`, the caller asks commandOf the entry chosen.
void fillMenu(QWidget& target, TMenuItem& parent, const std::function<void(uint16_t command)>& triggered);
// The command number of an entry fillMenu made (0 for any other).
uint16_t commandOf(const QAction* action);
// Takes every entry out of `target` and disposes of what fillMenu made for it.
void clearMenu(QWidget& target, QtWidgetset& widgetset);

}  // namespace ostrel::ui
