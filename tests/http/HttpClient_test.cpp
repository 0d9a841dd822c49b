// The HTTP client against a loopback server: the exact multipart body of an
// error report, the answers and failures callers see (an error status, a
// timeout, a refused port, an answer too large, a cancelled request), HTTPS
// certificate and host name checks, redirects that leave HTTP, and the proxy
// from the environment; then the update check's question end to end.
#include "app/CurlHttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/ErrorReport.h"
#include "app/Errors.h"
#include "app/UpdateCheck.h"
#include "app/Version.h"
#include "testing/HttpTestServer.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::HttpTestServer;

// The request as the server's /echo and /last report it.
struct TEcho {
  // Three header lines as the server echoes them, then the body after a blank line.
  std::string requestLine, contentType, userAgent, body;
};

// Splits at the first three newlines and takes the body from two characters past the third, which
// skips the blank line. For "GET /a\nt\nu\n\nB" the newlines sit at 6, 8 and 10, so the body
// starts at 12 and is "B". The text needs at least three newlines.
TEcho ParseEcho(const std::string& text) {
  TEcho e;
  size_t a = text.find('\n');
  size_t b = text.find('\n', a + 1);
  size_t c = text.find('\n', b + 1);
  e.requestLine = text.substr(0, a);
  e.contentType = text.substr(a + 1, b - a - 1);
  e.userAgent = text.substr(b + 1, c - b - 1);
  e.body = text.substr(c + 2);
  return e;
}

// The failure message of a request, "" when it got an answer.
template <class F>
std::string FailureOf(F request) {
  // Only EHttpError is turned into its message. Any other exception leaves the test as an error,
  // and a request that returns gives "".
  try {
    request();
  } catch (const EHttpError& e) {
    return e.what();
  }
  return "";
}

class HttpClientTest : public ::testing::Test {
 protected:
  // Runs once before the suite and changes the process-wide environment. libcurl reads these
  // variables, so a proxy left set would send the loopback requests somewhere other than the test
  // server. Both spellings are cleared.
  static void SetUpTestSuite() {
    // Requests to 127.0.0.1 go straight to the test server.
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                             "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"}) {
      ::unsetenv(name);
    }
  }
  void SetUp() override {
    // Asserting in SetUp stops the test before any request when the test server cannot be started.
    ASSERT_TRUE(HttpTestServer::Available()) << "Node.js (node) is not on PATH: the HTTP tests need it";
    server = std::make_unique<HttpTestServer>();
  }
  // Short limits so every failing case ends within seconds. The timing bounds checked below rely
  // on these values.
  static THttpClientOptions Quick() {
    THttpClientOptions o;
    o.ConnectTimeoutMs = 2000;
    o.TimeoutMs = 3000;
    return o;
  }
  std::unique_ptr<HttpTestServer> server;
};

