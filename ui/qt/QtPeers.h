// The peers of the kinds of controls, one maker per source file.
#pragma once

#include <memory>

#include "QtPeer.h"

namespace ostrel::ui {

// Label, Edit, Memo (QtTextPeers.cpp).
std::unique_ptr<QtPeer> makeTextPeer(QtWidgetset& widgetset, TControl& control);
// Button, BitBtn, CheckBox, RadioButton, SpeedButton (QtButtonPeers.cpp).
std::unique_ptr<QtPeer> makeButtonPeer(QtWidgetset& widgetset, TControl& control);
// ListBox, ComboBox, RadioGroup, Header, ScrollBar (QtListPeers.cpp).
std::unique_ptr<QtPeer> makeListPeer(QtWidgetset& widgetset, TControl& control);
// Plain, GroupBox, Panel, Notebook, ScrollBox, Shape, Bevel, Image, PaintBox (QtPanelPeers.cpp).
std::unique_ptr<QtPeer> makePanelPeer(QtWidgetset& widgetset, TControl& control);
// HtmlView, ColorChart (QtDialogPeers.cpp).
std::unique_ptr<QtPeer> makeDialogPeer(QtWidgetset& widgetset, TControl& control);

}  // namespace ostrel::ui
