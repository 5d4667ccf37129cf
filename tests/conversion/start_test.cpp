// A relative database name is the file the run checked, in the current folder:
// never an alias of the engine's databases.conf, never a server's name. The
// command-line program runs as a child in a folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/child_process.h"
#include "support/engine_support.h"

namespace ostconvert::test {
namespace {

namespace fs = std::filesystem;

// The engine's own root on Debian; a private root takes all of it but
// databases.conf.
const char* const kFirebirdRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

// Runs ostconvert-cli in folder with these arguments, its output in dir;
// firebirdRoot, when not empty, becomes the child's FIREBIRD.
TChildResult RunCliIn(const fx::TempDir& dir, const std::string& folder, const std::string& firebirdRoot,
                      const std::vector<std::string>& args) {
  TEnvironment environment;
  if (!firebirdRoot.empty()) environment.push_back({"FIREBIRD", firebirdRoot});
  return RunChild({args, environment, "", folder}, dir.Path());
}

const std::vector<fx::Row> kUnconverted{
    {"<urlsub>1</urlsub>"}, {"<urlsub>2</urlsub><url   >2</url   >"}, {"<urlsub>3</urlsub>"}};
const std::vector<fx::Row> kConverted{{"<url>1</url>"}, {"<url>2</url><url>2</url>"}, {"<url>3</url>"}};
const char* const kSelect = "select xmldsc from dbtable order by id";

TEST(LocalName, RelativeNameThatIsAlsoAnAliasConvertsTheNamedFile) {
  if (!fs::is_directory(kFirebirdRoot)) GTEST_SKIP() << kFirebirdRoot << " is not there";
  fx::TempDir dir;
  fs::create_directory(dir.File("work"));
  fs::create_directory(dir.File("other"));
  const std::string named = dir.File("work/base.fdb"), target = dir.File("other/target.fdb");
  CreateThreeRowDbtable(named);
  CreateThreeRowDbtable(target);

  // The engine's root, with a databases.conf whose alias is the relative name.
  // The character sets' module is copied: the engine does not take it through a link.
  const fs::path root = dir.File("root");
  fs::create_directories(root / "intl");
  for (const char* entry : {"firebird.conf", "plugins.conf", "firebird.msg", "plugins", "lib", "UDF"})
    if (fs::exists(fs::path(kFirebirdRoot) / entry)) fs::create_symlink(fs::path(kFirebirdRoot) / entry, root / entry);
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(kFirebirdRoot) / "intl"))
    fs::copy_file(e.path(), root / "intl" / e.path().filename());
  std::ofstream(root / "databases.conf") << "base.fdb = " << target << "\n";

  const TChildResult r = RunCliIn(dir, dir.File("work"), root.string(), {"--settings", WriteSettings(dir), "base.fdb"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(fx::Rows(named, kSelect), kConverted);
  EXPECT_EQ(fx::Rows(target, kSelect), kUnconverted);
}

// A local file whose relative name reads as host/port:path. The engine opens no
// file whose name holds a colon, so the run must fail; what it must not do is
// convert the server's file that the name's tail names.
TEST(LocalName, RelativeNameThatLooksLikeAServerNameNeverReachesTheServer) {
  if (!fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1 with the loopback server running";
  fx::TempDir dir;
  const std::string target = dir.File("target.fdb");
  CreateThreeRowDbtable(target);
  // work/localhost/3050:/<target's path>, a copy of the target.
  const std::string relative = "localhost/3050:" + target;
  const fs::path local = fs::path(dir.File("work")) / relative;
  fs::create_directories(local.parent_path());
  fs::copy_file(target, local);

  const TChildResult r = RunCliIn(dir, dir.File("work"), "", {"--settings", WriteSettings(dir), relative});
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_EQ(fx::Rows(target, kSelect), kUnconverted) << r.Err;
}

}  // namespace
}  // namespace ostconvert::test
