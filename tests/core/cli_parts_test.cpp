// The command line's pure parts: which names have a server part, and the
// progress line's rate and time left.
#include <gtest/gtest.h>

#include "cli/terminal_window.h"
#include "conversion/database_name.h"

namespace ostconvert::test {
namespace {

TEST(DatabaseName, ServerPartOrLocalFile) {
  const std::pair<const char*, bool> cases[] = {
      {"localhost:/var/db/x.fdb", true},
      {"db-host.example.org:x", true},
      {"127.0.0.1:/tmp/x.fdb", true},
      {"localhost/3050:/tmp/x.fdb", true},
      {"localhost/gds_db:/tmp/x.fdb", true},
      {"[::1]:/tmp/x.fdb", true},
      {"[::1]/3051:/tmp/x.fdb", true},
      {"inet://localhost//tmp/x.fdb", true},
      {"INET://host/alias", true},
      {"inet4://host/alias", true},
      {"inet6://[::1]/alias", true},
      {"xnet://alias", true},
      {"wnet://host/alias", true},
      {"inet://", false},
      {"C:\\base\\x.fdb", false},  // a drive
      {"c:/base/x.fdb", false},
      {"/tmp/x.fdb", false},
      {"/tmp/host:x.fdb", false},
      {"x.fdb", false},
      {"./host:x.fdb", false},
      {"dir/sub/x:y.fdb", false},  // "sub/x" is no port
      {"host:", false},
      {":x.fdb", false},
      {"my host:x.fdb", false},
      {"[::1:/x.fdb", false},
      {"", false},
  };
  for (const auto& [name, server] : cases) EXPECT_EQ(HasServerPart(name), server) << name;
}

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
