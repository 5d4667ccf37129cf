// The terminal's progress line: its rate and the time left.
#include "cli/terminal_window.h"

#include <gtest/gtest.h>

#include <tuple>

namespace ostconvert::test {
namespace {

TEST(ProgressLine, RateAndTimeLeft) {
  const std::tuple<int, int, double, const char*> cases[] = {
      {0, 100, 1.0, ""},  // nothing done yet
      {10, 100, 0.0, ""},
      {50, 100, 1.0, "50 rows/s, 0:01 left"},
      {1, 1000, 2.0, "1 rows/s, 33:18 left"},
      {10, 100000, 1.0, "10 rows/s, 2:46:39 left"},
      {100, 100, 4.0, "25 rows/s"},  // done: no time left
      {120, 100, 4.0, "30 rows/s"},  // more rows than counted at the start
  };
  for (const auto& [done, total, seconds, expected] : cases)
    EXPECT_EQ(ProgressRate(done, total, seconds), expected) << done << " " << total << " " << seconds;
}

}  // namespace
}  // namespace ostconvert::test
