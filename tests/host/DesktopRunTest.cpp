// Script-built forms run modally on the runtime host without a screen, answered by an answer file:
// values set by the controls' names, buttons pressed, handlers that free or release the form
// while it is modal, and a run that finds no answer left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ostrel/host/Runtime.h"
#include "ostrel/hostlib/DebugText.h"
#include "ostrel/ui/ModalRun.h"

namespace ostrel::host {
namespace {

// The form every case shows: an edit and two buttons; btnOK closes with mrOk, btnGo runs the
// handler the case names (FreeIt or CloseIt).
std::vector<std::string> formScript(const std::string& handler) {
  return {
    "var F: TForm; E: TEdit; OK, Go: TButton; R: Integer;",
    "procedure FreeIt(Sender: TObject); begin F.ModalResult := mrOk; F.Free; end;",
    "procedure Release(Sender: TObject; var Action: TCloseAction); begin Action := caFree; end;",
    "procedure CloseIt(Sender: TObject); begin F.OnClose := @Release; F.Close; end;",
    "begin",
    "  F := TForm.CreateNew(nil);",
    "  F.Name := 'frmAsk';",
    "  E := TEdit.Create(F); E.Name := 'Edit1'; E.Parent := F;",
    "  OK := TButton.Create(F); OK.Name := 'btnOK'; OK.Parent := F; OK.ModalResult := mrOk;",
    "  Go := TButton.Create(F); Go.Name := 'btnGo'; Go.Parent := F;",
    "  Go.OnClick := @" + handler + ";",
    "  R := F.ShowModal;",
    "  Application.ProcessMessages;",
    "  try",
    "    WriteLn(E.Text + ' ' + IntToStr(R));",
    "  except",
    "    WriteLn('gone ' + IntToStr(R));",
    "  end;",
    "end.",
  };
}

class DesktopRun : public ::testing::Test {
 protected:
  ostrel::test::ScratchFolder dir;

  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    unsetenv("OSTREL_ANSWERS");
    ui::resetModalSession();
  }
  bool Run(const std::string& answers, const std::string& handler) {
    ostrel::test::writeFile(dir.file("answers"), answers);
    setenv("OSTREL_ANSWERS", dir.file("answers").c_str(), 1);
    ui::resetModalSession();
    TfrmRuntime form;
    return form.RunScript(formScript(handler));
  }
};

TEST_F(DesktopRun, AnswersSetControlsAndPressButtonsByName) {
  ASSERT_TRUE(Run("set Edit1 hello\npress btnOK\n", "CloseIt"));
  EXPECT_EQ(hostlib::debugBuffer(), "\nhello 1");
  EXPECT_FALSE(ui::answersExhausted());
}

TEST_F(DesktopRun, AHandlerFreesTheFormWhileItIsModal) {
  // The run ends with the result set; the form goes once ShowModal has returned.
  ASSERT_TRUE(Run("press btnGo\n", "FreeIt"));
  EXPECT_EQ(hostlib::debugBuffer(), "\ngone 1");
}

TEST_F(DesktopRun, AHandlerReleasesTheFormWhileItIsModal) {
  // Closed with caFree: cancelled, and destroyed once events are processed after its modal run.
  ASSERT_TRUE(Run("press btnGo\n", "CloseIt"));
  EXPECT_EQ(hostlib::debugBuffer(), "\ngone 2");
}

TEST_F(DesktopRun, NoAnswerLeftCancelsTheForm) {
  Run("", "CloseIt");
  EXPECT_EQ(hostlib::debugBuffer(), "\n 2");
  EXPECT_TRUE(ui::answersExhausted());
}

}  // namespace
}  // namespace ostrel::host
