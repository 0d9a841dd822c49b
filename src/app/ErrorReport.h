// The error report: the fields the error report dialog sends, the multipart
// form they become, and the post to the error report address (config.ini
// [Web] ErrorReportUrl). Nothing here sends on its own; the dialog posts when
// the user asks it to.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/Platform.h"

namespace corvane {

using TReportFields = std::vector<std::pair<std::string, std::string>>;

// "Assertion failure", "Memory Error", "Database Error" or the message itself.
std::string ErrorReportShortText(const std::string& message);

// What the user chose to send.
struct TErrorReportInput {
  std::string Message;
  std::string SystemInfo;
  // The screenshot file and the log text; "" leaves them out.
  std::string ScreenshotPath;
  std::string Log;
};

// app_name, os_version, app_version, info, msg, then screenshot (the file's
// path) and log. Fields with empty text are left out.
TReportFields MakeErrorReportFields(const TErrorReportInput& input);

// The content type of an image file by its extension: image/jpeg, image/gif,
// image/png, else application/octet-stream.
std::string ImageContentType(const std::string& path);

// The form: every field a UTF-8 text part, except a field whose name contains
// "screenshot", which becomes a file part holding that file's bytes under its
// base name. Throws EFileError when the file cannot be read.
std::vector<THttpFormPart> MakeErrorReportForm(const TReportFields& fields);

// The answer page, ready to show: HTML (with "<html>" in front when it does
// not begin with it) when the server said text/html, or its body began with
// "<"; plain text otherwise.
struct TErrorReportAnswer {
  std::string Text;
  bool Html = false;
};

// Posts the form (blocks). Throws EConfigError with NoAddressText when url is
// empty, EHttpError when there is no answer or its status is not 2xx.
TErrorReportAnswer PostErrorReport(IHttpClient& http, const std::string& url,
                                   const TReportFields& fields);

// config.ini [Web] ErrorReportUrl; "" when not set.
std::string ErrorReportUrl(const std::string& configIniFileName);
std::string ErrorReportUrl();
std::string ErrorReportNoAddressText(const std::string& configIniFileName);

}  // namespace corvane
