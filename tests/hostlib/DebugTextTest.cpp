/*
 * Checks the debug text from writing entries to saving them as a file. The writing functions add
 * to one shared buffer, which debugBuffer gives as raw text, debugEntries as a list and debugSave
 * as CR LF lines. Since the buffer outlives a test, the fixture clears it before and after each
 * one.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "TestSupport.h"
#include "ostrel/hostlib/DebugText.h"
#include "ostrel/hostlib/ScriptError.h"

using namespace ostrel::hostlib;
using ostrel::test::readFile;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;

namespace {

class DebugTextTest : public testing::Test {
protected:
  void SetUp() override { clearDebugBuffer(); }
  void TearDown() override { clearDebugBuffer(); }
};

TEST_F(DebugTextTest, EveryEntryIsPrecededByLineFeed) {
  EXPECT_EQ(debugBuffer(), "");
  EXPECT_TRUE(debugEntries().empty());
  debugWrite("a");
  WriteLn("b");  // the same text as debugWrite
  // An empty entry still adds its line feed, so it stays countable.
  debugWrite("");
  EXPECT_EQ(debugBuffer(), "\na\nb\n");
  EXPECT_EQ(debugEntries(), (std::vector<std::string>{"a", "b", ""}));
  clearDebugBuffer();
  EXPECT_EQ(debugBuffer(), "");
}

TEST_F(DebugTextTest, LogEntriesCarryTheDateAndTime) {
  debugLog("started");
  const std::regex form("\n[0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})? : started");
  EXPECT_TRUE(std::regex_match(debugBuffer(), form)) << debugBuffer();
}

TEST_F(DebugTextTest, SaveWritesCrLfLinesStartingWithAnEmptyOne) {
  ScratchFolder dir;
  WriteLn("a");
  debugSave(dir.file("debug.txt"));
  EXPECT_EQ(readFile(dir.file("debug.txt")), "\r\na\r\n");

  debugWrite("two\r\nlines");
  writeFile(dir.file("old.txt"), "old content that is replaced");
  debugSave(dir.path() + "\\old.txt");
  // The CR LF inside the entry is kept as one line break, not doubled.
  EXPECT_EQ(readFile(dir.file("old.txt")), "\r\na\r\ntwo\r\nlines\r\n");

  clearDebugBuffer();
  debugSave(dir.file("empty.txt"));
  // An empty buffer gives a file without even a line break.
  EXPECT_EQ(readFile(dir.file("empty.txt")), "");
  EXPECT_THROW(debugSave(dir.file("no/such/folder/x.txt")), ScriptError);
}

}  // namespace
