// Sounds through a stand-in player on PATH: media commands start, stop and wait for it, and no
// player is left running or unreaped.

#include "ostrel/hostlib/DesktopFunctions.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "TestSupport.h"

namespace ostrel::hostlib {
namespace {

using test::readFile;
using test::ScopedEnv;
using test::ScratchFolder;
using test::writeFile;

class MediaCommands : public ::testing::Test {
protected:
  ScratchFolder dir;
  ScopedEnv noTranscript{"OSTREL_TRANSCRIPT", std::nullopt};
  ScopedEnv path{"PATH", dir.path() + "/bin:/usr/bin:/bin"};

  void SetUp() override {
    std::filesystem::create_directory(dir.file("bin"));
    // The stand-in player notes its process id, then plays for as long as $PLAY_SECONDS says.
    writeFile(dir.file("bin/paplay"), "#!/bin/sh\necho $$ >> \"$PLAYED\"\nexec sleep \"$PLAY_SECONDS\"\n");
    std::filesystem::permissions(dir.file("bin/paplay"), std::filesystem::perms::owner_all);
    writeFile(dir.file("beep.wav"), "RIFF");
  }

  // The ids of the players started so far, once the last one has written its id.
  std::vector<int> played(size_t expected) {
    std::vector<int> ids;
    for (int i = 0; i < 500; ++i, ::usleep(10000)) {
      ids.clear();
      std::istringstream in(readFile(dir.file("played")));
      for (int id; in >> id;) ids.push_back(id);
      if (ids.size() >= expected) break;
    }
    return ids;
  }
};

bool alive(int pid) { return ::kill(pid, 0) == 0; }

TEST_F(MediaCommands, PlayStopCloseAndWait) {
  ScopedEnv record("PLAYED", dir.file("played"));
  {
    ScopedEnv seconds("PLAY_SECONDS", "30");
    sndMCIString("open \"" + dir.file("beep.wav") + "\" type waveaudio alias Beep");
    sndMCIString("PLAY beep");
    const std::vector<int> first = played(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(alive(first[0]));
    sndMCIString("stop BEEP");
    EXPECT_FALSE(alive(first[0]));  // stopped and reaped
    sndMCIString("play beep");
    ASSERT_EQ(played(2).size(), 2u);
    sndMCIString("play beep");  // a new play stops the one before
    const std::vector<int> twice = played(3);
    ASSERT_EQ(twice.size(), 3u);
    EXPECT_FALSE(alive(twice[1]));
    EXPECT_TRUE(alive(twice[2]));
    sndMCIString("close all");
    EXPECT_FALSE(alive(twice[2]));
    sndMCIString("play beep");  // closed: "beep" is now a file name that does not exist
    sndMCIString("nonsense words here");
    ::usleep(200000);
    EXPECT_EQ(played(0).size(), 3u);
  }
  ScopedEnv seconds("PLAY_SECONDS", "0");
  sndMCIString("play \"" + dir.file("beep.wav") + "\" wait");  // returns at the player's end
  const std::vector<int> all = played(4);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_FALSE(alive(all[3]));
}

TEST_F(MediaCommands, PlaySoundWithoutFileOrPlayerDoesNothing) {
  ScopedEnv record("PLAYED", dir.file("played"));
  ScopedEnv seconds("PLAY_SECONDS", "0");
  sndPlaySound(dir.file("missing.wav"));
  ScopedEnv noPlayer("PATH", "/nonexistent");
  sndPlaySound(dir.file("beep.wav"));
  sndMCIString("play \"" + dir.file("beep.wav") + "\"");
  ::usleep(100000);
  EXPECT_EQ(readFile(dir.file("played")), "");
}

}  // namespace
}  // namespace ostrel::hostlib
