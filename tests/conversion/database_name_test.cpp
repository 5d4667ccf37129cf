// Which database names have a server part and go to the client as they are.
#include "conversion/database_name.h"

#include <gtest/gtest.h>

#include <utility>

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

}  // namespace
}  // namespace ostconvert::test
