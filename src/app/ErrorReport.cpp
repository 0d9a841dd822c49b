// The error report's fields, form and post.
#include "app/ErrorReport.h"

#include <fstream>
#include <sstream>

#include "app/Config.h"
#include "app/Errors.h"
#include "app/StrUtil.h"
#include "app/Version.h"

namespace corvane {

namespace {

// The INI section that holds ErrorReportUrl; ErrorReportNoAddressText spells "[Web]" out in its
// own text, so the two have to change together.
constexpr const char* kReportSection = "Web";

// Returns the file's bytes unchanged (binary mode); a file that cannot be opened or whose read
// goes bad throws EFileError naming the path, so a missing screenshot stops the form instead of
// sending an empty part.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  if (!in || in.bad()) throw EFileError("Cannot read \"" + path + "\"");
  return bytes.str();
}

// Splits on '/' only; a path without one is returned whole, e.g. "/tmp/a/shot.png" gives
// "shot.png" and "shot.png" stays "shot.png".
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Any 64-bit x86 or ARM build reports "x64"; every other target reports "x86".
const char* Architecture() {
#if defined(__x86_64__) || defined(__aarch64__)
  return "x64";
#else
  return "x86";
#endif
}

}  // namespace

// rfind(x, 0) == 0 is a prefix test, so the two prefix checks run before the substring check;
// "Access violation at address ..." gives "Memory Error", and a message matching none comes back
// unchanged.
std::string ErrorReportShortText(const std::string& message) {
  if (message.rfind("Assertion failure", 0) == 0) return "Assertion failure";
  if (message.rfind("Access violation", 0) == 0) return "Memory Error";
  if (message.find("UniDAC") != std::string::npos) return "Database Error";
  return message;
}

// Field order here is the order of the form parts.
TReportFields MakeErrorReportFields(const TErrorReportInput& input) {
  TReportFields fields;
  // Empty values are skipped, so an empty ScreenshotPath or Log drops its field; app_name,
  // app_version and info are never empty.
  auto set = [&](const std::string& name, const std::string& value) {
    if (!value.empty()) fields.emplace_back(name, value);
  };
  set("app_name", "Corvane");
  set("os_version", input.SystemInfo.substr(0, input.SystemInfo.find("\r\n")));
  set("app_version", std::string(kVersion) + " (" + Architecture() + ")");
  set("info", "Exception: " + input.Message + "\r\n\r\nSystem Info: " + input.SystemInfo);
  set("msg", input.Message);
  set("screenshot", input.ScreenshotPath);
  set("log", input.Log);
  return fields;
}

// The base name is taken first so a dot in a folder name is never read as an extension, and it is
// lower-cased so "shot.JPEG" gives image/jpeg; "png" has no dot, so its extension is "" and it
// falls through to application/octet-stream.
std::string ImageContentType(const std::string& path) {
  const std::string name = LowerCase(BaseName(path));
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "png") return "image/png";
  return "application/octet-stream";
}

std::vector<THttpFormPart> MakeErrorReportForm(const TReportFields& fields) {
  std::vector<THttpFormPart> parts;
  for (const auto& [name, value] : fields) {
    THttpFormPart part;
    part.name = name;
    // A substring match: any field whose name contains "screenshot" has its value read as a file
    // path, and a read failure throws before any part is returned.
    if (name.find("screenshot") != std::string::npos) {
      part.value = ReadWholeFile(value);
      part.fileName = BaseName(value);
      part.contentType = ImageContentType(value);
    } else {
      part.value = value;
      part.contentType = "text/plain; charset=UTF-8";
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

TErrorReportAnswer PostErrorReport(IHttpClient& http, const std::string& url,
                                   const TReportFields& fields) {
  // A blank or whitespace-only url throws before the form is built, so no file is read and nothing
  // is posted.
  if (Trim(url).empty()) throw EConfigError(ErrorReportNoAddressText(ConfigIniFileName()));
  const THttpResponse r = http.PostForm(Trim(url), MakeErrorReportForm(fields));
  // Any status outside 200–299 throws whatever the body; 204 with an empty body passes and yields
  // empty text.
  if (r.status < 200 || r.status > 299) {
    throw EHttpError("The error report address answered with HTTP status " + std::to_string(r.status));
  }
  TErrorReportAnswer answer;
  const std::string type = LowerCase(r.contentType);
  // The type is lower-cased before the prefix test, so "text/html; charset=utf-8" counts as HTML;
  // the leading '<' guess applies only when no type was sent, so "text/plain" with "<b>" stays
  // text.
  answer.Html = type.rfind("text/html", 0) == 0 || (type.empty() && TrimLeft(r.body).rfind('<', 0) == 0);
  answer.Text = r.body;
  // Leading whitespace is skipped only for the check; the text keeps it, e.g. "  <b>thanks"
  // becomes "<html>  <b>thanks".
  if (answer.Html && !StartsText("<html", TrimLeft(answer.Text))) answer.Text = "<html>" + answer.Text;
  return answer;
}

std::string ErrorReportUrl(const std::string& configIniFileName) {
  // The default and the Trim make an absent key and a whitespace-only value both come back as "".
  return Trim(ReadConfigIniString(configIniFileName, kReportSection, "ErrorReportUrl", ""));
}

std::string ErrorReportUrl() { return ErrorReportUrl(ConfigIniFileName()); }

std::string ErrorReportNoAddressText(const std::string& configIniFileName) {
  return "No error report address is configured: set ErrorReportUrl in the [Web] section of " +
         configIniFileName;
}

}  // namespace corvane
