#include "QtMenus.h"

#include <QAction>
#include <QMenu>

#include "QtKeys.h"
#include "QtSupport.h"
#include "QtWidgetset.h"
#include "ostrel/ui/Forms.h"

namespace ostrel::ui {
namespace {

// Marks what fillMenu made, so clearMenu takes nothing else of the target's.
constexpr const char* kMadeHere = "ostrelMenuEntry";

}  // namespace

void fillMenu(QWidget& target, TMenuItem& parent, const std::function<void(uint16_t command)>& triggered) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem& item = *parent.Items(i);
    if (!item.Visible()) continue;
    QAction* action = nullptr;
    if (item.IsLine()) {
      action = new QAction(&target);
      action->setSeparator(true);
    } else if (item.Count() > 0) {
      // Parented to the entry it opens from, so clearing that entry frees it.
      auto* submenu = new QMenu(qs(item.Caption()), &target);
      submenu->setProperty(kMadeHere, true);
      fillMenu(*submenu, item, triggered);
      action = submenu->menuAction();
    } else {
      // The caption's "&" marks the access key, as it does in Qt.
      action = new QAction(qs(item.Caption()), &target);
      action->setCheckable(item.Checked() || item.RadioItem());
      action->setChecked(item.Checked());
      action->setShortcut(shortCutSequence(item.ShortCut()));
      const uint16_t command = item.Command();
      action->setData(command);
      if (triggered) QObject::connect(action, &QAction::triggered, &target, [triggered, command] { triggered(command); });
    }
    action->setProperty(kMadeHere, true);
    action->setEnabled(item.Enabled());
    if (item.Default()) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
    }
    if (!item.Hint.empty()) action->setStatusTip(qs(item.Hint));
    target.addAction(action);
  }
}

uint16_t commandOf(const QAction* action) {
  return action != nullptr && action->property(kMadeHere).toBool() ? static_cast<uint16_t>(action->data().toUInt()) : 0;
}

void clearMenu(QWidget& target, QtWidgetset& widgetset) {
  for (QAction* action : target.actions()) target.removeAction(action);
  const QObjectList children = target.children();  // a copy: disposing may change the list
  for (QObject* child : children)
    if (child->property(kMadeHere).toBool()) widgetset.dispose(child);
}

}  // namespace ostrel::ui
