// The widget set of the desktop module, driven through Qt as a person would (clicks, keys, menu
// entries): built controls are shown by the loaded module, and what happens on the widgets must
// reach the controls and their handlers. Runs on a display (Xvfb) or Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <cstdlib>
#include <stdexcept>

#include "ostrel/ui/Desktop.h"
#include "ostrel/ui/Forms.h"
#include "ostrel/ui/HtmlView.h"
#include "ostrel/ui/StdCtrls.h"

namespace ui = ostrel::ui;

namespace {

class WidgetsetTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ::setenv("OSTREL_DESKTOP_MODULE", OSTREL_BUILT_DESKTOP_MODULE, 0);
    std::string error;
    ASSERT_TRUE(ui::loadDesktop(error)) << error;
    ASSERT_NE(ui::CurrentWidgetset(), nullptr);
  }

  WidgetsetTest() {
    form->SetName("frmTest");
    form->SetText("Test");
    button->SetName("btnPress");
    button->SetParent(form);
    button->SetBounds(10, 40, 90, 28);
    button->SetText("Press");
    label->SetName("lblStatus");
    label->SetParent(form);
    label->SetText("waiting");
  }
  ~WidgetsetTest() override {
    if (*alive) delete form;
  }

  // The native widget of a control of the form, found by the control's name.
  template <class Widget>
  Widget* widget(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "frmTest" && window->isVisible())
        if (auto* found = window->findChild<Widget*>(name)) return found;
    return nullptr;
  }

  void rightClickThenPickFirstItem(const char* target);

  // Runs `action` once the form is up and modal (from a timer of the form).
  void whenShown(std::function<void()> action) {
    auto* timer = new ui::TTimer(form);
    timer->SetInterval(10);
    timer->OnTimer = [timer, action](ui::TComponent&) {
      timer->SetEnabled(false);
      action();
    };
    timer->Updated();
  }

  ui::TForm* form = new ui::TForm(nullptr);
  std::shared_ptr<bool> alive = form->AliveFlag();
  ui::TButton* button = new ui::TButton(form);
  ui::TLabel* label = new ui::TLabel(form);
};

TEST_F(WidgetsetTest, TimerFiresWhileTheFormIsModal) {
  int ticks = 0;
  auto* timer = new ui::TTimer(form);
  timer->SetInterval(5);
  timer->OnTimer = [&](ui::TComponent&) {
    if (++ticks == 3) form->SetModalResult(ui::mrOk);
  };
  timer->Updated();
  EXPECT_EQ(form->ShowModal(), ui::mrOk);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(form->Visible());
}

TEST_F(WidgetsetTest, ClickOnTheButtonRunsItsHandlerWhichClosesTheForm) {
  button->OnClick = [&](ui::TComponent&) {
    label->SetText("clicked");
    form->Close();
  };
  whenShown([&] {
    auto* press = widget<QAbstractButton>("btnPress");
    ASSERT_NE(press, nullptr);
    press->click();
  });
  EXPECT_EQ(form->ShowModal(), ui::mrCancel);
  EXPECT_EQ(label->Text(), "clicked");
}

TEST_F(WidgetsetTest, ButtonModalResultAndTheLabelShownMatchTheState) {
  button->ModalResult = ui::mrYes;
  std::string shown;
  whenShown([&] {
    label->SetText("now & then");
    if (auto* text = widget<QLabel>("lblStatus")) shown = text->text().toStdString();
    widget<QAbstractButton>("btnPress")->click();
  });
  EXPECT_EQ(form->ShowModal(), ui::mrYes);
  EXPECT_EQ(shown, "now  then");  // "& " marks nothing: the "&" goes, as the desktop library shows it
}

