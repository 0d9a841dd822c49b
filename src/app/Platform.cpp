// Default platform services and the process-wide current ones.
#include "app/Platform.h"

#include <time.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "app/Errors.h"
#include "app/Log.h"

namespace corvane {

std::chrono::system_clock::time_point TSystemClock::Now() const {
  return std::chrono::system_clock::now();
}

// The time is read once and split, so the broken-down seconds and the milliseconds come from the
// same instant. For example, 5,123 ms gives secs 5 and millisecond 123.
TLocalTime TSystemClock::LocalNow() const {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  time_t secs = static_cast<time_t>(ms / 1000);
  struct tm tm {};
  // localtime_r fills the caller's struct instead of a shared static one, so calls from several
  // threads do not overwrite each other's result.
  localtime_r(&secs, &tm);
  TLocalTime t;
  // struct tm counts years from 1900 and months from 0, which is why 1900 and 1 are added here.
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

std::chrono::system_clock::time_point TFixedClock::Now() const {
  struct tm tm {};
  tm.tm_year = local_.year - 1900;
  tm.tm_mon = local_.month - 1;
  tm.tm_mday = local_.day;
  tm.tm_hour = local_.hour;
  tm.tm_min = local_.minute;
  tm.tm_sec = local_.second;
  // -1 lets mktime decide whether daylight saving applies, so the fixed value is read as local
  // time in the current zone.
  tm.tm_isdst = -1;
  time_t secs = mktime(&tm);
  // struct tm has no sub-second field, so the milliseconds are added after the conversion.
  return std::chrono::system_clock::from_time_t(secs) + std::chrono::milliseconds(local_.millisecond);
}

void TUnattendedPrompter::ShowMessage(const std::string& text) { TLog::Global().Info(text); }

void TUnattendedPrompter::ShowError(const std::string& text) { TLog::Global().Error(text); }

// The question is logged with the answer "No", and No is returned even when withCancel offers
// Cancel.
TPromptAnswer TUnattendedPrompter::Confirm(const std::string& text, bool withCancel) {
  TLog::Global().Info(text + " -> No");
  return TPromptAnswer::No;
}

bool TUnattendedPrompter::Input(const std::string& caption, const std::string& prompt,
                                std::string& value) {
  // False means "cancelled", and `value` is left as it was.
  return false;
}

THttpResponse TOfflineHttpClient::Get(const std::string& url) {
  // Every request fails the way a transport failure does, so callers handle being offline through
  // their EHttpError path.
  throw EHttpError("No HTTP client available");
}

THttpResponse TOfflineHttpClient::PostForm(const std::string& url,
                                           const std::vector<THttpFormPart>& parts) {
  throw EHttpError("No HTTP client available");
}

namespace {

// The slot owns a default object and an atomic pointer to a replacement. Get falls back to the
// default while the pointer is null. Set swaps in the new pointer and returns the old one, which
// TScopedService uses to restore the previous service.
template <class I, class Default>
struct TServiceSlot {
  Default fallback;
  std::atomic<I*> current{nullptr};
  I& Get() {
    I* p = current.load();
    return p ? *p : fallback;
  }
  I* Set(I* p) { return current.exchange(p); }
};

// A function-local static creates each slot on first use and is built only once, even when threads
// race to call it.
TServiceSlot<IClock, TSystemClock>& ClockSlot() {
  static TServiceSlot<IClock, TSystemClock> slot;
  return slot;
}
TServiceSlot<IPrompter, TUnattendedPrompter>& PrompterSlot() {
  static TServiceSlot<IPrompter, TUnattendedPrompter> slot;
  return slot;
}
TServiceSlot<IIdlePump, TNoIdlePump>& IdlePumpSlot() {
  static TServiceSlot<IIdlePump, TNoIdlePump> slot;
  return slot;
}
TServiceSlot<IHttpClient, TOfflineHttpClient>& HttpSlot() {
  static TServiceSlot<IHttpClient, TOfflineHttpClient> slot;
  return slot;
}

std::mutex& ErrorReportMutex() {
  static std::mutex m;
  return m;
}
TErrorReportHandler& ErrorReportHandler() {
  static TErrorReportHandler handler;
  return handler;
}

}  // namespace

IClock& Clock() { return ClockSlot().Get(); }
IClock* SetClock(IClock* clock) { return ClockSlot().Set(clock); }
IPrompter& Prompter() { return PrompterSlot().Get(); }
IPrompter* SetPrompter(IPrompter* prompter) { return PrompterSlot().Set(prompter); }
IIdlePump& IdlePump() { return IdlePumpSlot().Get(); }
IIdlePump* SetIdlePump(IIdlePump* pump) { return IdlePumpSlot().Set(pump); }
IHttpClient& HttpClient() { return HttpSlot().Get(); }
IHttpClient* SetHttpClient(IHttpClient* client) { return HttpSlot().Set(client); }

void SetErrorReportHandler(TErrorReportHandler handler) {
  std::lock_guard<std::mutex> lock(ErrorReportMutex());
  ErrorReportHandler() = std::move(handler);
}

void ShowErrorReport(const std::string& text) {
  // The handler is copied under the lock and called after the lock is released. So a handler that
  // calls SetErrorReportHandler does not deadlock on the non-recursive mutex, and a slow dialog
  // does not block other threads.
  TErrorReportHandler handler;
  {
    std::lock_guard<std::mutex> lock(ErrorReportMutex());
    handler = ErrorReportHandler();
  }
  if (handler) {
    handler(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

}  // namespace corvane
