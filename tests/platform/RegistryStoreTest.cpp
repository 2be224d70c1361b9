// The registry store: keys and values across opens, case, empty keys, and two processes writing
// at once.

#include "ostrel/platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"

namespace pf = ostrel::platform;
using ostrel::test::ScopedEnv;
using ostrel::test::ScratchFolder;

namespace {

std::unique_ptr<pf::RegistryStore> openAt(const std::string& path) {
  std::string error;
  // A null pointer signals failure, with the reason in error.
  auto store = pf::RegistryStore::openFile(path, error);
  EXPECT_TRUE(store) << error;
  return store;
}

pf::RegistryValue text(std::string s) { return {pf::RegistryType::String, std::move(s), 0}; }

TEST(RegistryStore, ValuesSurviveReopeningAndKeysKeepTheirTree) {
  ScratchFolder dir;
  const std::string db = dir.file("reg.db");
  {
    auto store = openAt(db);
    // The doubled and the trailing backslash do not make empty key names: the writes below reach
    // the same key as Software\A\B.
    ASSERT_TRUE(store->createKey(2, "Software\\A\\\\B\\"));
    EXPECT_TRUE(store->keyExists(2, "software\\a"));  // parents are made too
    // The first argument selects a tree, so a key made under 2 does not appear under 1.
    EXPECT_FALSE(store->keyExists(1, "Software\\A"));
    EXPECT_TRUE(store->writeValue(2, "SOFTWARE\\a\\b", "Name", text("x")));
    // The explicit length keeps both bytes; built from the bare literal, the string would stop at
    // the zero byte and be empty.
    EXPECT_TRUE(store->writeValue(2, "Software\\A\\B", "Bytes", {pf::RegistryType::Binary, std::string("\0\xff", 2), 0}));
    // This goes in under 9 and is read back under 2 below, so both numbers must lead to the same
    // tree.
    EXPECT_TRUE(store->writeValue(9, "Software\\A\\B", "Int", {pf::RegistryType::Integer, {}, -7}));
    // Writing a value does not create its key; createKey has to come first.
    EXPECT_FALSE(store->writeValue(2, "Software\\Missing", "Name", text("x")));
    EXPECT_TRUE(store->createKey(0, "Empty"));
  }
  // The first store was destroyed with its block, so what is read from here on comes from the
  // file.
  auto store = openAt(db);
  EXPECT_EQ(store->readValue(2, "software\\a\\b", "NAME")->data, "x");
  EXPECT_EQ(store->readValue(2, "software\\a\\b", "bytes")->data, std::string("\0\xff", 2));
  const auto integer = store->readValue(2, "software\\a\\b", "Int");
  EXPECT_EQ(integer->type, pf::RegistryType::Integer);
  EXPECT_EQ(integer->integer, -7);
  EXPECT_TRUE(store->keyExists(0, "empty"));
  // A key with a sub-key stays, with its values; the leaf goes, then the parent may.
  EXPECT_FALSE(store->deleteKey(2, "Software\\A"));
  EXPECT_TRUE(store->keyExists(2, "Software\\A\\B"));
  EXPECT_TRUE(store->deleteKey(2, "Software\\A\\B"));
  EXPECT_FALSE(store->readValue(2, "Software\\A\\B", "Name"));
  EXPECT_TRUE(store->deleteKey(2, "Software\\A"));
  // LIKE's own characters in a key name are names, not patterns.
  EXPECT_TRUE(store->createKey(2, "p%q\\child"));
  EXPECT_TRUE(store->createKey(2, "p_"));
  EXPECT_TRUE(store->deleteKey(2, "p_"));
  // Refused because p%q\child exists: treating % literally must not hide a real sub-key.
  EXPECT_FALSE(store->deleteKey(2, "p%q"));
}

TEST(RegistryStore, DefaultPathFollowsTheOverrideElseTheConfigFolder) {
  ScratchFolder dir;
  {
    ScopedEnv over("OSTREL_REGISTRY", dir.file("x.db"));
    EXPECT_EQ(pf::RegistryStore::defaultPath(), dir.file("x.db"));
  }
  ScopedEnv none("OSTREL_REGISTRY", std::nullopt);
  ScopedEnv config("XDG_CONFIG_HOME", dir.file("cfg"));
  EXPECT_EQ(pf::RegistryStore::defaultPath(), dir.file("cfg") + "/ostrel/registry.db");
  std::string error;
  // The test makes no cfg folder itself, so open has to create the missing folders on the way to
  // the database.
  ASSERT_TRUE(pf::RegistryStore::open(error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat((dir.file("cfg") + "/ostrel").c_str(), &st), 0);
  // The mask drops the file type bits; what remains must give access to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(RegistryStore, TwoProcessesWritingAtOnceLoseNothing) {
  ScratchFolder dir;
  const std::string db = dir.file("reg.db");
  // The returned store is a temporary, destroyed at the end of this statement, so neither child
  // inherits an open store through fork.
  openAt(db);  // the schema exists before the writers start
  constexpr int kWrites = 150;
  std::vector<pid_t> writers;
  for (int w = 0; w < 2; ++w) {
    const pid_t pid = ::fork();
    // The child opens its own store and leaves through _exit, so it neither unwinds its copy of
    // the test's locals nor goes on to run the remaining tests. Its exit code carries the result,
    // as a failed expectation in the child would not reach the parent.
    if (pid == 0) {
      std::string error;
      auto store = pf::RegistryStore::openFile(db, error);
      bool ok = store != nullptr;
      for (int i = 0; ok && i < kWrites; ++i) {
        // The remainder spreads 150 values over seven keys, so createKey mostly meets a key that
        // is already there: v0 and v7 of writer 0 both go to Shared\W0\0.
        const std::string key = "Shared\\W" + std::to_string(w) + "\\" + std::to_string(i % 7);
        ok = store->createKey(2, key) && store->writeValue(2, key, "v" + std::to_string(i), text(std::to_string(i)));
      }
      ::_exit(ok ? 0 : 1);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto store = openAt(db);
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < kWrites; ++i) {
      const auto value = store->readValue(2, "Shared\\W" + std::to_string(w) + "\\" + std::to_string(i % 7), "v" + std::to_string(i));
      // Fatal on purpose, because the next line dereferences the value.
      ASSERT_TRUE(value) << w << " " << i;
      EXPECT_EQ(value->data, std::to_string(i));
    }
}

}  // namespace
