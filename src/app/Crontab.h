// The user's crontab, read and replaced through the system's `crontab`
// program. The scheduler works on the text; this interface only moves it, so
// tests put a fake in its place. A replacement goes through a private
// temporary file and `crontab FILE`, which installs it whole or not at all.
#pragma once

#include <string>

#include "app/Errors.h"
#include "app/Platform.h"

namespace corvane {

// What the scheduler says when the `crontab` program is not installed.
inline constexpr const char* kCrontabMissing =
    "The crontab program is not installed, so tasks cannot be scheduled. Install the \"cron\" package "
    "(as root: apt-get install cron) and try again.";

// The crontab could not be read or replaced; the message says why. A failed
// replacement leaves the old crontab as it was.
class ECrontabError : public ECorvaneError {
 public:
  using ECorvaneError::ECorvaneError;
};

class ICrontab {
 public:
  virtual ~ICrontab() = default;
  // Whether the `crontab` program can be run at all.
  virtual bool Available() = 0;
  // The crontab's text, "" when the user has none. Throws ECrontabError.
  virtual std::string Read() = 0;
  // Replaces the crontab with `text`. Throws ECrontabError.
  virtual void Write(const std::string& text) = 0;
};

// The real program; `user` names another account's crontab (only root may
// do that; "" is the caller's own).
class TCrontabProgram : public ICrontab {
 public:
  explicit TCrontabProgram(std::string user = "") : user_(std::move(user)) {}
  bool Available() override;
  std::string Read() override;
  void Write(const std::string& text) override;

 private:
  std::string user_;
};

ICrontab& Crontab();
ICrontab* SetCrontab(ICrontab* crontab);
using TScopedCrontab = TScopedService<ICrontab, SetCrontab>;

}  // namespace corvane
