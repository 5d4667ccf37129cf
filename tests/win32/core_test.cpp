// The core's Windows parts against the real system (under wine here): loading the
// client library and the file-system answers behind the field's value.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>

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
    EXPECT_EQ(e.Message().substr(0, e.Message().find('\n')), "Can't load library ./fbclient.dll ");
  }
}

// Each failure to load names the full path tried and the reason, on a second
// line after the configured name: no file, a file that is no DLL, a 64-bit DLL.
TEST_F(ClientLibraryTest, LoadFailureNamesThePathAndTheReason) {
  TScratchFolder program;
  const std::string dll = program.Path() + "\\fbclient.dll";
  const std::string head = "Can't load library ./fbclient.dll \n" + dll + ": ";
  struct TCase {
    const char* What;
    std::function<void()> Make;
    std::string Reason;  // up to the system's code
  } cases[] = {
      {"no DLL", [] {}, "no such file (system error 126: "},
      {"a text file", [&] { program.File("fbclient.dll"); }, "it is not a DLL (system error 193: "},
      {"a 64-bit DLL",
       [&] {
         const std::string built = os::JoinPath(os::ProgramDirectory(), "lib64\\fbclient.dll");
         ASSERT_TRUE(::CopyFileA(built.c_str(), dll.c_str(), FALSE)) << built;
       },
       "it is a 64-bit DLL; the programs are 32-bit and need the 32-bit fbclient.dll (system error 193: "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Make();
    try {
      LoadClientLibrary("./fbclient.dll", program.Path());
      ADD_FAILURE() << "loaded";
    } catch (const EOSError& e) {
      ADD_FAILURE() << "an entry-point failure: " << e.Message();
    } catch (const Exception& e) {
      const std::string message = e.Message();
      EXPECT_EQ(message.substr(0, head.size() + c.Reason.size()), head + c.Reason) << message;
      // The system's own text follows its code, and the message stays two lines.
      EXPECT_GT(message.size(), head.size() + c.Reason.size() + 2) << message;
      EXPECT_EQ(message.back(), ')') << message;
      EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
      EXPECT_EQ(message.find("%1"), std::string::npos) << "the system's place-holder is filled in: " << message;
    }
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
      const std::string rest = e.Message().substr(head.size());
      const size_t lineEnd = rest.find('\n');
      ASSERT_NE(lineEnd, std::string::npos) << rest;
      const std::string text = rest.substr(0, lineEnd);
      EXPECT_FALSE(text.empty()) << name;
      EXPECT_EQ(text.find('\r'), std::string::npos) << "the system text is one line: " << text;
      // Then the DLL and the entry point by name.
      EXPECT_EQ(rest.substr(lineEnd + 1),
                os::JoinPath(os::ProgramDirectory(), name) +
                    " has no entry point isc_attach_database: it is no Firebird client library.")
          << name;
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
