// The component layer without a screen: state, trees, alignment, and forms run by the answer file.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestSupport.h"
#include "ostrel/ui/Forms.h"
#include "ostrel/ui/ModalRun.h"
#include "ostrel/ui/StdCtrls.h"

namespace ui = ostrel::ui;
using ostrel::test::readFile;
using ostrel::test::ScopedEnv;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;

namespace {

// Both display variables and both session variables are unset for the life of each test, so a
// modal form has no screen to open on and takes its result from the answer file or is cancelled.
// The session is process-wide state, which is why it is reset before and after a test.
class ControlsTest : public ::testing::Test {
protected:
  void SetUp() override { ui::resetModalSession(); }
  void TearDown() override { ui::resetModalSession(); }

  // Answers the next modal runs with `steps` (the answer file's text).
  void answer(const std::string& steps) {
    // The file is written first, then the variable is pointed at it, and the session is reset last
    // so that the next modal run starts at the first step of the new text. A test may call this
    // more than once, because emplace destroys the earlier ScopedEnv before it builds the next.
    writeFile(dir.path() + "/answers.txt", steps);
    answers.emplace("OSTREL_ANSWERS", dir.path() + "/answers.txt");
    ui::resetModalSession();
  }

  ScratchFolder dir;
  ScopedEnv noDisplay{"DISPLAY", std::nullopt};
  ScopedEnv noWayland{"WAYLAND_DISPLAY", std::nullopt};
  ScopedEnv noAnswers{"OSTREL_ANSWERS", std::nullopt};
  ScopedEnv noTranscript{"OSTREL_TRANSCRIPT", std::nullopt};
  // Declared last so that it is destroyed first: it covers the same variable as noAnswers, and the
  // two have to unwind in reverse order.
  std::optional<ScopedEnv> answers;
};

// A dialog: an edit, a check box, a list and OK/Cancel buttons.
struct Dialog {
  // The form must stay the first member, because members are initialised in declaration order and
  // the controls below take it as their owner.
  ui::TForm* form = new ui::TForm(nullptr);
  ui::TEdit* edit = new ui::TEdit(form);
  ui::TCheckBox* check = new ui::TCheckBox(form);
  ui::TListBox* list = new ui::TListBox(form);
  ui::TButton* ok = new ui::TButton(form);
  ui::TButton* cancel = new ui::TButton(form);
  ui::TLabel* label = new ui::TLabel(form);

  Dialog() {
    form->SetName("frmAsk");
    form->SetText("Ask");
    // The names given here are the ones the answer file's steps refer to. Owner and parent are
    // separate links, so the parent is set as well although the form already owns these controls.
    for (auto [c, name] : std::initializer_list<std::pair<ui::TControl*, const char*>>{
             {edit, "Edit1"}, {check, "chkKeep"}, {list, "lstColour"}, {ok, "btnOK"}, {cancel, "btnCancel"}, {label, "lblInfo"}}) {
      c->SetName(name);
      c->SetParent(form);
    }
    list->Items().Add("red");
    list->Items().Add("green");
    // A press on a button with a ModalResult ends the form's modal run with that value; tests that
    // want a handler to decide set it back to mrNone.
    ok->ModalResult = ui::mrOk;
    cancel->ModalResult = ui::mrCancel;
  }
  // Deleting the form also frees the controls it owns, so none of them is deleted here. A test may
  // free one of them earlier, as long as it no longer uses that pointer.
  ~Dialog() { delete form; }
};

TEST_F(ControlsTest, AnswerFileSetsControlsByNameAndPressesAButton) {
  answer("set Edit1 hello\nset chkKeep 1\nset lstColour green\npress btnOK\n");
  Dialog d;
  int changes = 0;
  d.edit->OnChange = [&](ui::TComponent&) { ++changes; };
  EXPECT_EQ(d.form->ShowModal(), ui::mrOk);
  EXPECT_EQ(d.edit->Text(), "hello");
  // A "set" step behaves like typing: it marks the edit as modified and fires OnChange once.
  EXPECT_TRUE(d.edit->Modified);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(d.check->Checked());
  // "green" was added second, so selecting it by text gives index 1.
  EXPECT_EQ(d.list->ItemIndex(), 1);
  EXPECT_FALSE(d.form->Visible());
  // The four steps have been used up by now, but the flag stays false because no run has yet asked
  // for a step that was not there.
  EXPECT_FALSE(ui::answersExhausted());
}

TEST_F(ControlsTest, AFormStaysUpUntilAButtonGivesAResult) {
  // The first press only runs a handler; the second closes the form.
  answer("press btnApply\nset Edit1 second\npress btnOK\n");
  Dialog d;
  auto* apply = new ui::TButton(d.form);
  apply->SetName("btnApply");
  apply->SetParent(d.form);
  // No ModalResult is given to this button, so its press runs the handler and leaves the form up
  // for the next step.
  apply->OnClick = [&](ui::TComponent&) { d.label->SetText("applied " + d.edit->Text()); };
  EXPECT_EQ(d.form->ShowModal(), ui::mrOk);
  // Steps run one at a time: at the first press Edit1 is still empty, so nothing follows "applied
  // ". Had both steps been applied together, the label would read "applied second".
  EXPECT_EQ(d.label->Text(), "applied ");
  EXPECT_EQ(d.edit->Text(), "second");
}

TEST_F(ControlsTest, WithoutAnswersOrDisplayAModalFormIsCancelledAndNamed) {
  Dialog d;
  testing::internal::CaptureStderr();
  EXPECT_EQ(d.form->ShowModal(), ui::mrCancel);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("\"Ask\" (frmAsk)"), std::string::npos) << said;
  // No answer file was set at all, yet the flag is raised, because the form needed an answer and
  // got none.
  EXPECT_TRUE(ui::answersExhausted());
}