TEST_F(HttpClientTest, ErrorReportFormIsSentExactly) {
  testing::TempDir dir;
  const std::string shot = dir.File("screenshot.jpg");
  // The length 16 is passed so the bytes after the embedded null are kept; the plain C-string
  // constructor would stop at it.
  const std::string jpeg("\xff\xd8\xff\xe0\0\x10JFIF\r\n--\xff\xd9", 16);
  testing::WriteFileBytes(shot, jpeg);
  TCurlHttpClient http(Quick());
  // The /html/ path answers with "<html>" followed by the decoded rest of the path, as the
  // expected Text shows, so the answer is marked as HTML. The msg value holds a CR LF pair that
  // must reach the body as it is.
  TErrorReportAnswer answer = PostErrorReport(
      http, server->Url("/html/%3Cp%3EFixed%20in%200.2%3C%2Fp%3E"),
      {{"app_name", "Corvane"}, {"msg", "ORA-00942: Tabelle existiert nicht\r\nZeile 2"}, {"screenshot", shot}});
  EXPECT_TRUE(answer.Html);
  EXPECT_EQ(answer.Text, "<html><p>Fixed in 0.2</p>");

  // /last returns the previous request the server received, which here is the POST above.
  TEcho got = ParseEcho(http.Get(server->Url("/last")).body);
  EXPECT_EQ(got.requestLine, "POST /html/%3Cp%3EFixed%20in%200.2%3C%2Fp%3E");
  EXPECT_EQ(got.userAgent, std::string("Corvane/") + kVersion);
  const std::string prefix = "multipart/form-data; boundary=";
  // rfind at position 0 is a starts-with test. ASSERT stops the test before substr could work on a
  // shorter header.
  ASSERT_EQ(got.contentType.rfind(prefix, 0), 0u) << got.contentType;
  // Each delimiter line is "--" plus the boundary value taken from the header; the closing
  // delimiter adds another "--".
  const std::string boundary = "--" + got.contentType.substr(prefix.size());
  // Text parts carry the charset and 8bit transfer encoding. The file part carries its filename
  // and image/jpeg with no transfer encoding, and its raw bytes are followed by CR LF before the
  // closing delimiter.
  const std::string expected =
      boundary + "\r\n" +
      "Content-Disposition: form-data; name=\"app_name\"\r\n"
      "Content-Type: text/plain; charset=UTF-8\r\n"
      "Content-Transfer-Encoding: 8bit\r\n"
      "\r\n"
      "Corvane\r\n" +
      boundary + "\r\n" +
      "Content-Disposition: form-data; name=\"msg\"\r\n"
      "Content-Type: text/plain; charset=UTF-8\r\n"
      "Content-Transfer-Encoding: 8bit\r\n"
      "\r\n"
      "ORA-00942: Tabelle existiert nicht\r\nZeile 2\r\n" +
      boundary + "\r\n" +
      "Content-Disposition: form-data; name=\"screenshot\"; filename=\"screenshot.jpg\"\r\n"
      "Content-Type: image/jpeg\r\n"
      "\r\n" +
      jpeg + "\r\n" + boundary + "--\r\n";
  EXPECT_EQ(got.body, expected);
}

TEST_F(HttpClientTest, FailuresEndQuicklyWithAClearMessage) {
  THttpClientOptions shortWait = Quick();
  // 700 ms is well below the 5-second bound checked for each case, so the timeout case shows the
  // option is honoured.
  shortWait.TimeoutMs = 700;
  // Nothing should listen on this port, as the "Connection refused" case requires.
  const int closedPort = testing::UnusedLoopbackPort();
  struct Case {
    const char* name;
    std::string url;
    const char* expected;
  } cases[] = {
      {"timeout", server->Url("/slow"), "timed out"},
      {"refused port", "http://127.0.0.1:" + std::to_string(closedPort) + "/x",
       "Connection refused"},
      {"answer over the limit", server->Url("/big/1048577"), "is larger than 1048576 bytes"},
      {"redirect to a file", server->Url("/redirect?to=file:///etc/passwd"), "failed:"},
      {"not HTTP at all", "file:///etc/passwd", "failed:"},
  };
  // A new client for each case, so each case starts from a fresh client.
  for (const auto& c : cases) {
    TCurlHttpClient http(shortWait);
    const auto start = std::chrono::steady_clock::now();
    const std::string message = FailureOf([&] { http.Get(c.url); });
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    EXPECT_LT(took, std::chrono::seconds(5)) << c.name;
  }
  // An error status is an answer, for the caller to judge.
  TCurlHttpClient http(Quick());
  // A 500 comes back as an ordinary response with its body. Only PostErrorReport turns it into an
  // EHttpError carrying the message checked below.
  THttpResponse r = http.Get(server->Url("/status/500"));
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, "status 500");
  EXPECT_EQ(FailureOf([&] { PostErrorReport(http, server->Url("/status/500"), {{"msg", "x"}}); }),
            "The error report address answered with HTTP status 500");
  // Within the limit the whole body comes back.
  EXPECT_EQ(http.Get(server->Url("/big/1048576")).body.size(), 1048576u);
}

