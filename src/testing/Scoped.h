// Test support: process-wide settings a test changes for its own scope and
// gets back as they were, however the test ends.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "app/GlobalStores.h"

namespace corvane::testing {

// An environment variable set (or, with nullopt, removed) for a scope.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~TScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The source and destination database factories of the program, for a scope.
class TScopedFactories {
 public:
  TScopedFactories(TDBObjectFactory* source, TDBObjectFactory* dest) {
    SourceDBObjectFactory = source;
    DestDBObjectFactory = dest;
  }
  ~TScopedFactories() {
    SourceDBObjectFactory = oldSource_;
    DestDBObjectFactory = oldDest_;
  }
  TScopedFactories(const TScopedFactories&) = delete;
  TScopedFactories& operator=(const TScopedFactories&) = delete;

 private:
  TDBObjectFactory* oldSource_ = SourceDBObjectFactory;
  TDBObjectFactory* oldDest_ = DestDBObjectFactory;
};

}  // namespace corvane::testing