TEST_F(ControlsTest, AnswersRunOutOrNameNothing) {
  struct Case {
    const char* steps;
    const char* said;
  };
  for (const Case& c : {Case{"press btnApply\n", "no button or menu item"},
                        Case{"set Nothing 1\npress btnOK\n", "no control \"Nothing\""},
                        Case{"set chkKeep maybe\npress btnOK\n", "does not take \"maybe\""},
                        Case{"", "no step left"}}) {
    // Called anew for each case, so that a failed run leaves neither its remaining steps nor its
    // exhausted state to the next one.
    answer(c.steps);
    Dialog d;
    testing::internal::CaptureStderr();
    // A step that cannot be carried out cancels the run at once. In the second and third cases a
    // valid "press btnOK" follows, and mrCancel shows that it was not reached.
    EXPECT_EQ(d.form->ShowModal(), ui::mrCancel) << c.steps;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
  }
}

TEST_F(ControlsTest, ClosingAndFreeingInsideHandlers) {
  // The three blocks share this one script without a reset between them, so they must stay in this
  // order, with one press for each ShowModal.
  answer("press btnOK\npress btnOK\npress btnFree\n");
  {
    // A handler that frees its own button; the form's result still comes from the button.
    Dialog d;
    // The button is destroyed while its own click is being handled, so the click code must not
    // read ModalResult from it afterwards.
    d.ok->OnClick = [&](ui::TComponent& sender) { delete &sender; };
    EXPECT_EQ(d.form->ShowModal(), ui::mrOk);
    EXPECT_EQ(d.form->FindComponent("btnOK"), nullptr);
  }
  {
    // OnCloseQuery may refuse; Close from a handler ends a modal run with mrCancel.
    Dialog d;
    // Without its own result the button cannot end the run, so the mrCancel below can only come
    // from Close.
    d.ok->ModalResult = ui::mrNone;
    d.ok->OnClick = [&](ui::TComponent&) { d.form->Close(); };
    EXPECT_EQ(d.form->ShowModal(), ui::mrCancel);
  }
  {
    // A handler that frees the modal form itself.
    auto* form = new ui::TForm(nullptr);
    auto* button = new ui::TButton(form);
    button->SetName("btnFree");
    button->SetParent(form);
    // The pointer is captured by value and nothing deletes the form later, since the handler has
    // done so. ShowModal must return without touching the form, which also owned the button being
    // clicked.
    button->OnClick = [form](ui::TComponent&) { delete form; };
    EXPECT_EQ(form->ShowModal(), ui::mrCancel);
  }
}

