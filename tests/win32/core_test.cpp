// The core's Windows parts against the real system (under wine here): loading the
// client library and the file-system answers behind the field's value.
#include <gtest/gtest.h>
#include <windows.h>

#include "database/client_library.h"
#include "platform/errors.h"
#include "platform/os.h"
#include "win32/path_probe.h"
#include "win32_support.h"
#include "window/file_field.h"

namespace ostconvert::win32::test {
namespace {

// The library is looked for beside the program, never in the current directory.
class ClientLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::GetCurrentDirectoryA(sizeof previous_, previous_);
    ASSERT_TRUE(::SetCurrentDirectoryA(elsewhere_.Path().c_str()));
  }
  void TearDown() override { ::SetCurrentDirectoryA(previous_); }
  TScratchFolder elsewhere_;
  char previous_[MAX_PATH + 1] = {};
};

TEST_F(ClientLibraryTest, MissingLibraryNamesTheConfiguredName) {
  // A file of that name in the current directory does not count.
  elsewhere_.File("fbclient.dll");
  try {
    LoadClientLibrary("./fbclient.dll", os::ProgramDirectory());
    FAIL() << "loaded";
  } catch (const EOSError&) {
    FAIL() << "an entry-point failure for a library that should not be found";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Can't load library ./fbclient.dll ");
  }
}

TEST_F(ClientLibraryTest, LibraryWithoutEntryPointsFailsWithTheSystemsCode) {
  // lib/fbclient.dll beside this program is a real DLL with none of the client's calls.
  for (const char* name : {"./lib/fbclient.dll", ".\\lib\\fbclient.dll"}) {
    try {
      LoadClientLibrary(name, os::ProgramDirectory());
      FAIL() << name << " loaded as a client";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.ErrorCode, 127) << name;
      const std::string head = "System Error.  Code: 127.\n";
      ASSERT_EQ(e.Message().substr(0, head.size()), head) << name;
      const std::string text = e.Message().substr(head.size());
      EXPECT_FALSE(text.empty()) << name;
      EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "the system text is one line: " << text;
    }
  }
}

TEST(OsLibraryTest, RelativeNamesWithAFolderAreJoinedToTheProgramsFolder) {
  struct TCase {
    const char* Name;
    bool RelativeWithFolder;
    const char* Joined;  // with C:\prog
  } cases[] = {
      {"./fbclient.dll", true, "C:\\prog\\fbclient.dll"},
      {".\\fbclient.dll", true, "C:\\prog\\fbclient.dll"},
      {"lib\\fbclient.dll", true, "C:\\prog\\lib\\fbclient.dll"},
      {"fbclient.dll", false, nullptr},
      {"C:\\fb\\fbclient.dll", false, nullptr},
      {"C:fbclient.dll", false, nullptr},
      {"\\fb\\fbclient.dll", false, nullptr},
      {"\\\\server\\share\\fbclient.dll", false, nullptr},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(os::IsRelativeWithFolder(c.Name), c.RelativeWithFolder) << c.Name;
    if (c.Joined != nullptr) {
      EXPECT_EQ(os::JoinPath("C:\\prog", c.Name), c.Joined) << c.Name;
      EXPECT_EQ(os::JoinPath("C:\\prog\\", c.Name), c.Joined) << c.Name;
    }
  }
  const std::string self = os::JoinPath(os::ProgramDirectory(), "win32_core_test.exe");
  EXPECT_NE(::GetFileAttributesA(self.c_str()), INVALID_FILE_ATTRIBUTES) << self;
}

// The database name the client gets: relative names against the current folder,
// absolute ones as they are.
TEST(OsLibraryTest, AbsolutePathOfADatabaseName) {
  TScratchFolder scratch;
  char previous[MAX_PATH + 1] = {};
  ::GetCurrentDirectoryA(sizeof previous, previous);
  ASSERT_TRUE(::SetCurrentDirectoryA(scratch.Path().c_str()));
  const std::pair<std::string, std::string> cases[] = {
      {"base.fdb", scratch.Path() + "\\base.fdb"},
      {".\\sub\\base.fdb", scratch.Path() + "\\sub\\base.fdb"},
      {"C:\\bases\\..\\base.fdb", "C:\\bases\\..\\base.fdb"},
      {"C:/bases/base.fdb", "C:/bases/base.fdb"},
      {"\\\\server\\share\\base.fdb", "\\\\server\\share\\base.fdb"},
      {"\\bases\\base.fdb", scratch.Path().substr(0, 2) + "\\bases\\base.fdb"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(os::AbsolutePath(name), expected) << name;
  ::SetCurrentDirectoryA(previous);
}

TEST(PathProbeTest, FileNameValueAsksTheFileSystem) {
  TScratchFolder scratch;
  const std::string withBlank = scratch.File("my base.fdb");
  const std::string cyrillic = scratch.File("\xE1\xE0\xE7\xE0.fdb");  // "база" in windows-1251
  const std::string folder = scratch.Folder("dir");
  struct TCase {
    std::string Text;
    std::string Expected;
  } cases[] = {
      {withBlank, withBlank},
      {"\"" + withBlank + "\"", withBlank},
      {"   \"" + withBlank + "\"", withBlank},
      {cyrillic, cyrillic},
      {folder, folder + "\\"},
      {folder + "\\", folder + "\\"},
      {"C:\\no such\\file.fdb", "C:\\no"},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(FileNameValue(c.Text, Win32PathProbe()), c.Expected) << c.Text;
}

}  // namespace
}  // namespace ostconvert::win32::test