TEST_F(WidgetsetTest, TypedKeysReachTheEditAndItsHandlers) {
  auto* edit = new ui::TEdit(form);
  edit->SetName("edtName");
  edit->SetParent(form);
  edit->SetCharCase(1);  // ecUpperCase
  std::string changes, keys;
  edit->OnChange = [&](ui::TComponent&) { changes += edit->Text() + ";"; };
  edit->OnKeyDown = [&](ui::TComponent&, uint16_t& key, uint16_t) { keys += std::to_string(key) + ","; };
  edit->OnKeyPress = [&](ui::TComponent&, char& c) {
    if (c == 'x') c = '\0';  // swallowed
  };
  whenShown([&] {
    QLineEdit* line = widget<QLineEdit>("edtName");
    ASSERT_NE(line, nullptr);
    for (const char* typed : {"a", "x", "b"}) {
      const int key = Qt::Key_A + (typed[0] - 'a');
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(typed));
      QApplication::sendEvent(line, &press);
    }
    form->SetModalResult(ui::mrOk);
  });
  EXPECT_EQ(form->ShowModal(), ui::mrOk);
  EXPECT_EQ(edit->Text(), "AB");
  EXPECT_EQ(changes, "A;AB;");
  EXPECT_EQ(keys, "65,88,66,");
}

TEST_F(WidgetsetTest, PickedListItemAndCheckBoxComeBackAsUserChanges) {
  auto* list = new ui::TListBox(form);
  list->SetName("lstColour");
  list->SetParent(form);
  list->SetBounds(120, 10, 100, 80);
  for (const char* item : {"red", "2", "green"}) list->Items().Add(item);
  auto* check = new ui::TCheckBox(form);
  check->SetName("chkKeep");
  check->SetParent(form);
  check->SetBounds(10, 80, 100, 22);
  int listClicks = 0;
  list->OnClick = [&](ui::TComponent&) { ++listClicks; };
  whenShown([&] {
    // Item 2 is named "green"; item 1 is named "2", which a picked index must not be taken for.
    widget<QListWidget>("lstColour")->setCurrentRow(1);
    widget<QAbstractButton>("chkKeep")->click();
    form->SetModalResult(ui::mrOk);
  });
  EXPECT_EQ(form->ShowModal(), ui::mrOk);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(listClicks, 1);
  EXPECT_TRUE(check->Checked());
}

TEST_F(WidgetsetTest, ListItemsFlowIntoColumns) {
  auto* list = new ui::TListBox(form);
  list->SetName("lstMany");
  list->SetParent(form);
  list->SetBounds(120, 10, 204, 60);
  for (int i = 0; i < 12; ++i) list->Items().Add("item " + std::to_string(i));
  list->SetColumns(2);
  whenShown([&] {
    auto* qlist = widget<QListWidget>("lstMany");
    const int columnWidth = qlist->viewport()->width() / 2;
    // Down the first column, then on in the second, which starts one column width across.
    EXPECT_EQ(qlist->visualItemRect(qlist->item(1)).x(), qlist->visualItemRect(qlist->item(0)).x());
    int firstOfSecond = 1;
    while (firstOfSecond < 12 && qlist->visualItemRect(qlist->item(firstOfSecond)).x() == 0) ++firstOfSecond;
    ASSERT_LT(firstOfSecond, 12);
    EXPECT_EQ(qlist->visualItemRect(qlist->item(firstOfSecond)).x(), columnWidth);
    EXPECT_EQ(qlist->visualItemRect(qlist->item(firstOfSecond)).y(), 0);
    // Back to one column: every item in it.
    list->SetColumns(0);
    EXPECT_EQ(qlist->visualItemRect(qlist->item(11)).x(), 0);
    form->SetModalResult(ui::mrOk);
  });
  EXPECT_EQ(form->ShowModal(), ui::mrOk);
}