TEST_F(ControlsTest, DueTimersFireBeforeEachStep) {
  answer("press btnOK\n");
  Dialog d;
  // With the button's result taken away, mrRetry can only have been set by the timer.
  d.ok->ModalResult = ui::mrNone;
  auto* timer = new ui::TTimer(d.form);
  timer->SetInterval(1);
  timer->OnTimer = [&](ui::TComponent&) { d.form->SetModalResult(ui::mrRetry); };
  timer->Updated();
  // The interval is 1 ms and the wait 5 ms, so the timer is due before ShowModal starts and no
  // timing inside the run matters.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(d.form->ShowModal(), ui::mrRetry);
}

TEST_F(ControlsTest, ReleasedFormsGoAtTheNextProcessMessages) {
  auto* form = new ui::TForm(nullptr);
  bool destroyed = false;
  form->OnDestroy = [&](ui::TComponent&) { destroyed = true; };
  // Release only marks the form for deletion; ProcessMessages does the freeing, so the test must
  // not delete it. The handler refers to a local variable, so the form has to go before the test
  // returns.
  form->Release();
  EXPECT_FALSE(destroyed);
  ui::Application().ProcessMessages();
  EXPECT_TRUE(destroyed);
}

TEST_F(ControlsTest, BadValuesAreErrorsNotCrashes) {
  Dialog d;
  auto* panel = new ui::TPanel(d.form);
  panel->SetParent(d.form);
  auto* inner = new ui::TPanel(d.form);
  inner->SetParent(panel);
  // inner already sits inside panel, so this would close a loop in the parent tree, as would a
  // panel that is its own parent. The refused calls leave the old parent in place.
  EXPECT_THROW(panel->SetParent(inner), ui::EControlError);
  EXPECT_THROW(panel->SetParent(panel), ui::EControlError);
  EXPECT_EQ(panel->Parent(), d.form);
  EXPECT_THROW(d.edit->SetWidth(-1), ui::EControlError);
  EXPECT_THROW(d.edit->SetHeight(100000), ui::EControlError);
  EXPECT_THROW(d.edit->SetLeft(2000000000), ui::EControlError);
  // Neither Dialog nor this test has set a width, so 121 is the edit's initial width, kept after
  // the refused value.
  EXPECT_EQ(d.edit->Width(), 121);
  // The list holds two items, so 2 is one past the last valid index.
  EXPECT_THROW(d.list->SetItemIndex(2), ui::EControlError);
  EXPECT_THROW(d.list->SetItemIndex(-2), ui::EControlError);
  EXPECT_THROW(d.list->Items().Get(5), ui::EStringListError);
  EXPECT_THROW(d.list->SetColumns(-1), ui::EControlError);
  EXPECT_EQ(d.list->Columns(), 0);
  EXPECT_THROW(d.form->Controls(99), ui::EControlError);
  auto* bar = new ui::TScrollBar(d.form);
  EXPECT_THROW(bar->SetParams(0, 10, 5), ui::EControlError);
  // Freeing a parent frees the children nobody owns, and only those.
  auto* loose = new ui::TButton(nullptr);
  // This button has no owner, so its parent is responsible for freeing it.
  loose->SetParent(inner);
  delete panel;  // inner (owned by the form) leaves; loose goes with inner later
  EXPECT_EQ(inner->Parent(), nullptr);
  EXPECT_EQ(inner->ControlCount(), 1);
}

TEST_F(ControlsTest, AlignmentPlacesChildrenInTheClientArea) {
  ui::TForm form(nullptr);
  // Worked through: the top panel takes 40 of the 300 and the bottom one 30, so the bottom starts
  // at 270. Between them 300 - 40 - 30 = 230 remain for the left panel, and the memo gets the
  // other 400 - 100 = 300 of the width.
  form.SetBounds(0, 0, 400, 300);
  auto* top = new ui::TPanel(&form);
  auto* left = new ui::TPanel(&form);
  auto* client = new ui::TMemo(&form);
  auto* bottom = new ui::TPanel(&form);
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{top, left, client, bottom}) c->SetParent(&form);
  top->SetHeight(40);
  top->SetAlign(ui::alTop);
  bottom->SetHeight(30);
  bottom->SetAlign(ui::alBottom);
  left->SetWidth(100);
  left->SetAlign(ui::alLeft);
  client->SetAlign(ui::alClient);
  EXPECT_EQ((std::vector<int>{top->Left(), top->Top(), top->Width(), top->Height()}), (std::vector<int>{0, 0, 400, 40}));
  EXPECT_EQ((std::vector<int>{bottom->Top(), bottom->Width()}), (std::vector<int>{270, 400}));
  EXPECT_EQ((std::vector<int>{left->Top(), left->Height()}), (std::vector<int>{40, 230}));
  EXPECT_EQ((std::vector<int>{client->Left(), client->Top(), client->Width(), client->Height()}),
            (std::vector<int>{100, 40, 300, 230}));
  // A resize aligns the children again: the left panel keeps its 100, so the memo grows to 500 -
  // 100 = 400.
  form.SetWidth(500);
  EXPECT_EQ(client->Width(), 400);
}

