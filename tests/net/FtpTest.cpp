// FTP transfers through scripts against a pyftpdlib server on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "NetPeers.h"
#include "TestSupport.h"

namespace ostrel::net::test {
namespace {

using ostrel::test::readFile;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;

class FtpTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!pythonHas("pyftpdlib")) GTEST_SKIP() << "python3-pyftpdlib is not installed";
    std::filesystem::create_directory(server.file("sub"));
    peer = std::make_unique<Peer>("ftp_peer.py", std::vector<std::string>{server.path(), "alice", "secret"});
    ASSERT_TRUE(peer->started()) << peer->failure();
  }

  ScriptOutcome run(const std::string& source) { return runScript(source, peer->port(), local.path()); }

  ScratchFolder server;
  ScratchFolder local;
  std::unique_ptr<Peer> peer;
};

TEST_F(FtpTest, FiftyMegabytesRoundTripByteForByte) {
  std::string bytes(50 * 1024 * 1024, '\0');
  std::mt19937_64 random(20);
  for (size_t i = 0; i < bytes.size(); i += 8) {
    const uint64_t v = random();
    std::memcpy(bytes.data() + i, &v, 8);
  }
  writeFile(local.file("big.bin"), bytes);
  const ScriptOutcome out = run(R"(
begin
  if netFTPPut('127.0.0.1', '$PORT', '', 'big.bin', '$DIR/big.bin', 'alice', 'secret') then WriteLn('put');
  if netFTPGet('127.0.0.1', '$PORT', '', 'big.bin', '$DIR/back.bin', 'alice', 'secret') then WriteLn('got');
end.)");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.output, (std::vector<std::string>{"put", "got"}));
  EXPECT_TRUE(readFile(server.file("big.bin")) == bytes);
  EXPECT_TRUE(readFile(local.file("back.bin")) == bytes);
}

TEST_F(FtpTest, AnonymousLoginAndAMissingDirectoryFallsBackToTheLoginDirectory) {
  writeFile(server.file("a.txt"), "at root");
  writeFile(server.file("sub/a.txt"), "in sub");
  const ScriptOutcome out = run(R"(
begin
  if netFTPGet('127.0.0.1', '$PORT', 'sub', 'a.txt', '$DIR/one', '', '') then WriteLn(strTrim(strFileToString('$DIR/one')));
  if netFTPGet('127.0.0.1', '$PORT', 'no such', 'a.txt', '$DIR/two', '', '') then WriteLn(strTrim(strFileToString('$DIR/two')));
  if netFTPPut('127.0.0.1', '$PORT', 'sub', 'up.txt', '$DIR/one', '', '') then WriteLn('put anonymously');
end.)");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.output, (std::vector<std::string>{"in sub", "at root", "put anonymously"}));
  EXPECT_EQ(readFile(server.file("sub/up.txt")), "in sub");
}

TEST_F(FtpTest, AFailedDownloadLeavesTheLocalFileAsItWas) {
  writeFile(server.file("a.txt"), "remote");
  writeFile(local.file("keep.txt"), "precious");
  const ScriptOutcome out = run(R"(
begin
  if not netFTPGet('127.0.0.1', '$PORT', '', 'a.txt', '$DIR/keep.txt', 'alice', 'wrong') then WriteLn('login refused');
  if not netFTPGet('127.0.0.1', '$PORT', '', 'missing.txt', '$DIR/keep.txt', 'alice', 'secret') then WriteLn('no such file');
  WriteLn(strTrim(strFileToString('$DIR/keep.txt')));
end.)");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.output, (std::vector<std::string>{"login refused", "no such file", "precious"}));
  // No temporary sibling is left behind either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(local.path()), {}), 1);
}

TEST_F(FtpTest, LineBreaksInCommandTextsAreRefusedBeforeAnythingIsSent) {
  writeFile(server.file("victim.txt"), "still here");
  writeFile(server.file("a.txt"), "a");
  const ScriptOutcome out = run(R"(
const
  Evil = #13#10'DELE victim.txt';
begin
  if not netFTPGet('127.0.0.1', '$PORT', 'sub' + Evil, 'a.txt', '$DIR/x', 'alice', 'secret') then WriteLn('dir');
  if not netFTPGet('127.0.0.1', '$PORT', '', 'a.txt' + Evil, '$DIR/x', 'alice', 'secret') then WriteLn('file');
  if not netFTPGet('127.0.0.1', '$PORT', '', 'a.txt', '$DIR/x', 'alice' + Evil, 'secret') then WriteLn('user');
  if not netFTPGet('127.0.0.1', '$PORT', '', 'a.txt', '$DIR/x', 'alice', 'secret' + #10'DELE victim.txt') then WriteLn('pass');
  if not netFTPPut('127.0.0.1', '$PORT', 'sub' + Evil, 'b.txt', '$DIR/x', 'alice', 'secret') then WriteLn('put dir');
  if not netFTPGet('127.0.0.1', '$PORT' + Evil, '', 'a.txt', '$DIR/x', 'alice', 'secret') then WriteLn('port');
  if not netFTPGet('127.0.0.1', '$PORT', '', 'a.txt', '$DIR/x', 'alice', 'secret'#0'x') then WriteLn('nul');
end.)");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.output, (std::vector<std::string>{"dir", "file", "user", "pass", "put dir", "port", "nul"}));
  EXPECT_EQ(readFile(server.file("victim.txt")), "still here");
  EXPECT_FALSE(std::filesystem::exists(local.file("x")));
}

TEST_F(FtpTest, AnUnreadableLocalFileUploadsNothing) {
  std::filesystem::create_directory(local.file("folder"));
  const ScriptOutcome out = run(R"(
begin
  if not netFTPPut('127.0.0.1', '$PORT', '', 'gone.bin', '$DIR/missing.bin', 'alice', 'secret') then WriteLn('missing');
  if not netFTPPut('127.0.0.1', '$PORT', '', 'folder.bin', '$DIR/folder', 'alice', 'secret') then WriteLn('folder');
end.)");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.output, (std::vector<std::string>{"missing", "folder"}));
  EXPECT_FALSE(std::filesystem::exists(server.file("gone.bin")));
  EXPECT_FALSE(std::filesystem::exists(server.file("folder.bin")));
}

}  // namespace
}  // namespace ostrel::net::test