TEST_F(WidgetsetTest, MenuEntryClicksItsItem) {
  auto* menu = new ui::TMainMenu(form);
  auto* file = new ui::TMenuItem(form);
  file->SetCaption("&File");
  auto* quit = new ui::TMenuItem(form);
  quit->SetCaption("&Quit");
  menu->Items().Add(file);
  file->Add(quit);
  form->SetMenu(menu);
  quit->OnClick = [&](ui::TComponent&) {
    // The entry frees the menu it belongs to while Qt still sends its signal.
    delete menu;
    form->SetModalResult(ui::mrAbort);
  };
  whenShown([&] {
    QMenuBar* bar = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "frmTest") bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu* fileMenu = bar->actions()[0]->menu();
    ASSERT_NE(fileMenu, nullptr);
    fileMenu->actions()[0]->trigger();
  });
  EXPECT_EQ(form->ShowModal(), ui::mrAbort);
  EXPECT_EQ(form->Menu(), nullptr);
}

// A popup menu with one item that ends the modal run with `result` when picked.
ui::TPopupMenu* popupEnding(ui::TForm* form, int result) {
  auto* popup = new ui::TPopupMenu(form);
  auto* item = new ui::TMenuItem(form);
  item->SetCaption("&Refresh");
  popup->Items().Add(item);
  item->OnClick = [form, result](ui::TComponent&) { form->SetModalResult(result); };
  return popup;
}

// Right-clicks `target` once the form is up, then picks the first item of the menu that opens, as
// a person would with the keyboard.
void WidgetsetTest::rightClickThenPickFirstItem(const char* target) {
  whenShown([this, target] {
    whenShown([] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      menu->setActiveAction(menu->actions()[0]);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
    });
    QWidget* clicked = widget<QWidget>(target);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), clicked->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(clicked, &click);
  });
}

TEST_F(WidgetsetTest, RightClickOpensThePopupMenuOfTheControlOrElseOfItsParents) {
  ui::TPopupMenu* formMenu = popupEnding(form, ui::mrRetry);
  form->SetPopupMenu(formMenu);
  // On the label, which has no menu: the form's opens.
  rightClickThenPickFirstItem("lblStatus");
  EXPECT_EQ(form->ShowModal(), ui::mrRetry);
  EXPECT_EQ(formMenu->PopupComponent, form);

  // On the button, which has a menu of its own: that one.
  ui::TPopupMenu* buttonMenu = popupEnding(form, ui::mrIgnore);
  button->SetPopupMenu(buttonMenu);
  rightClickThenPickFirstItem("btnPress");
  EXPECT_EQ(form->ShowModal(), ui::mrIgnore);
  EXPECT_EQ(buttonMenu->PopupComponent, button);

  // A menu destroyed leaves nothing behind: the form's opens again.
  delete buttonMenu;
  EXPECT_EQ(button->PopupMenu(), nullptr);
  rightClickThenPickFirstItem("btnPress");
  EXPECT_EQ(form->ShowModal(), ui::mrRetry);
}

TEST_F(WidgetsetTest, ExceptionOfAHandlerEndsTheRunAndComesOutOfShowModal) {
  button->OnClick = [](ui::TComponent&) { throw std::runtime_error("boom"); };
  whenShown([&] { widget<QAbstractButton>("btnPress")->click(); });
  try {
    form->ShowModal();
    FAIL() << "ShowModal returned";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "boom");
  }
  // Nothing of the failure stays behind: the next run is a run like any other.
  button->OnClick = nullptr;
  button->ModalResult = ui::mrOk;
  whenShown([&] { widget<QAbstractButton>("btnPress")->click(); });
  EXPECT_EQ(form->ShowModal(), ui::mrOk);
}

TEST_F(WidgetsetTest, HandlerFreesTheModalFormItRunsIn) {
  button->OnClick = [&](ui::TComponent&) { delete form; };
  whenShown([&] { widget<QAbstractButton>("btnPress")->click(); });
  EXPECT_EQ(form->ShowModal(), ui::mrCancel);
  EXPECT_FALSE(*alive);
  // Qt deletes the widgets once the event that freed them has returned.
  ui::Application().ProcessMessages();
}

