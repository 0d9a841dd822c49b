// Test support: the message a call raises, to compare with the exact text.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace corvane::testing {

// The what() of the exception `f` raises; "(no error)" when it returns.
inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace corvane::testing
