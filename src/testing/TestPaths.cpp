// Test support: the checkout's folders, fixed when the build is configured.
#include "testing/TestPaths.h"

namespace corvane::testing {

const std::string& SourceDir() {
  static const std::string dir = CORVANE_SOURCE_DIR;
  return dir;
}

const std::string& BinaryDir() {
  static const std::string dir = CORVANE_BINARY_DIR;
  return dir;
}

}  // namespace corvane::testing