TEST_F(ControlsTest, MemoLinesAndTextAreOne) {
  ui::TMemo memo(nullptr);
  memo.Lines().Add("one");
  memo.Lines().Add("two");
  // Lines are joined with a bare LF and none after the last, unlike TStringList's Text, which ends
  // each line with CR LF.
  EXPECT_EQ(memo.Text(), "one\ntwo");
  memo.SetText("a\r\nb\nc");
  // CR LF counts as one break, so the mixed text gives three lines. This is an ASSERT because the
  // next line reads index 2.
  ASSERT_EQ(memo.Lines().Count(), 3);
  EXPECT_EQ(memo.Lines().Get(2), "c");
}

TEST_F(ControlsTest, RadioButtonsAndMenuRadioItemsAreExclusive) {
  ui::TForm form(nullptr);
  auto* a = new ui::TRadioButton(&form);
  auto* b = new ui::TRadioButton(&form);
  a->SetParent(&form);
  b->SetParent(&form);
  a->SetChecked(true);
  // Both buttons have the form as parent, which makes them one group, so checking b clears a.
  b->Click();
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());

  ui::TMainMenu menu(nullptr);
  auto* view = new ui::TMenuItem(&menu);
  auto* small = new ui::TMenuItem(&menu);
  auto* large = new ui::TMenuItem(&menu);
  menu.Items().Add(view);
  for (ui::TMenuItem* item : {small, large}) {
    item->SetRadioItem(true);
    view->Add(item);
  }
  small->SetCaption("&Small");
  small->Click();
  large->Click();
  EXPECT_FALSE(small->Checked());
  EXPECT_TRUE(large->Checked());
  // The search ignores case and the "&" that marks the access key in the caption.
  EXPECT_EQ(view->Find("small"), small);
  // small is already a child of view, so adding view beneath it would make the menu tree a loop.
  EXPECT_THROW(small->Add(view), ui::EControlError);
  EXPECT_EQ(menu.FindItem(large->Command(), ui::fkCommand), large);
}

TEST_F(ControlsTest, ShortCutTextRoundTrips) {
  // Modifiers are written back in the order Shift, Ctrl, Alt, so only texts already in that order
  // come back unchanged.
  for (const char* text : {"Ctrl+S", "Shift+F5", "Alt+Del", "Shift+Ctrl+Alt+Z", "F12", "Ctrl+PgDn", "Esc"})
    EXPECT_EQ(ui::ShortCutToText(ui::TextToShortCut(text)), text);
  // The Ctrl bit is combined with the code of the capital letter: 0x4000 | 0x53 = 0x4053.
  EXPECT_EQ(ui::TextToShortCut("Ctrl+S"), 0x4000 | 'S');
  EXPECT_EQ(ui::TextToShortCut("Hyper+Q"), 0);
  // A key code without a name gives an empty text, not a dangling "Ctrl+".
  EXPECT_EQ(ui::ShortCutToText(0x4000 | 0xFF), "");
}

TEST_F(ControlsTest, PopupMenuWithoutAScreenIsAnsweredByItemName) {
  answer("press mnuCopy\n");
  ui::TPopupMenu popup(nullptr);
  auto* copy = new ui::TMenuItem(&popup);
  copy->SetName("mnuCopy");
  popup.Items().Add(copy);
  int clicks = 0;
  copy->OnClick = [&](ui::TComponent&) { ++clicks; };
  // With no display the popup takes its choice from the modal session, and the press fires the
  // item's OnClick before the count is read.
  popup.Popup(10, 10);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
