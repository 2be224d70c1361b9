/*
 * Checks where a modal request gets its answer: from the answer file if one is set, else from an
 * installed presenter, else from the headless rules. Those rules take a message box's default
 * button and cancel a request that asks for input. The tests drive runModal directly or through
 * messageBox, and read the outcome from the returned value, standard error, the transcript and
 * answersExhausted. The session is shared by the whole process and takes up the answer file at its
 * first run, so the variable must be set before that run or be followed by a reset.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ostrel/ui/MessageBox.h"
#include "ostrel/ui/ModalRun.h"

namespace ui = ostrel::ui;
using ostrel::test::readFile;
using ostrel::test::ScopedEnv;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;

namespace {

// Each test starts with a fresh modal session and no answer file or transcript.
class ModalRunTest : public ::testing::Test {
protected:
  void SetUp() override { ui::resetModalSession(); }
  void TearDown() override { ui::resetModalSession(); }
  ScratchFolder dir;
  ScopedEnv noAnswers{"OSTREL_ANSWERS", std::nullopt};
  ScopedEnv noTranscript{"OSTREL_TRANSCRIPT", std::nullopt};
};

// A request with one plain and one secret field; the third member of a field marks it as secret,
// which the transcript shows as "***".
ui::ModalRequest inputRequest() {
  ui::ModalRequest r;
  r.kind = "InputBox";
  r.caption = "Name";
  r.prompt = "Your name?";
  r.fields = {{"txtValue", "default", false}, {"txtPassword", "", true}};
  r.buttons = {"OK", "Cancel"};
  r.defaultButton = "OK";
  // This flag outweighs defaultButton when nobody is there to answer: the request is cancelled,
  // not confirmed with its preset values.
  r.asksForInput = true;
  return r;
}

// Presses "No" whatever it is asked, so it suits only requests that have such a button. The
// counter tells a test whether the presenter was consulted at all.
struct FakePresenter : ui::ModalPresenter {
  int calls = 0;
  ui::ModalAnswer present(const ui::ModalRequest&) override {
    ++calls;
    ui::ModalAnswer a;
    a.pressed = "No";
    return a;
  }
};

}  // namespace

TEST_F(ModalRunTest, HeadlessMessageBoxWritesToStandardErrorAndTakesTheDefault) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(ui::messageBox("Disk full", "Backup", ui::kMbOk), ui::kIdOk);
  // The second of Yes and No is the default here, so the headless answer is No.
  EXPECT_EQ(ui::messageBox("Go on?", "", ui::kMbYesNo | ui::kMbDefaultButton2), ui::kIdNo);
  // An empty caption leaves out the "caption: " prefix.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Backup: Disk full\nGo on?\n");
}

TEST_F(ModalRunTest, HeadlessInputIsCancelledSilently) {
  testing::internal::CaptureStderr();
  auto answer = ui::runModal(inputRequest());
  EXPECT_TRUE(answer.cancelled);
  // A cancelled answer still carries the fields' starting values.
  EXPECT_EQ(answer.value("txtValue"), "default");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(ui::answersExhausted());
}

TEST_F(ModalRunTest, AnswerFileStepsAreTakenInOrderThenExhausted) {
  // One run takes the steps up to and including its "press". Comment and blank lines are skipped,
  // button names match in any case, and a CR before the line end is dropped.
  writeFile(dir.file("answers"),
            "# first the input box\n"
            "set txtValue Ada Lovelace\n"
            "set txtPassword s3cret\n"
            "press ok\n"
            "\n"
            "press Cancel\r\n"
            "press No\n");
  ScopedEnv answers("OSTREL_ANSWERS", dir.file("answers"));
  auto first = ui::runModal(inputRequest());
  EXPECT_FALSE(first.cancelled);
  EXPECT_EQ(first.pressed, "OK");  // the request's own spelling
  // The value is the whole rest of the line after the field name, so it may contain blanks.
  EXPECT_EQ(first.value("txtValue"), "Ada Lovelace");
  EXPECT_EQ(first.value("TXTPASSWORD"), "s3cret");
  EXPECT_EQ(ui::messageBox("Save?", "Editor", ui::kMbYesNoCancel), ui::kIdCancel);
  EXPECT_EQ(ui::messageBox("Again?", "Editor", ui::kMbYesNo), ui::kIdNo);
  EXPECT_FALSE(ui::answersExhausted());
  testing::internal::CaptureStderr();
  // This box has no Cancel button, so the result is kIdCancelled, whereas a box that has one
  // returns kIdCancel.
  EXPECT_EQ(ui::messageBox("Sure?", "Editor", ui::kMbYesNo), ui::kIdCancelled);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no step left"), std::string::npos);
  EXPECT_TRUE(ui::answersExhausted());
}

TEST_F(ModalRunTest, PressingAButtonTheRequestLacksCancelsAndFails) {
  writeFile(dir.file("answers"), "press Retry\n");
  ScopedEnv answers("OSTREL_ANSWERS", dir.file("answers"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(ui::messageBox("Saved", "", ui::kMbOkCancel), ui::kIdCancel);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("has no button \"Retry\""), std::string::npos);
  EXPECT_TRUE(ui::answersExhausted());
}

TEST_F(ModalRunTest, TranscriptRecordsEveryRunWithSecretsMasked) {
  // There is one press for two runs, so the message box below finds no step and is recorded as
  // cancelled, with no button pressed.
  writeFile(dir.file("answers"), "set txtPassword s3cret\npress OK\n");
  ScopedEnv answers("OSTREL_ANSWERS", dir.file("answers"));
  ScopedEnv transcript("OSTREL_TRANSCRIPT", dir.file("transcript"));
  ui::runModal(inputRequest());
  // Keeps the complaint about the missing step out of the test's output.
  testing::internal::CaptureStderr();
  ui::messageBox("Line 1\nSays \"hi\"", "Note", ui::kMbOk | ui::kMbIconWarning);
  testing::internal::GetCapturedStderr();
  // "fields" holds what the request offered and "values" what came back, and the secret is masked
  // in both. Each run is one line of JSON, so the line break and quotes in the text are escaped.
  EXPECT_EQ(readFile(dir.file("transcript")),
            "{\"kind\":\"InputBox\",\"caption\":\"Name\",\"text\":\"\",\"prompt\":\"Your name?\","
            "\"icon\":\"\",\"items\":[],\"fields\":{\"txtValue\":\"default\",\"txtPassword\":\"***\"},"
            "\"pressed\":\"OK\",\"cancelled\":false,"
            "\"values\":{\"txtValue\":\"default\",\"txtPassword\":\"***\"}}\n"
            "{\"kind\":\"MessageBox\",\"caption\":\"Note\",\"text\":\"Line 1\\nSays \\\"hi\\\"\","
            "\"prompt\":\"\",\"icon\":\"warning\",\"items\":[],\"fields\":{},\"pressed\":\"\","
            "\"cancelled\":true,\"values\":{}}\n");
}

TEST_F(ModalRunTest, APresenterAnswersWhenThereIsNoAnswerFile) {
  FakePresenter presenter;
  ui::setModalPresenter(&presenter);
  EXPECT_EQ(ui::messageBox("Go on?", "", ui::kMbYesNo), ui::kIdNo);
  EXPECT_EQ(presenter.calls, 1);
  writeFile(dir.file("answers"), "press Yes\n");
  ScopedEnv answers("OSTREL_ANSWERS", dir.file("answers"));
  // The session has already run without an answer file, so it must be reset before it will look at
  // the variable again.
  ui::resetModalSession();
  EXPECT_EQ(ui::messageBox("Go on?", "", ui::kMbYesNo), ui::kIdYes);  // the answer file wins
  EXPECT_EQ(presenter.calls, 1);
  // The session holds a plain pointer to the local presenter, so it must be taken out before that
  // object goes out of scope.
  ui::setModalPresenter(nullptr);
}
