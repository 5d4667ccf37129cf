// The shared window rules, as tables of cases. They need neither a window nor a
// database engine, so the Windows build runs the same tables under wine.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "database/errors.h"
#include "window/error_display.h"
#include "window/file_field.h"
#include "window/text_encoding.h"

namespace ostconvert {
namespace {

// A file system of a few names, for either separator.
TPathProbe FakeFileSystem(char separator, std::set<std::string> files, std::set<std::string> folders) {
  return TPathProbe{[files](const std::string& p) { return files.count(p) > 0; },
                    [folders](const std::string& p) { return folders.count(p) > 0; }, separator};
}

struct FileNameCase {
  const char* text;
  const char* expected;
};

TEST(WindowRules, FileNameValue) {
  const TPathProbe probe =
      FakeFileSystem('/', {"/data/my base.fdb", "/data/a.fdb", "  /data/a.fdb"}, {"/data", "/data/", "/data/sub dir"});
  const FileNameCase cases[] = {
      {"", ""},
      {"   ", ""},
      {"/data/my base.fdb", "/data/my base.fdb"},         // an existing file keeps its blanks
      {"  /data/a.fdb", "  /data/a.fdb"},                 // and what stands before it
      {"\"/data/my base.fdb\"", "/data/my base.fdb"},     // quotes dropped
      {"   \"/data/my base.fdb\"", "/data/my base.fdb"},  // blanks before the quote skipped
      {"\"\"\"/data/a.fdb\"", "/data/a.fdb"},             // a pair of quotes skipped first
      {"/data/no such.fdb", "/data/no"},                  // unquoted: the part before the blank
      {"/data", "/data/"},                                // an existing folder gets its separator
      {"/data/", "/data/"},                               // once
      {"/data/sub dir", "/data/sub dir/"},                // a folder with a blank stays whole
      {"\t\x01/x.fdb tail", "/x.fdb"},                    // codes 1 to 32 are blanks
      {"\"/open quote", "/open quote"},                   // an unclosed quote runs to the end
      {"a\"b c\"d e", "ab cd"},                           // quotes group inside a word
      {"/x.fdb\r\nnext", "/x.fdb"},
  };
  for (const FileNameCase& c : cases) EXPECT_EQ(FileNameValue(c.text, probe), c.expected) << "text: " << c.text;
}

TEST(WindowRules, FileNameValueWithBackslashSeparator) {
  const TPathProbe probe = FakeFileSystem('\\', {}, {"C:\\Data", "C:\\Data\\"});
  EXPECT_EQ(FileNameValue("C:\\Data", probe), "C:\\Data\\");
  EXPECT_EQ(FileNameValue("C:\\Data\\", probe), "C:\\Data\\");
}

struct ProposalCase {
  char separator;
  const char* fileName;
  bool valid;
  const char* startFolder;
  const char* proposedName;
};

TEST(WindowRules, ProposeDialogFile) {
  const TPathProbe linux = FakeFileSystem('/', {}, {"/data/", "/"});
  const TPathProbe windows = FakeFileSystem('\\', {}, {"C:\\Data\\", "C:"});
  const ProposalCase cases[] = {
      {'/', "", false, "", ""},
      {'/', "/data/base.fdb", true, "/data/", "/data/base.fdb"},
      {'/', "/gone/base.fdb", true, "", "/gone/base.fdb"},  // the folder does not exist: the dialog keeps its own
      {'/', "/data/", true, "/data/", ""},                  // no name part: nothing proposed
      {'/', "base.fdb", true, "", "base.fdb"},
      {'/', "/data/a?.fdb", false, "", ""},
      {'/', "/data/a*", false, "", ""},
      {'/', "/data/<a>", false, "", ""},
      {'/', "/data/a|b", false, "", ""},
      {'/', "/data/a:b.fdb", true, "/data/", "/data/a:b.fdb"},  // ":" is a plain character here
      {'\\', "C:\\Data\\base.fdb", true, "C:\\Data\\", "C:\\Data\\base.fdb"},
      {'\\', "C:base.fdb", true, "C:", "C:base.fdb"},
      {'\\', "C:/Data/base.fdb", false, "", ""},  // "/" is no file name's character on Windows
  };
  for (const ProposalCase& c : cases) {
    const TDialogProposal p = ProposeDialogFile(c.fileName, c.separator == '/' ? linux : windows);
    EXPECT_EQ(p.Valid, c.valid) << c.fileName;
    EXPECT_EQ(p.StartFolder, c.startFolder) << c.fileName;
    EXPECT_EQ(p.ProposedName, c.proposedName) << c.fileName;
  }
}

TEST(WindowRules, ErrorDisplayText) {
  const FileNameCase cases[] = {
      {"", ""},
      {"Failed", "Failed."},
      {"Code 7", "Code 7."},
      {"Form1.pFIBDatabase1:", "Form1.pFIBDatabase1:."},
      {"Really?", "Really?."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"(see above)", "(see above)"},
      {"trailing blank ", "trailing blank "},
      {"line\r\n", "line\r\n"},
      {"-", "-"},                                                 // 45
      {"/", "/."},                                                // 47
      {"Ошибка", "Ошибка."},                                      // UTF-8: the last byte is above 46
      {"\xCE\xF8\xE8\xE1\xEA\xE0", "\xCE\xF8\xE8\xE1\xEA\xE0."},  // windows-1251 likewise
  };
  for (const FileNameCase& c : cases) EXPECT_EQ(ErrorDisplayText(c.text), c.expected) << c.text;
}

// One message for every front end, whatever was thrown.
TEST(WindowRules, ErrorDisplayMessage) {
  const struct {
    const char* Kind;
    std::exception_ptr Failure;
    std::optional<std::string> Expected;
  } cases[] = {
      {"Exception", std::make_exception_ptr(Exception("Thrown by a handler")), "Thrown by a handler."},
      {"server error", std::make_exception_ptr(EFIBInterBaseError("Form1.pFIBDatabase1:\r\nI/O error.\r\n", -902, {})),
       "Form1.pFIBDatabase1:\r\nI/O error.\r\n"},
      {"std::exception", std::make_exception_ptr(std::out_of_range("Out of range!")), "Out of range!"},
      {"empty message", std::make_exception_ptr(std::runtime_error("")), ""},
      {"EAbort: silent", std::make_exception_ptr(EAbort()), std::nullopt},
      {"an int", std::make_exception_ptr(42), "Unknown error."},
      {"a string", std::make_exception_ptr(std::string("no exception")), "Unknown error."},
      {"nothing", nullptr, "Unknown error."},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorDisplayMessage(c.Failure), c.Expected) << c.Kind;
}

TEST(WindowRules, ApplicationTitle) {
  const FileNameCase cases[] = {
      {"/usr/local/bin/ostconvert", "ostconvert"},
      {"/opt/OstConvert.Tool.bin", "Ostconvert"},     // cut before the first full stop
      {"C:\\Program Files\\CONVERT.EXE", "Convert"},  // capitals kept for the first letter only
      {"lower", "lower"},
      {"/x/.hidden", ""},
      {"/x/Конвертер.exe", "Конвертер"},
      {"/x/КОНВЕРТЁР", "Конвертёр"},
      {"C:\\\xCA\xCE\xCD\xC2.exe", "\xCA\xEE\xED\xE2"},  // windows-1251 "КОНВ" -> "Конв"
      {"/x/1ABC", "1abc"},
  };
  for (const FileNameCase& c : cases) EXPECT_EQ(ApplicationTitle(c.text), c.expected) << c.text;
}

TEST(WindowRules, QuotedWhenBlankAndCutAtLineBreak) {
  const FileNameCase quoted[] = {
      {"/data/a.fdb", "/data/a.fdb"},
      {"/data/my base.fdb", "\"/data/my base.fdb\""},
      {"\"/data/my base.fdb\"", "\"/data/my base.fdb\""},
      {"", ""},
  };
  for (const FileNameCase& c : quoted) EXPECT_EQ(QuotedWhenBlank(c.text), c.expected) << c.text;
  const FileNameCase cut[] = {
      {"one\ntwo", "one"}, {"one\r\ntwo", "one"}, {"one\rtwo\nthree", "one"}, {"\nx", ""}, {"plain", "plain"}};
  for (const FileNameCase& c : cut) EXPECT_EQ(CutAtLineBreak(c.text), c.expected) << c.text;
}

TEST(WindowRules, MessageAsUtf8) {
  const FileNameCase cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"Готово", "Готово"},                    // valid UTF-8 as it is
      {"\xC3\xEE\xF2\xEE\xE2\xEE", "Готово"},  // windows-1251
      {"\xA8\xB8 \xB9", "Ёё №"},
      {"\xC0", "А"},                   // a lone lead byte is no UTF-8
      {"\xE0\xA0", "а\xC2\xA0"},       // a cut three-byte sequence neither
      {"\xED\xA0\x80", "н\xC2\xA0Ђ"},  // nor an encoded surrogate
  };
  for (const FileNameCase& c : cases) EXPECT_EQ(MessageAsUtf8(c.text), c.expected) << c.text;
}

