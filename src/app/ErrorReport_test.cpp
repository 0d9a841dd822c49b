// ctest-label: http
// The error report's fields and form: what is sent for each choice of the
// user, the screenshot as a file part of its own content type, and what the
// post makes of the server's answer.
#include "app/ErrorReport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Errors.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Field names in order, so a test checks both which fields are present and their sequence.
std::vector<std::string> Names(const TReportFields& fields) {
  std::vector<std::string> names;
  for (const auto& f : fields) names.push_back(f.first);
  return names;
}

// Answers every request with a fixed response and keeps the parts it got.
class TCannedHttpClient : public IHttpClient {
 public:
  // Every call returns the same stored response whatever the request.
  explicit TCannedHttpClient(THttpResponse response) : response_(std::move(response)) {}
  THttpResponse Get(const std::string&) override { return response_; }
  THttpResponse PostForm(const std::string& url, const std::vector<THttpFormPart>& parts) override {
    // Only the last post is kept, so a test can check the trimmed URL and that nothing was posted.
    Url = url;
    Parts = parts;
    return response_;
  }
  std::string Url;
  std::vector<THttpFormPart> Parts;

 private:
  THttpResponse response_;
};

// Every input field is set first, then Log and ScreenshotPath are cleared, showing which fields
// depend on the user's choice.
TEST(ErrorReportTest, FieldsFollowTheUsersChoice) {
  TErrorReportInput input;
  input.Message = "Access violation at address 0040 in module corvane";
  input.SystemInfo = "Debian GNU/Linux 12\r\nMemory: 4 GB";
  input.ScreenshotPath = "/tmp/screenshot.jpg";
  input.Log = "[2026-03-05 10:00:00:000] select 1 from dual";
  // All four input fields are non-empty, so all seven fields appear.
  TReportFields all = MakeErrorReportFields(input);
  EXPECT_EQ(Names(all), (std::vector<std::string>{"app_name", "os_version", "app_version", "info",
                                                   "msg", "screenshot", "log"}));
  EXPECT_EQ(all[0].second, "Corvane");
  // Only the text before the first "\r\n" of SystemInfo.
  EXPECT_EQ(all[1].second, "Debian GNU/Linux 12");
  EXPECT_EQ(all[3].second, "Exception: " + input.Message + "\r\n\r\nSystem Info: " + input.SystemInfo);
  // The short text is for the window only; the message goes whole.
  EXPECT_EQ(all[4].second, input.Message);
  // The message starts with "Access violation", so the short text is "Memory Error".
  EXPECT_EQ(ErrorReportShortText(input.Message), "Memory Error");

  input.ScreenshotPath.clear();
  input.Log.clear();
  // Clearing ScreenshotPath and Log drops exactly those two fields; the other five are always
  // present.
  EXPECT_EQ(Names(MakeErrorReportFields(input)),
            (std::vector<std::string>{"app_name", "os_version", "app_version", "info", "msg"}));
}

TEST(ErrorReportTest, ScreenshotIsAFilePartOfItsContentType) {
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {{"screenshot.jpg", "image/jpeg"}, {"shot.JPEG", "image/jpeg"}, {"a.png", "image/png"},
               {"a.gif", "image/gif"},           {"png", "application/octet-stream"},
               {"a.bmp", "application/octet-stream"}};
  // Covers upper-case extensions, a name that is only "png" with no dot, and an unknown extension.
  for (const auto& c : cases) EXPECT_EQ(ImageContentType(c.name), c.type) << c.name;

  testing::TempDir dir;
  const std::string shot = dir.File("screenshot.jpg");
  // The explicit length 11 keeps the embedded \0 and the bytes after it; the file part must return
  // all of them unchanged.
  const std::string bytes("\xff\xd8\xff\xe0\0\r\n--x\xff\xd9", 11);
  testing::WriteFileBytes(shot, bytes);
  // The text part must keep its non-ASCII letters and its CR LF as given.
  auto parts = MakeErrorReportForm({{"msg", "Ünïcode\r\nline"}, {"screenshot", shot}});
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "msg");
  EXPECT_EQ(parts[0].value, "Ünïcode\r\nline");
  // Text parts carry no file name; only the screenshot part gets one.
  EXPECT_EQ(parts[0].fileName, "");
  EXPECT_EQ(parts[0].contentType, "text/plain; charset=UTF-8");
  EXPECT_EQ(parts[1].name, "screenshot");
  // The file part's value is the file's bytes, not its path.
  EXPECT_EQ(parts[1].value, bytes);
  EXPECT_EQ(parts[1].fileName, "screenshot.jpg");
  EXPECT_EQ(parts[1].contentType, "image/jpeg");

  // A screenshot that went away is an error, not an empty part.
  EXPECT_THROW(MakeErrorReportForm({{"screenshot", dir.File("gone.png")}}), EFileError);
}

// Each case posts once and compares either the answer text or the EHttpError message.
TEST(ErrorReportTest, Answers) {
  struct Case {
    const char* name;
    int status;
    const char* contentType;
    const char* body;
    bool html;
    const char* shown;  // or the error
  } cases[] = {
      {"HTML page", 200, "text/html; charset=utf-8", "<p>Known problem</p>", true,
       "<html><p>Known problem</p>"},
      {"whole HTML document", 200, "text/html", "<HTML><body>ok</body></HTML>", true,
       "<HTML><body>ok</body></HTML>"},
      {"HTML without a content type", 201, "", "  <b>thanks", true, "<html>  <b>thanks"},
      {"plain text stays text", 200, "text/plain", "<b>not markup</b>", false, "<b>not markup</b>"},
      {"no content", 204, "", "", false, ""},
      {"server error", 500, "text/html", "<h1>boom</h1>", false,
       "The error report address answered with HTTP status 500"},
      {"not found", 404, "text/plain", "", false, "The error report address answered with HTTP status 404"},
  };
  for (const auto& c : cases) {
    // A new client per case, so each case's Url is checked against its own post.
    TCannedHttpClient http({c.status, c.contentType, c.body});
    std::string shown;
    bool html = false;
    try {
      // The spaces around the address test that the post goes to the trimmed URL, checked below.
      TErrorReportAnswer a = PostErrorReport(http, " https://reports.example/post ", {{"msg", "x"}});
      shown = a.Text;
      html = a.Html;
    } catch (const EHttpError& e) {
      shown = e.what();
    }
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(html, c.html) << c.name;
    EXPECT_EQ(http.Url, "https://reports.example/post") << c.name;
  }
  // Without an address nothing is posted.
  testing::TempDir dir;
  ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
  TCannedHttpClient http({200, "", ""});
  // An empty address throws EConfigError before PostForm runs, so Parts stays empty.
  EXPECT_THROW(PostErrorReport(http, "", {{"msg", "x"}}), EConfigError);
  EXPECT_TRUE(http.Parts.empty());
}

}  // namespace
}  // namespace corvane