TEST_F(WidgetsetTest, HandlersFreeTheControlsTheyRunFor) {
  auto* list = new ui::TListBox(form);
  list->SetName("lstGone");
  list->SetParent(form);
  list->Items().Add("one");
  list->Items().Add("two");
  list->OnClick = [&](ui::TComponent&) { delete list; };
  button->OnClick = [&](ui::TComponent&) {
    delete button;
    form->SetModalResult(ui::mrOk);
  };
  whenShown([&] {
    widget<QListWidget>("lstGone")->setCurrentRow(1);
    widget<QAbstractButton>("btnPress")->click();
  });
  EXPECT_EQ(form->ShowModal(), ui::mrOk);
  EXPECT_EQ(form->ControlCount(), 1);  // the label is left
  ui::Application().ProcessMessages();
}

TEST_F(WidgetsetTest, ProcessMessagesDeliversWaitingEvents) {
  form->Show();
  int ticks = 0;
  auto* timer = new ui::TTimer(form);
  timer->SetInterval(1);
  timer->OnTimer = [&](ui::TComponent&) { ++ticks; };
  timer->Updated();
  while (ticks < 2) ui::Application().ProcessMessages();
  timer->SetEnabled(false);
  EXPECT_GE(ticks, 2);
  form->Hide();
}

TEST_F(WidgetsetTest, HtmlViewAsksItsOwnerForPicturesAndLinks) {
  QTemporaryDir dir;
  const std::string picture = dir.filePath("pic.png").toStdString();
  QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(picture));
  auto* view = new ui::THtmlView(form);
  view->SetName("htmViewer");
  view->SetParent(form);
  view->SetBounds(0, 0, 200, 100);
  std::vector<std::string> asked;
  view->OnImageRequest = [&](const std::string& reference) {
    asked.push_back(reference);
    return reference == "pic.png" ? picture : std::string();
  };
  std::string followed;
  view->OnHotClick = [&](ui::TComponent&, const std::string& target) {
    followed = target;
    form->Close();
  };
  view->SetDocument("<p><img src=\"pic.png\"><img src=\"gone.png\"> <a href=\"next.html?x=1\">next</a></p>", "page.html");
  whenShown([&] {
    auto* browser = widget<QTextBrowser>("htmViewer");
    ASSERT_NE(browser, nullptr);
    // The browser opens nothing itself: a page link, even with a query, is the owner's to follow.
    EXPECT_FALSE(browser->openLinks());
    EXPECT_FALSE(browser->openExternalLinks());
    emit browser->anchorClicked(QUrl("next.html?x=1"));
  });
  form->ShowModal();
  EXPECT_EQ(followed, "next.html?x=1");
  EXPECT_NE(std::find(asked.begin(), asked.end(), "pic.png"), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), "gone.png"), asked.end());
}

TEST_F(WidgetsetTest, AClickInAMultiSelectListMakesItsItemTheCurrentOne) {
  auto* list = new ui::TListBox(form);
  list->SetName("lstMany");
  list->SetParent(form);
  list->SetBounds(0, 0, 120, 80);
  list->SetMultiSelect(true);
  for (const char* item : {"a", "b", "c"}) list->Items().Add(item);
  button->OnClick = [&](ui::TComponent&) { form->Close(); };
  whenShown([&] {
    auto* native = widget<QListWidget>("lstMany");
    ASSERT_NE(native, nullptr);
    for (int row : {2, 0}) {
      const QPoint at = native->visualItemRect(native->item(row)).center();
      QMouseEvent press(QEvent::MouseButtonPress, at, native->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, at, native->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(native->viewport(), &press);
      QApplication::sendEvent(native->viewport(), &release);
    }
    widget<QAbstractButton>("btnPress")->click();
  });
  form->ShowModal();
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_TRUE(list->Selected(0));
  EXPECT_FALSE(list->Selected(1));
  EXPECT_FALSE(list->Selected(2));  // a click without Ctrl selects its item alone (ExtendedSelect)
}

}  // namespace