TEST_F(HttpClientTest, CancelEndsARequestInProgress) {
  TCurlHttpClient http(Quick());
  std::string message;
  // Get blocks, so the request runs on a worker thread. The 300 ms sleep lets it reach the slow
  // answer before the cancel.
  std::thread worker([&] { message = FailureOf([&] { http.Get(server->Url("/slow")); }); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  http.CancelAll();
  worker.join();
  // The 2500 ms bound is below the 3000 ms TimeoutMs, so the request must have ended because of
  // CancelAll and not because of the timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_NE(message.find("was cancelled"), std::string::npos) << message;
  // Later requests are not affected.
  EXPECT_EQ(http.Get(server->Url("/text/ok")).body, "ok");
}

TEST_F(HttpClientTest, HttpsVerifiesCertificateAndHostName) {
  testing::TempDir dir;
  const std::string cert = dir.File("cert.pem"), key = dir.File("key.pem");
  const std::string otherCert = dir.File("other.pem"), otherKey = dir.File("other-key.pem");
  if (!testing::MakeSelfSignedCertificate(cert, key, "IP:127.0.0.1") ||
      !testing::MakeSelfSignedCertificate(otherCert, otherKey, "DNS:other.example")) {
    FAIL() << "openssl cannot make a certificate here";
  }
  HttpTestServer tls(cert, key);
  HttpTestServer wrongName(otherCert, otherKey);

  // A self-signed certificate is refused.
  TCurlHttpClient http(Quick());
  std::string message = FailureOf([&] { http.Get(tls.Url("/text/secret")); });
  EXPECT_NE(message.find("certificate"), std::string::npos) << message;

  // Trusted, it works: the refusal above is the check, not a broken TLS setup.
  THttpClientOptions trusting = Quick();
  trusting.CaFile = cert;
  EXPECT_EQ(TCurlHttpClient(trusting).Get(tls.Url("/text/secret")).body, "secret");

  // A trusted certificate for another host name is refused too.
  trusting.CaFile = otherCert;
  message = FailureOf([&] { TCurlHttpClient(trusting).Get(wrongName.Url("/text/secret")); });
  EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
  EXPECT_NE(message, "");
}

TEST_F(HttpClientTest, ProxyFromTheEnvironment) {
  ::setenv("http_proxy", server->Url("").c_str(), 1);
  TCurlHttpClient http(Quick());
  THttpResponse r = http.Get("http://updates.example/corvane/version");
  ::unsetenv("http_proxy");
  EXPECT_EQ(r.body, "proxied http://updates.example/corvane/version");
}

TEST_F(HttpClientTest, UpdateCheckAnswers) {
  TCurlHttpClient http(Quick());
  const int closedPort = testing::UnusedLoopbackPort();
  struct Case {
    const char* name;
    std::string url;
    const char* latest;
    bool newer;
    const char* error;  // a part of it; "" for none
  } cases[] = {
      {"newer", server->Url("/text/0.10.0"), "0.10.0", true, ""},
      {"same", server->Url("/text/0.1%0A"), "0.1", false, ""},
      {"older", server->Url("/text/0.0.9"), "0.0.9", false, ""},
      {"zero", server->Url("/text/0"), "0", false, ""},
      {"empty", server->Url("/text/"), "", false, ""},
      {"an HTML page", server->Url("/html/%3Chtml%3E%3Cb%3E9.9"), "", false, ""},
      {"a long text", server->Url("/big/5000"), "", false, ""},
      {"server error", server->Url("/status/500"), "", false, "HTTP status 500"},
      {"refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/v", "", false, "Failed to connect"},
  };
  for (const auto& c : cases) {
    // Every case asks with the current version "0.1". "0.10.0" is newer. The trailing newline of
    // "0.1%0A" is dropped, so that answer counts as the same version. An HTML page or a 5000-byte
    // text gives no version and no error.
    TUpdateAnswer a = TUpdateCheck::Ask(http, c.url, "0.1");
    EXPECT_EQ(a.Latest, c.latest) << c.name;
    EXPECT_EQ(a.Newer, c.newer) << c.name;
    if (*c.error == '\0') {
      EXPECT_EQ(a.Error, "") << c.name;
    } else {
      EXPECT_NE(a.Error.find(c.error), std::string::npos) << c.name << ": " << a.Error;
    }
  }
  // The refused case never reaches the server, so the last request it saw is the 500 case, with
  // product and version added as query parameters.
  TEcho got = ParseEcho(http.Get(server->Url("/last")).body);
  EXPECT_EQ(got.requestLine, "GET /status/500?product=Corvane&version=0.1");
}

}  // namespace
}  // namespace corvane
