// Test support: where this checkout's sources and build folder are. Kept out
// of the compile flags of the tests themselves, so their objects do not
// depend on the checkout's location.
#pragma once

#include <string>

namespace corvane::testing {

// The source tree's root, without a trailing "/".
const std::string& SourceDir();
// The build folder, where corvane and the test programs are.
const std::string& BinaryDir();

}  // namespace corvane::testing
