/*
 * Drives the simple dialogs from scripted answers instead of a display, and checks their results,
 * the transcript they leave and the file filter helpers. The fixture redirects the environment to
 * a scratch folder and resets the modal session around each test. A test that needs answers calls
 * answer() before it opens a dialog.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ostrel/dialogs/SimpleDialogs.h"
#include "ostrel/platform/ShellFolders.h"
#include "ostrel/ui/ModalRun.h"

namespace dialogs = ostrel::dialogs;
namespace ui = ostrel::ui;
using ostrel::test::readFile;
using ostrel::test::ScopedEnv;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;

namespace {

class DialogsTest : public ::testing::Test {
protected:
  void SetUp() override { ui::resetModalSession(); }
  void TearDown() override { ui::resetModalSession(); }
  void answer(const std::string& steps) {
    writeFile(dir.path() + "/answers.txt", steps);
    answers.emplace("OSTREL_ANSWERS", dir.path() + "/answers.txt");
    // SetUp's reset ran before this answers file was named, so the session is reset again.
    ui::resetModalSession();
  }
  // Must stay ahead of the transcript member, whose initializer uses its path: members are built
  // in declaration order.
  ScratchFolder dir;
  ScopedEnv noDisplay{"DISPLAY", std::nullopt};
  ScopedEnv noWayland{"WAYLAND_DISPLAY", std::nullopt};
  ScopedEnv transcript{"OSTREL_TRANSCRIPT", dir.path() + "/transcript.jsonl"};
  std::optional<ScopedEnv> answers;
};

TEST_F(DialogsTest, ThePasswordIsMaskedInTheTranscriptAndGoneWhenCancelled) {
  // One script serves both calls below: the first three steps end at BitBtn1, which accepts, and
  // the last two at BitBtn2, which cancels.
  answer("set txtUsername bob\nset txtPassword hunter2\npress BitBtn1\nset txtPassword other\npress BitBtn2\n");
  std::string user = "ann", pass = "old-secret";
  dialogs::dlgUserPass(user, pass);
  EXPECT_EQ(user, "bob");
  EXPECT_EQ(pass, "hunter2");
  dialogs::dlgUserPass(user, pass);
  EXPECT_EQ(user, "");
  EXPECT_EQ(pass, "");
  const std::string log = readFile(dir.path() + "/transcript.jsonl");
  EXPECT_NE(log.find("\"txtUsername\":\"bob\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"txtPassword\":\"***\""), std::string::npos) << log;
  // Covers the accepted password, the initial one and the one typed before cancelling.
  for (const char* secret : {"hunter2", "old-secret", "other"}) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(DialogsTest, FiltersAndPatterns) {
  const auto entries = dialogs::parseFilter("Text files|*.txt;*.text|All|*.*");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].description, "Text files");
  EXPECT_EQ(entries[0].patterns, "*.txt;*.text");
  // Text without a bar serves as its own pattern.
  EXPECT_EQ(dialogs::parseFilter("*.ini").at(0).patterns, "*.ini");
  EXPECT_TRUE(dialogs::parseFilter("").empty());
  struct Case {
    const char* name;
    const char* patterns;
    bool matches;
  };
  // Matching ignores case and the space after a semicolon; "*.*" also takes a name without a dot,
  // while "*.txt" passes over a name that starts with one.
  for (const Case& c : {Case{"a.txt", "*.txt", true}, Case{"A.TXT", "*.txt", true}, Case{"a.csv", "*.txt; *.csv", true},
                        Case{"a.csv", "*.txt", false}, Case{"noext", "*.*", true}, Case{".hidden.txt", "*.txt", false},
                        Case{"x", "", false}})
    EXPECT_EQ(dialogs::matchesPatterns(c.name, c.patterns), c.matches) << c.name << " " << c.patterns;
}

TEST_F(DialogsTest, OpenSaveFormStartsAtHomeWhenTheFolderIsMissing) {
  answer("press OKButton\n");
  ScopedEnv home{"HOME", dir.path()};
  // The file name goes along with the missing folder, leaving just the home folder and its slash.
  EXPECT_EQ(dialogs::DoOpen("Open", "", "/no/such/folder/file.txt"), dir.path() + "/");
}

TEST_F(DialogsTest, WithoutAnswersInputIsCancelledAndColourIsWhite) {
  EXPECT_EQ(dialogs::dlgInput("Name", "?", "default"), "default");
  EXPECT_EQ(dialogs::dlgColor("Colour"), 0xFFFFFF);
  EXPECT_EQ(dialogs::dlgAsk("Go?"), 0);
  // With no answers given at all, the cancelled dialogs do not count as having run out of them.
  EXPECT_FALSE(ui::answersExhausted());
}

}  // namespace
