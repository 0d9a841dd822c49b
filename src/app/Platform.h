// Platform services behind small interfaces: the clock, the prompter, the idle
// pump and the HTTP client. Each has one process-wide current implementation
// that a test (or the user interface at start-up) replaces; the defaults suit
// an unattended run with no display and no network.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// A local wall-clock time, broken down. Month and day are 1-based.
struct TLocalTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class IClock {
 public:
  virtual ~IClock() = default;
  // Now as a point on the universal time line (durations, time stamps).
  virtual std::chrono::system_clock::time_point Now() const = 0;
  // Now in the user's local time zone (log time stamps, dates in file names).
  virtual TLocalTime LocalNow() const = 0;
};

// The operating system's clock.
class TSystemClock : public IClock {
 public:
  std::chrono::system_clock::time_point Now() const override;
  TLocalTime LocalNow() const override;
};

// A clock that stands still until told otherwise; for tests.
class TFixedClock : public IClock {
 public:
  explicit TFixedClock(TLocalTime local) : local_(local) {}
  void Set(TLocalTime local) { local_ = local; }
  std::chrono::system_clock::time_point Now() const override;
  TLocalTime LocalNow() const override { return local_; }

 private:
  TLocalTime local_;
};

// Questions and messages for the user. Interactive runs install a dialog-based
// prompter; the default one answers for an unattended run: it logs messages
// and declines every question.
enum class TPromptAnswer { Yes, No, Cancel };

class IPrompter {
 public:
  virtual ~IPrompter() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
  // Yes/No (or Yes/No/Cancel when withCancel) question.
  virtual TPromptAnswer Confirm(const std::string& text, bool withCancel) = 0;
  // Asks for one line of text, prefilled with value; false when cancelled.
  virtual bool Input(const std::string& caption, const std::string& prompt, std::string& value) = 0;
};

class TUnattendedPrompter : public IPrompter {
 public:
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  TPromptAnswer Confirm(const std::string& text, bool withCancel) override;
  bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;
};

// Lets the user interface process pending events during long work on its
// thread (progress repaint, the Stop button). Does nothing by default.
class IIdlePump {
 public:
  virtual ~IIdlePump() = default;
  virtual void ProcessMessages() = 0;
};

class TNoIdlePump : public IIdlePump {
 public:
  void ProcessMessages() override {}
};

// HTTP, for the error report and the update check. Transport failures
// (no connection, a timeout, a refused certificate, an answer over the size
// limit, a cancelled request) are thrown as EHttpError; any answer from the
// server, whatever its status, is returned.
struct THttpResponse {
  int status = 0;
  // The Content-Type header as sent, "" when there was none.
  std::string contentType;
  std::string body;
};

// One part of a multipart/form-data post. A part with a file name is a file
// part whose content is `value`; the others are text fields.
struct THttpFormPart {
  std::string name;
  std::string value;
  std::string fileName;
  std::string contentType;
};

class IHttpClient {
 public:
  virtual ~IHttpClient() = default;
  virtual THttpResponse Get(const std::string& url) = 0;
  virtual THttpResponse PostForm(const std::string& url, const std::vector<THttpFormPart>& parts) = 0;
  // Ends the requests in progress on other threads (they fail with
  // EHttpError); later requests run normally.
  virtual void CancelAll() {}
};

// Until a real client is installed every request fails as if offline.
class TOfflineHttpClient : public IHttpClient {
 public:
  THttpResponse Get(const std::string& url) override;
  THttpResponse PostForm(const std::string& url, const std::vector<THttpFormPart>& parts) override;
};

// The current implementations. The setters take a pointer the caller keeps
// alive (nullptr restores the default) and return the previous one.
IClock& Clock();
IClock* SetClock(IClock* clock);
IPrompter& Prompter();
IPrompter* SetPrompter(IPrompter* prompter);
IIdlePump& IdlePump();
IIdlePump* SetIdlePump(IIdlePump* pump);
IHttpClient& HttpClient();
IHttpClient* SetHttpClient(IHttpClient* client);

// The error report dialog. The user interface installs it; without one the
// report goes to standard error.
using TErrorReportHandler = std::function<void(const std::string& text)>;
void SetErrorReportHandler(TErrorReportHandler handler);
void ShowErrorReport(const std::string& text);

// Replaces one current service for the life of a scope (tests).
template <class I, I* (*Setter)(I*)>
class TScopedService {
 public:
  explicit TScopedService(I* replacement) : previous_(Setter(replacement)) {}
  ~TScopedService() { Setter(previous_); }
  TScopedService(const TScopedService&) = delete;
  TScopedService& operator=(const TScopedService&) = delete;

 private:
  I* previous_;
};

using TScopedClock = TScopedService<IClock, SetClock>;
using TScopedPrompter = TScopedService<IPrompter, SetPrompter>;
using TScopedIdlePump = TScopedService<IIdlePump, SetIdlePump>;
using TScopedHttpClient = TScopedService<IHttpClient, SetHttpClient>;

}  // namespace corvane