TEST(WindowRules, MessageLinesAsUtf8) {
  const FileNameCase cases[] = {
      {"", ""},
      {"Готово\n", "Готово\n"},
      // The server's file name in UTF-8, then a trigger's text in windows-1251.
      {"for file \"/tmp/база.fdb\".\r\n\xC3\xEE\xF2\xEE\xE2\xEE.\r\n", "for file \"/tmp/база.fdb\".\r\nГотово.\r\n"},
      {"id \xEA\xEB\xFE\xF7: shared\nid ключ: shared", "id ключ: shared\nid ключ: shared"},
      {"\n\n\xC0", "\n\nА"},
  };
  for (const FileNameCase& c : cases) EXPECT_EQ(MessageLinesAsUtf8(c.text), c.expected) << c.text;
}

TEST(WindowRules, Utf8To1251) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"Готово", "\xc3\xee\xf2\xee\xe2\xee"},
      {"Ёё 3 / 3", "\xa8\xb8 3 / 3"},
      {"\xe2\x80\x94\xe2\x82\xac\xe2\x84\x96", "\x97\x88\xb9"},  // dash, euro, numero sign
      {"a\u65e5b", "a?b"},                                       // a character windows-1251 lacks
      {"\xcf\xf0\xe8", "\xcf\xf0\xe8"},                          // not UTF-8: taken as it is
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Utf8To1251(text), expected) << text;
}

}  // namespace
}  // namespace ostconvert
