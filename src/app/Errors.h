// Exception types. Each carries the message text users and logs see; callers
// catch by the most specific type they can act on.
#pragma once

#include <stdexcept>
#include <string>

namespace corvane {

// Base of every error the program raises on purpose.
class ECorvaneError : public std::runtime_error {
 public:
  explicit ECorvaneError(const std::string& message) : std::runtime_error(message) {}
};

// Silent abort: stops an operation without a message (a second application
// object, a cancelled dialog).
class EAbort : public ECorvaneError {
 public:
  EAbort() : ECorvaneError("Operation aborted") {}
};

// A failure reported by a database or the access layer.
class EDatabaseError : public ECorvaneError {
 public:
  explicit EDatabaseError(const std::string& message, int code = 0)
      : ECorvaneError(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The destination lost the rows of a transaction: its commit failed, or the
// database rolled it back by itself after an error. The rows written since
// the last commit are not stored, so this fails the item, not one row.
class ETransactionError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// A file that cannot be read, written or parsed (session files, INI, logs).
class EFileError : public ECorvaneError {
 public:
  using ECorvaneError::ECorvaneError;
};

// An argument or configuration value that cannot be used.
class EConfigError : public ECorvaneError {
 public:
  using ECorvaneError::ECorvaneError;
};

// A value that cannot be converted (dates, numbers, binds); fails only its row.
class EConvertError : public ECorvaneError {
 public:
  using ECorvaneError::ECorvaneError;
};

// An HTTP exchange that did not get an answer: no connection, a timeout, a
// refused certificate, an answer too large to accept.
class EHttpError : public ECorvaneError {
 public:
  using ECorvaneError::ECorvaneError;
};

// A lookup of a name that is not there (maps, class registry).
class ENotFound : public ECorvaneError {
 public:
  using ECorvaneError::ECorvaneError;
};

}  // namespace corvane
