// HTTP and HTTPS through scripts against Python's http.server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>

#include "NetPeers.h"
#include "TestSupport.h"
#include "ostrel/hostlib/DebugText.h"
#include "ostrel/net/Http.h"

namespace ostrel::net::test {
namespace {

using ostrel::test::readFile;
using ostrel::test::ScopedEnv;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;
using Lines = std::vector<std::string>;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class HttpTest : public ::testing::Test {
protected:
  // Starts the server, speaking HTTPS when a certificate is given.
  void start(const std::vector<std::string>& tls = {}) {
    std::vector<std::string> arguments{requests()};
    arguments.insert(arguments.end(), tls.begin(), tls.end());
    peer = std::make_unique<Peer>("http_peer.py", arguments);
    ASSERT_TRUE(peer->started()) << peer->failure();
  }

  std::string requests() const { return folder.file("requests.log"); }
  ScriptOutcome run(const std::string& source) { return runScript(source, peer->port(), folder.path()); }

  ScratchFolder folder;
  std::unique_ptr<Peer> peer;
};

TEST_F(HttpTest, GetFollowsRedirectsToTheFinalBody) {
  start();
  const ScriptOutcome out = run(R"(
begin
  netHTTPGet('http://127.0.0.1:$PORT/hop/3', '$DIR/page');
  WriteLn(strTrim(strFileToString('$DIR/page')));
end.)");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.output, Lines{"hello"});
  EXPECT_EQ(fileLines(requests()), (Lines{"GET /hop/3", "GET /hop/2", "GET /hop/1", "GET /hop/0", "GET /ok"}));
}

TEST_F(HttpTest, GetFailuresGoToTheDebugLogAndTheScriptGoesOn) {
  start();
  const ScriptOutcome out = run(R"(
begin
  netHTTPGet('http://user:hidden@127.0.0.1:$PORT/missing', '$DIR/missing');
  WriteLn('body: ' + strTrim(strFileToString('$DIR/missing')));
  netHTTPGet('http://127.0.0.1:$PORT/loop', '$DIR/loop');
  netHTTPGet('http://127.0.0.1:$PORT/to?file:///etc/passwd', '$DIR/file');
  netHTTPGet('http://127.0.0.1:$PORT/to?ftp://127.0.0.1:$PORT/x', '$DIR/ftp');
  netHTTPGet('file:///etc/passwd', '$DIR/direct');
  WriteLn('still running; file bytes: ' + IntToStr(Length(strFileToString('$DIR/file') + strFileToString('$DIR/direct'))));
end.)");
  ASSERT_TRUE(out.ok) << out.error;
  ASSERT_EQ(out.output.size(), 7u) << ::testing::PrintToString(out.output);
  // Each debug-log line is "<date and time> : <message>".
  EXPECT_TRUE(contains(out.output[0], "netHTTPGet http://127.0.0.1:") && contains(out.output[0], "status 404"))
      << out.output[0];
  EXPECT_FALSE(contains(out.output[0], "hidden")) << "the password reached the log";
  EXPECT_EQ(out.output[1], "body: not here");
  EXPECT_TRUE(contains(out.output[2], "/loop") && contains(out.output[2], "redirects")) << out.output[2];
  for (int i = 3; i <= 5; ++i) EXPECT_TRUE(contains(out.output[i], "not supported")) << out.output[i];
  EXPECT_EQ(out.output[6], "still running; file bytes: 0");
  const Lines seen = fileLines(requests());
  // The first request and 16 redirects, then the loop is given up.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "GET /loop"), 17);
}

TEST_F(HttpTest, HttpsNeedsATrustedCertificateForTheRightHost) {
  std::string cert, key, otherCert, otherKey;
  ASSERT_TRUE(makeCertificate(folder.path(), "IP:127.0.0.1,DNS:localhost", cert, key));
  ScratchFolder other;
  ASSERT_TRUE(makeCertificate(other.path(), "DNS:elsewhere.example", otherCert, otherKey));
  start({cert, key});
  const std::string get = R"(
begin
  netHTTPGet('https://127.0.0.1:$PORT/ok', '$DIR/page');
  WriteLn('body: ' + strTrim(strFileToString('$DIR/page')));
end.)";
  {
    ScopedEnv noPrivateCa("SSL_CERT_FILE", std::nullopt);
    const ScriptOutcome untrusted = run(get);
    ASSERT_TRUE(untrusted.ok) << untrusted.error;
    ASSERT_EQ(untrusted.output.size(), 2u);
    EXPECT_TRUE(contains(untrusted.output[0], "certificate")) << untrusted.output[0];
    EXPECT_EQ(untrusted.output[1], "body: ");
  }
  {
    ScopedEnv privateCa("SSL_CERT_FILE", cert);
    EXPECT_EQ(run(get).output, Lines{"body: hello"});
  }
  // A trusted certificate made out to another host is refused as well.
  peer.reset();
  start({otherCert, otherKey});
  ScopedEnv privateCa("SSL_CERT_FILE", otherCert);
  const ScriptOutcome mismatch = run(get);
  ASSERT_EQ(mismatch.output.size(), 2u);
  EXPECT_TRUE(contains(mismatch.output[0], "subject name")) << mismatch.output[0];
  EXPECT_EQ(mismatch.output[1], "body: ");
}

TEST_F(HttpTest, PostSavesTheResponseAsItIsAndRaisesOnFailure) {
  start();
  writeFile(folder.file("keep"), "precious");
  const ScriptOutcome out = run(R"(
begin
  netHttpPost('http://127.0.0.1:$PORT/post', '$DIR/posted');
  WriteLn(strTrim(strFileToString('$DIR/posted')));
  netHttpPost('http://127.0.0.1:$PORT/moved', '$DIR/moved');
  WriteLn(strTrim(strFileToString('$DIR/moved')));
  try
    netHttpPost('ftp://127.0.0.1:$PORT/post', '$DIR/keep');
  except
    WriteLn('refused scheme');
  end;
  netHttpPost('http://127.0.0.1:1/post', '$DIR/keep');
  WriteLn('not reached');
end.)");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.output, (Lines{"posted", "moved body", "refused scheme"}));
  EXPECT_TRUE(contains(out.error, "netHttpPost http://127.0.0.1:1/post")) << out.error;
  EXPECT_EQ(readFile(folder.file("keep")), "precious");
  EXPECT_EQ(fileLines(requests()), (Lines{"POST /post", "POST /moved"}));
}

TEST_F(HttpTest, AStalledTransferIsAborted) {
  start();
  hostlib::clearDebugBuffer();
  httpGet("http://127.0.0.1:" + std::to_string(peer->port()) + "/stall", folder.file("stalled"), HttpLimits{3, 1});
  const Lines log = hostlib::debugEntries();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(contains(log[0], "too slow")) << log[0];
  EXPECT_EQ(readFile(folder.file("stalled")), "partial");
}

TEST(HttpMessages, UrlsLoseTheirCredentials) {
  EXPECT_EQ(urlForMessage("https://u:p@host:8/a@b?c"), "https://host:8/a@b?c");
  EXPECT_EQ(urlForMessage("http://host/x"), "http://host/x");
  EXPECT_EQ(urlForMessage("no scheme"), "no scheme");
}

}  // namespace
}  // namespace ostrel::net::test
