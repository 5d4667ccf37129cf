// The settings file's reader: a table of file texts and what they give. It needs
// no database engine, so the Windows build runs the same table under wine.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/errors.h"
#include "support/scoped_environment.h"
#include "support/settings_writer.h"

namespace ostconvert {
namespace {

#ifdef _WIN32
const std::string kDefaultLibrary = "./fbclient.dll";
#else
const std::string kDefaultLibrary = "libfbclient.so.2";
#endif

struct TGood {
  const char* Text;
  TDeploymentSettings Expected;
};

TDeploymentSettings With(std::string password, std::string userName = "SYSDBA", std::string lcCtype = "WIN1251",
                         std::string role = "", std::string library = kDefaultLibrary, int dialect = 3) {
  return {std::move(userName), std::move(password), std::move(lcCtype), std::move(role), std::move(library), dialect};
}

TEST(SettingsFileText, ValuesAreReadAsWritten) {
  const TGood cases[] = {
      {"; Deployment settings\n[connection]\nuser_name=SYSDBA\npassword=masterkey\nlc_ctype=WIN1251\nsql_role_name=\n"
       "\n[client]\n# the loader's name\nLibraryName=libfbclient.so.2\nSQLDialect=3\n",
       With("masterkey", "SYSDBA", "WIN1251", "", "libfbclient.so.2", 3)},
      // No comment follows a value, and nothing in it is a list or an escape.
      {"[connection]\npassword=secret;part2\n", With("secret;part2")},
      {"[connection]\npassword=a,b\n", With("a,b")},
      {"[connection]\npassword=#x\\n=y\n", With("#x\\n=y")},
      {"[connection]\npassword=\"a,b;c\"\n", With("a,b;c")},
      // A quote that does not begin the value is one of its characters.
      {"[connection]\npassword=ab\"cd\n", With("ab\"cd")},
      {"[connection]\npassword=ab\"\n", With("ab\"")},
      // Quotes keep what stands between the first and the last one.
      {"[connection]\npassword=\"a\"b\"\n", With("a\"b")},
      {"[connection]\npassword=\"  padded ; # \"\n", With("  padded ; # ")},
      {"[connection]\npassword=\"\"\n", With("")},
      {"[connection]\npassword=\n", With("")},
      // Blanks around the line, the key and the value go; those inside stay.
      {"  [ connection ]  \n\t password \t=  two  words \t\n", With("two  words")},
      // Windows line ends, a byte order mark, comments behind blanks, no final line end.
      {"\xEF\xBB\xBF[connection]\r\n  ; comment\r\n\t# comment\r\npassword=p\r\nlc_ctype=UTF8",
       With("p", "SYSDBA", "UTF8")},
      // Names in any case; a section may come again.
      {"[CONNECTION]\nPASSWORD=p\n[Client]\nlibraryname=./lib/libfbclient.so.2\nsqldialect=1\n[connection]\n"
       "User_Name=OWNER\nSQL_ROLE_NAME=R1\n",
       With("p", "OWNER", "WIN1251", "R1", "./lib/libfbclient.so.2", 1)},
      // Bytes above 127 pass unchanged.
      {"[connection]\npassword=\xcf\xe0\xf0\xee\xeb\xfc\n", With("\xcf\xe0\xf0\xee\xeb\xfc")},
  };
  for (const TGood& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      EXPECT_EQ(DeploymentSettingsFromText(c.Text, "x.conf"), c.Expected);
    } catch (const Exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(SettingsFileText, TyposAndMalformedLinesNameFileLineAndKey) {
  const std::pair<const char*, const char*> cases[] = {
      {"[connection]\npassword=secret\nlc_ctyp=UTF8\n",
       "line 3: unknown key lc_ctyp in [connection]; did you mean lc_ctype? Correct the name."},
      {"[connection]\npassword=secret\n[client]\nSQLDialekt=1\n",
       "line 4: unknown key SQLDialekt in [client]; did you mean SQLDialect? Correct the name."},
      {"[client]\nuser_name=SYSDBA\n",
       "line 2: the key user_name belongs in [connection], not in [client]; move the line under the [connection] "
       "header."},
      {"[connection]\npassword=secret\n\n[clients]\n",
       "line 4: unknown section [clients]; did you mean [client]? Correct the name."},
      {"[]\n", "line 1: unknown section []; the sections are [connection], [client]."},
      {"password=secret\n", "line 1: the key password stands before any [section] header; put it under [connection]."},
      {"[connection]\nsecret\n",
       "line 2: the line is neither a [section] header, nor key=value, nor a comment; a comment begins with ; or #."},
      {"[connection]\n=secret\n",
       "line 2: the line is neither a [section] header, nor key=value, nor a comment; a comment begins with ; or #."},
      {"[connection\npassword=secret\n", "line 1: a section header must end with \"]\"."},
      {"[connection]\r\npassword=\"secret\r\n",
       "line 2: the value of connection/password opens a double quote that the line does not close; close it at the "
       "end of the line."},
      {"[connection]\npassword=\"\n",
       "line 2: the value of connection/password opens a double quote that the line does not close; close it at the "
       "end of the line."},
      {"[connection]\npassword=secret\nPassword=secret2\n",
       "line 3: connection/password is set a second time (first on line 2); keep one of the two lines."},
      {"[connection]\nuser_name=SYSDBA\n", "connection/password is not set; add password=... under [connection]."},
      {"[connection]\npassword=secret\n[client]\nSQLDialect=4\n", "client/SQLDialect is \"4\"; it must be 1, 2 or 3."},
      {"[connection]\npassword=secret\n[client]\nLibraryName=\n",
       "client/LibraryName is empty; name the Firebird client library, or leave the line out."},
      {"[connection]\npassword=secret\rpart\n",
       "the value of connection/password holds a line break; write it on one line."},
  };
  for (const auto& [text, tail] : cases) {
    SCOPED_TRACE(text);
    try {
      DeploymentSettingsFromText(text, "/etc/x.conf");
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Settings file /etc/x.conf: ") + tail);
      EXPECT_EQ(e.Message().find("secret"), std::string::npos) << "the message shows a value";
    }
  }
}

// A name that is no section or key of the file is refused with what was most
// likely meant: the nearest known name (a typo, letters swapped, any case), the
// section a key of another section belongs in, or else the names there are.
TEST(SettingsFileText, UnknownNamesSuggestWhatWasMeant) {
  const std::pair<const char*, const char*> cases[] = {
      {"[connection]\nlc_ctyp=UTF8\n",
       "line 2: unknown key lc_ctyp in [connection]; did you mean lc_ctype? Correct the name."},
      {"[connection]\nUSR_NAME=a\n",
       "line 2: unknown key USR_NAME in [connection]; did you mean user_name? Correct the name."},
      {"[connection]\npasswrod=a\n",
       "line 2: unknown key passwrod in [connection]; did you mean password? Correct the name."},
      // Two pairs of letters swapped: two slips, not four.
      {"[connection]\nlc_tcpye=UTF8\n",
       "line 2: unknown key lc_tcpye in [connection]; did you mean lc_ctype? Correct the name."},
      {"[client]\nLibraryNme=x\n",
       "line 2: unknown key LibraryNme in [client]; did you mean LibraryName? Correct the name."},
      {"[client]\nuser_name=a\n",
       "line 2: the key user_name belongs in [connection], not in [client]; move the line under the [connection] "
       "header."},
      {"[connection]\nsqldialect=3\n",
       "line 2: the key sqldialect belongs in [client], not in [connection]; move the line under the [client] header."},
      {"[connection]\nLibraryNam=x\n",
       "line 2: unknown key LibraryNam in [connection]; did you mean LibraryName, which belongs in [client]? Correct "
       "the name and put it under [client]."},
      {"[connection]\ncolour=red\n",
       "line 2: unknown key colour in [connection]; the keys of [connection] are user_name, password, lc_ctype, "
       "sql_role_name."},
      {"[conection]\n", "line 1: unknown section [conection]; did you mean [connection]? Correct the name."},
      {"[clinet]\n", "line 1: unknown section [clinet]; did you mean [client]? Correct the name."},
      {"[database]\n", "line 1: unknown section [database]; the sections are [connection], [client]."},
      {"LibraryName=x\n", "line 1: the key LibraryName stands before any [section] header; put it under [client]."},
      {"colour=red\n", "line 1: the key colour stands before any [section] header."},
  };
  for (const auto& [text, tail] : cases) {
    SCOPED_TRACE(text);
    try {
      DeploymentSettingsFromText(text, "/etc/x.conf");
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Settings file /etc/x.conf: ") + tail);
    }
  }
}

class SettingsFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // A name of its own: other builds may run the same test at the same time.
    std::random_device random;
    do {
      folder_ = std::filesystem::temp_directory_path() / ("ostconvert-settings-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(folder_));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Write(const std::string& name, const std::string& text) {
    return test::WriteSettingsFile((folder_ / name).string(), text);
  }
  std::string FailureOf(const std::string& path) {
    try {
      LoadDeploymentSettings(path);
    } catch (const Exception& e) {
      return e.Message();
    }
    return "";
  }
  std::filesystem::path folder_;
};

TEST_F(SettingsFileOnDisk, ReadsTheFileAsItsTextAndNamesItInFailures) {
  std::string path = Write("ostconvert.conf", "[connection]\r\npassword=\"a,b;c\"\r\nuser_name = OWNER\r\n");
  EXPECT_EQ(LoadDeploymentSettings(path), With("a,b;c", "OWNER"));

  path = Write("typo.conf", "[connection]\npassword=p\nlc_ctyp=UTF8\n");
  EXPECT_EQ(FailureOf(path),
            "Settings file " + path +
                ": line 3: unknown key lc_ctyp in [connection]; did you mean lc_ctype? Correct the name.");

  const std::string missing = (folder_ / "none.conf").string();
  EXPECT_EQ(FailureOf(missing), "Settings file " + missing + " does not exist.");
  const std::string inMissingFolder = (folder_ / "none" / "ostconvert.conf").string();
  EXPECT_EQ(FailureOf(inMissingFolder), "Settings file " + inMissingFolder + " does not exist.");
  EXPECT_EQ(FailureOf(folder_.string()), "Settings file " + folder_.string() + " is not a file.");
}

#ifndef _WIN32
// A file that is there but cannot be read: the system's reason, and where a
// user's private copy goes (the first of the places), or, for that very copy,
// what to do about it. (A link that loops stands for any reason: the tests may
// run as root, who reads every file.)
TEST_F(SettingsFileOnDisk, UnreadableFileGivesTheReasonAndThePrivateCopy) {
  std::filesystem::create_directory(folder_ / "ostconvert");
  const std::string looping = (folder_ / "ostconvert" / "ostconvert.conf").string();
  std::filesystem::create_symlink(looping, looping);
  const test::TScopedEnvironment xdg("XDG_CONFIG_HOME", (folder_ / "xdg").string());
  const std::string privateCopy = (folder_ / "xdg" / "ostconvert" / "ostconvert.conf").string();
  EXPECT_EQ(FailureOf(looping), "Settings file " + looping +
                                    " cannot be read: Too many levels of symbolic links. A user who may not read it "
                                    "makes a private copy, " +
                                    privateCopy +
                                    ", readable by that user only (with a password of their own if need be).");
  const test::TScopedEnvironment ownFolder("XDG_CONFIG_HOME", folder_.string());
  EXPECT_EQ(FailureOf(looping), "Settings file " + looping +
                                    " cannot be read: Too many levels of symbolic links. Give this user the right to "
                                    "read it, or run as a user who has it.");
}
#endif

}  // namespace
}  // namespace ostconvert
