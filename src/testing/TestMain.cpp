// The main() of every GoogleTest program. CTest runs each test on its own;
// a test that skipped, in a run that failed nothing, ends the program with
// kSkippedExitCode, which CTest reports as "Skipped" rather than passed. A
// run that failed anything, a suite's set-up included, ends with 1.
#include <gtest/gtest.h>

namespace {

constexpr int kSkippedExitCode = 77;

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (RUN_ALL_TESTS() != 0) return 1;
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  if (run.skipped_test_count() > 0 && run.successful_test_count() == 0) return kSkippedExitCode;
  return 0;
}
