// ostconvert-cli.exe under wine, as a child process beside the fbclient.dll
// bridge (with the build's settings file), converting real databases through the
// loopback server: its exit codes, the bytes it writes to files (windows-1251,
// CR LF), what a console in code page 866 shows, and Ctrl-C between rows.
#include <windows.h>
// windows.h first
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os.h"
#include "server_database.h"
#include "support/scoped_environment.h"
#include "support/settings_writer.h"
#include "win32_support.h"

namespace ostconvert::win32::test {
namespace {

// Rows 1..3 with four tags for the first pass and one for the second.
void CreateThreeRows(const TServerDatabase& db) {
  db.Create({kDbtable, "insert into dbtable values (1, '<urlsub>1</urlsub>')",
             "insert into dbtable values (2, '<urlsub>2</urlsub><url   >2</url   >')",
             "insert into dbtable values (3, '<urlsub>3</urlsub>')"});
}

// windows-1251: "Запись запрещена", the text of a trigger's exception.
const std::string kStopText = "\xc7\xe0\xef\xe8\xf1\xfc \xe7\xe0\xef\xf0\xe5\xf9\xe5\xed\xe0";

// One row, whose update a trigger refuses with that text.
void CreateRefusingUpdates(const TServerDatabase& db) {
  db.Create({kDbtable, "create exception e_stop '" + kStopText + "'",
             "create trigger t_stop for dbtable before update as begin exception e_stop; end",
             "insert into dbtable values (1, '<urlsub>1</urlsub>')"});
}

std::string Here() { return os::ProgramDirectory(); }

HANDLE Inheritable(const char* path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE h = ::CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error(std::string("cannot open ") + path);
  return h;
}

// Starts the program beside this test with these arguments and standard handles.
PROCESS_INFORMATION StartCli(const std::vector<std::string>& args, HANDLE in, HANDLE out, HANDLE err) {
  std::string command = "\"";
  command += Here() + "\\ostconvert-cli.exe\"";
  for (const std::string& arg : args) command += " \"" + arg + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child{};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child))
    throw std::runtime_error("cannot start " + command);
  ::CloseHandle(child.hThread);
  return child;
}

DWORD WaitForExit(const PROCESS_INFORMATION& child) {
  DWORD code = 0;
  if (::WaitForSingleObject(child.hProcess, 120000) != WAIT_OBJECT_0) {
    ::TerminateProcess(child.hProcess, 999);
    ADD_FAILURE() << "ostconvert-cli.exe did not end";
  }
  ::GetExitCodeProcess(child.hProcess, &code);
  ::CloseHandle(child.hProcess);
  return code;
}

std::string ReadBytes(const std::string& path) {
  const HANDLE h = Inheritable(path.c_str(), GENERIC_READ, OPEN_EXISTING);
  std::string bytes;
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  ::CloseHandle(h);
  return bytes;
}

struct TResult {
  DWORD ExitCode = 0;
  std::string Out, Err;  // the bytes as written
};

// Runs the program with stdout and stderr into files, named for this process:
// CTest runs the English and the Russian suites from this folder at once.
TResult RunCli(const std::vector<std::string>& args) {
  const std::string stem = Here() + "\\cli-" + std::to_string(::GetCurrentProcessId());
  const std::string out = stem + "-stdout.txt", err = stem + "-stderr.txt";
  const HANDLE in = Inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE o = Inheritable(out.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE e = Inheritable(err.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
  const PROCESS_INFORMATION child = StartCli(args, in, o, e);
  for (HANDLE h : {in, o, e}) ::CloseHandle(h);
  TResult r;
  r.ExitCode = WaitForExit(child);
  r.Out = ReadBytes(out);
  r.Err = ReadBytes(err);
  for (const std::string& file : {out, err}) ::DeleteFileA(file.c_str());
  return r;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The texts as they reach a file: windows-1251 with CR LF.
const std::string kWorking = "\xd0\xe0\xe1\xee\xf2\xe0\xe5\xec\r\n";  // Работаем
const std::string kDone = "\xc3\xee\xf2\xee\xe2\xee\r\n";             // Готово
const std::string kMissingFile =
    "\xd3\xea\xe0\xe6\xe8\xf2\xe5 \xf4\xe0\xe9\xeb \xf1 \xe1\xe0\xe7\xee\xe9\r\n";  // Укажите файл с базой

// A local file by its Z: path, and the same through the server by a name with a
// server part (with the settings' wrong credentials replaced by ISC_USER and
// ISC_PASSWORD): both passes, every row converted, the texts in windows-1251.
TEST(Cli, ConvertsALocalFileAndAServerName) {
  const std::string wrong = ostconvert::test::WriteSettingsFile(
      Here() + "\\wrong-credentials.conf", "[connection]\r\nuser_name=nobody\r\npassword=wrongpass\r\n");
  for (const bool onServer : {false, true}) {
    SCOPED_TRACE(onServer ? "localhost:" : "Z:");
    TServerDatabase db("db.fdb");
    CreateThreeRows(db);
    const std::vector<std::string> args =
        onServer ? std::vector<std::string>{"--settings", wrong, "localhost:" + db.LinuxPath()}
                 : std::vector<std::string>{db.Name()};
    if (onServer) {
      const TResult refused = RunCli(args);
      EXPECT_EQ(refused.ExitCode, 1u);
      EXPECT_TRUE(Contains(refused.Err, "Form1.pFIBDatabase1:\r\n")) << refused.Err;
      EXPECT_FALSE(Contains(refused.Err, "wrongpass"));
    }
    const ostconvert::test::TScopedEnvironment credentials{{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", "masterkey"}};
    const TResult r = RunCli(args);
    EXPECT_EQ(r.ExitCode, 0u) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, kWorking + "'urlsub'-=>'url'  3 / 3\r\n'url   '-=>'url'  1 / 1\r\n" + kDone);
    EXPECT_EQ(db.XmldscOf(1), "<url>1</url>");
    EXPECT_EQ(db.XmldscOf(2), "<url>2</url><url>2</url>");
    EXPECT_EQ(db.XmldscOf(3), "<url>3</url>");
    EXPECT_EQ(db.OtherAttachmentCount(), 0);
  }
}

// Exit codes: 3 and 0 for a check, 2 for a missing file and a wrong command line,
// 1 for a run that fails; a check writes nothing.
TEST(Cli, ExitCodes) {
  TServerDatabase db("db.fdb"), notes("notes.fdb");
  CreateThreeRows(db);
  notes.WriteFile("these are notes, not a database\n");

  const TResult check = RunCli({"--check", db.Name()});
  EXPECT_EQ(check.ExitCode, 3u);
  EXPECT_EQ(check.Err,
            "'urlsub'-=>'url'  3 selected, 3 would change\r\n'url   '-=>'url'  1 selected, 1 would change\r\n");
  EXPECT_EQ(db.XmldscOf(1), "<urlsub>1</urlsub>");
  ASSERT_EQ(RunCli({db.Name()}).ExitCode, 0u);
  const TResult after = RunCli({"--check", db.Name()});
  EXPECT_EQ(after.ExitCode, 0u);
  EXPECT_EQ(after.Err,
            "'urlsub'-=>'url'  0 selected, 0 would change\r\n'url   '-=>'url'  0 selected, 0 would change\r\n");

  const TResult missing = RunCli({"Z:\\tmp\\ostconvert-win32-none.fdb"});
  EXPECT_EQ(missing.ExitCode, 2u);
  EXPECT_EQ(missing.Err, kMissingFile +
                             "ostconvert-cli: no such database file: Z:\\tmp\\ostconvert-win32-none.fdb; check the "
                             "name, or give a server's name with the file's path on it (host:/path/db.fdb).\r\n");

  const TResult failed = RunCli({notes.Name()});
  EXPECT_EQ(failed.ExitCode, 1u);
  EXPECT_EQ(failed.Err.rfind(kWorking + "ostconvert-cli: Form1.pFIBDatabase1:\r\n", 0), 0u) << failed.Err;
  EXPECT_EQ(failed.Err.substr(failed.Err.size() - 3), ".\r\n");

  const TResult usage = RunCli({});
  EXPECT_EQ(usage.ExitCode, 2u);
  EXPECT_EQ(usage.Err.rfind("ostconvert-cli: no database file given\r\nusage: ostconvert-cli ", 0), 0u) << usage.Err;
  const TResult help = RunCli({"--help"});
  EXPECT_EQ(help.ExitCode, 0u);
  EXPECT_EQ(help.Out.rfind("usage: ostconvert-cli [--check] [--settings FILE] DATABASE...\r\n", 0), 0u);
  EXPECT_TRUE(Contains(help.Out, "Ctrl-C or Ctrl-Break stops")) << help.Out;
  // Examples for cmd, with Windows paths, and no Unix ones.
  EXPECT_TRUE(Contains(help.Out, "\r\nExamples:\r\n  ostconvert-cli.exe C:\\Ostrello\\base.fdb\r\n")) << help.Out;
  EXPECT_TRUE(Contains(help.Out, "\r\n  set ISC_PASSWORD=")) << help.Out;
  for (const char* unixForm : {"/data/", "/srv/", "/path/", "$?"})
    EXPECT_FALSE(Contains(help.Out, unixForm)) << unixForm;
  const TResult version = RunCli({"--version"});
  EXPECT_EQ(version.ExitCode, 0u);
  EXPECT_EQ(version.Out, "ostconvert-cli " OSTCONVERT_VERSION "\r\n");
}

// The program speaks the user's UI language, which wine takes from each
// process's LC_MESSAGES: CTest runs these tests under en_US.UTF-8, and those of
// CliInRussian apart under ru_RU.UTF-8 (win32_cli_russian_test).
//
// Under a Russian UI language our texts are Russian too, in windows-1251 in a
// file: a usage error, the help, a missing file named.
TEST(CliInRussian, TextsInTheUsersLanguage) {
  if (PRIMARYLANGID(::GetUserDefaultUILanguage()) != LANG_RUSSIAN) {
    // The Russian run must be Russian; the English one leaves this test to it.
    ASSERT_EQ(std::getenv("OSTCONVERT_RUSSIAN_RUN"), nullptr) << "LC_MESSAGES=ru_RU.UTF-8 gave no Russian UI language";
    GTEST_SKIP() << "runs under LC_MESSAGES=ru_RU.UTF-8 (win32_cli_russian_test)";
  }
  const TResult usage = RunCli({"--bogus"});
  EXPECT_EQ(usage.ExitCode, 2u);
  // "неизвестный параметр", "использование: ostconvert-cli [--check] [--settings ФАЙЛ] БАЗА..."
  EXPECT_EQ(
      usage.Err.rfind("ostconvert-cli: \xed\xe5\xe8\xe7\xe2\xe5\xf1\xf2\xed\xfb\xe9 \xef\xe0\xf0\xe0\xec\xe5\xf2\xf0 "
                      "--bogus\r\n\xe8\xf1\xef\xee\xeb\xfc\xe7\xee\xe2\xe0\xed\xe8\xe5: ostconvert-cli [--check] "
                      "[--settings \xd4\xc0\xc9\xcb] \xc1\xc0\xc7\xc0...\r\n",
                      0),
      0u)
      << usage.Err;
  const TResult help = RunCli({"--help"});
  EXPECT_TRUE(Contains(help.Out, "Ctrl-C \xe8\xeb\xe8 Ctrl-Break")) << help.Out;  // "Ctrl-C или Ctrl-Break"
  const TResult missing = RunCli({"Z:\\tmp\\ostconvert-win32-none.fdb"});
  EXPECT_EQ(missing.ExitCode, 2u);
  // "нет такого файла базы: "
  EXPECT_EQ(
      missing.Err.rfind(kMissingFile + "ostconvert-cli: \xed\xe5\xf2 \xf2\xe0\xea\xee\xe3\xee \xf4\xe0\xe9\xeb\xe0 "
                                       "\xe1\xe0\xe7\xfb: Z:\\tmp\\ostconvert-win32-none.fdb; ",
                        0),
      0u)
      << missing.Err;
}

// A client library that cannot be loaded, in the user's language: the path, our
// reason and the system's code and its own text, one line in windows-1251 in the
// file, for a LibraryName that names a 64-bit DLL or a file that is no DLL. Both
// runs take this suite, the English one and the Russian one.
TEST(CliLanguage, LoadFailureInTheUsersLanguage) {
  const bool russian = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_RUSSIAN;
  TServerDatabase db("db.fdb");
  CreateThreeRows(db);
  const TScratchFolder scratch;
  // A file that is no DLL, in a folder with Cyrillic letters (named in the
  // system's code page, as the settings file names it).
  const std::string folder = InCodePage(L"клиент", 1251);
  scratch.Folder(folder);
  const std::string textFile = scratch.File(folder + "\\fbclient.dll");
  const struct {
    const char* What;
    std::string Library;
    const wchar_t* English;
    const wchar_t* Russian;
  } cases[] = {
      {"a 64-bit DLL", Here() + "\\..\\lib64\\fbclient.dll",
       L"it is a 64-bit DLL; the programs are 32-bit and need the 32-bit fbclient.dll",
       L"это 64-разрядная DLL; программы 32-разрядные, им нужна 32-разрядная fbclient.dll"},
      {"a text file", textFile, L"it is not a DLL", L"это не DLL"},
  };
  // The system's text holds the file's name in place of "%1".
  std::wstring systemText = SystemMessage(ERROR_BAD_EXE_FORMAT);
  for (size_t at; (at = systemText.find(L"%1")) != std::wstring::npos;) systemText.replace(at, 2, L"fbclient.dll");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string settings = ostconvert::test::WriteSettingsFile(
        scratch.Path() + "\\ostconvert.conf",
        std::string(ostconvert::test::kTestSettingsText) + "[client]\nLibraryName=" + c.Library + "\n");
    const TResult r = RunCli({"--settings", settings, db.Name()});
    EXPECT_EQ(r.ExitCode, 1u);
    const std::wstring line = std::wstring(russian ? c.Russian : c.English) +
                              (russian ? L" (системная ошибка 193: " : L" (system error 193: ") + systemText + L")";
    EXPECT_EQ(r.Err, kWorking + "ostconvert-cli: Can't load library " + c.Library + " \r\n" + c.Library + ": " +
                         InCodePage(line, 1251) + "\r\n");
  }
}

// A trigger's Cyrillic message (the server hands it in windows-1251) and a file
// name with Cyrillic letters reach the file as windows-1251, in the run's output
// and in the summary.
TEST(Cli, ServerTextsInWindows1251) {
  TServerDatabase db("db.fdb"), refusing("\xe7\xe0\xef\xf0\xe5\xf2.fdb");  // "запрет"
  CreateThreeRows(db);
  CreateRefusingUpdates(refusing);
  const TResult r = RunCli({db.Name(), refusing.Name()});
  EXPECT_EQ(r.ExitCode, 1u);
  EXPECT_TRUE(Contains(r.Err, "\r\n" + refusing.Name() + ":\r\n" + kWorking + "ostconvert-cli: Form1.pFIBQuery2:\r\n"))
      << r.Err;
  EXPECT_TRUE(Contains(r.Err, "\r\nE_STOP.\r\n" + kStopText + ".\r\nAt trigger 'T_STOP'")) << r.Err;
  EXPECT_TRUE(Contains(r.Err, "\r\nSummary:\r\n" + db.Name() + ": converted: ")) << r.Err;
  EXPECT_TRUE(Contains(r.Err, "\r\n" + refusing.Name() +
                                  ": failed: Form1.pFIBQuery2: Exception . Exception 1. E_STOP. " + kStopText +
                                  ". At trigger"))
      << r.Err;
  EXPECT_EQ(refusing.XmldscOf(1), "<urlsub>1</urlsub>");
}

// A console of the test's own, which the programs it starts write to: wine shows
// it as a window (it needs the session's display), in code page 866 as on a
// Russian system, wide enough that no line wraps. Its text is read back from the
// screen as characters.
class TConsole {
 public:
  TConsole() {
    ::FreeConsole();
    if (!::AllocConsole()) throw std::runtime_error("no console: wine opens one only on a display");
    ::SetConsoleOutputCP(866);
    in_ = Inheritable("CONIN$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    out_ = Inheritable("CONOUT$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ::SetConsoleScreenBufferSize(out_, COORD{300, 300});
  }
  ~TConsole() {
    ::CloseHandle(in_);
    ::CloseHandle(out_);
    ::FreeConsole();
  }
  PROCESS_INFORMATION Start(const std::vector<std::string>& args) const { return StartCli(args, in_, out_, out_); }

  // The screen's lines up to the cursor, in UTF-8, without the blanks at their ends.
  std::vector<std::string> Lines() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(out_, &info);
    std::vector<std::string> lines;
    std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      DWORD n = 0;
      ::ReadConsoleOutputCharacterW(out_, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &n);
      std::wstring text = row.substr(0, n);
      text.erase(text.find_last_not_of(L' ') + 1);
      std::string utf8(text.size() * 3, '\0');
      utf8.resize(
          static_cast<size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                                                    static_cast<int>(utf8.size()), nullptr, nullptr)));
      lines.push_back(utf8);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

 private:
  HANDLE in_ = INVALID_HANDLE_VALUE, out_ = INVALID_HANDLE_VALUE;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// In a console the texts read right whatever its code page, the program's own
// and the server's alike; the counter line is rewritten in place; the code page
// stays as it was.
TEST(CliConsole, TextsReadRightWhateverTheCodePage) {
  TServerDatabase db("db.fdb"), refusing("\xe7\xe0\xef\xf0\xe5\xf2.fdb");  // "запрет"
  CreateThreeRows(db);
  CreateRefusingUpdates(refusing);
  const TConsole console;
  ASSERT_EQ(::GetConsoleOutputCP(), 866u);
  EXPECT_EQ(WaitForExit(console.Start({db.Name(), refusing.Name()})), 1u);
  EXPECT_EQ(::GetConsoleOutputCP(), 866u);
  const std::vector<std::string> lines = console.Lines();
  const std::string text = Joined(lines);
  ASSERT_GE(lines.size(), 4u) << text;
  EXPECT_EQ(lines[0], db.Name() + ":");
  EXPECT_EQ(lines[1], "Работаем");
  // Through the server one group carries the pass's three rows: its counter
  // moves once, and a rate needs two moves.
  EXPECT_EQ(lines[2].rfind("'urlsub'-=>'url'  3 / 3", 0), 0u) << text;
  EXPECT_TRUE(HasLine(lines, "Готово")) << text;
  EXPECT_TRUE(HasLine(lines, "Запись запрещена.")) << text;
  EXPECT_TRUE(Contains(text, "-запрет.fdb:\nРаботаем\nostconvert-cli: Form1.pFIBQuery2:\n")) << text;
  EXPECT_TRUE(Contains(text,
                       "-запрет.fdb: failed: Form1.pFIBQuery2: Exception . Exception 1. E_STOP. Запись "
                       "запрещена. At trigger"))
      << text;
}

// The test itself stays when Ctrl-C goes to every program of the console.
BOOL WINAPI KeepRunning(DWORD event) { return event == CTRL_C_EVENT; }

// Ctrl-C in the console mid-run: the run stops after a row's commit, says how
// far it came and ends with 130; exactly the counted rows are converted, and the
// next run does the rest. (wine delivers no Ctrl-Break through
// GenerateConsoleCtrlEvent; the program takes both alike.)
TEST(CliConsole, CtrlCStopsTheRunBetweenRows) {
  const int rows = 2000;
  TServerDatabase db("many.fdb");
  db.Create({kDbtable, "execute block as declare i integer = 1; begin while (i <= " + std::to_string(rows) +
                           ") do begin insert into dbtable values (:i, '<urlsub>' || :i || '</urlsub>'); "
                           "i = i + 1; end end"});
  const TConsole console;
  ::SetConsoleCtrlHandler(KeepRunning, TRUE);
  const PROCESS_INFORMATION child = console.Start({db.Name()});
  // Once the counter line shows, the rows are being written.
  for (bool counting = false; !counting && ::WaitForSingleObject(child.hProcess, 20) == WAIT_TIMEOUT;)
    counting = Contains(Joined(console.Lines()), " / " + std::to_string(rows));
  EXPECT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  const DWORD code = WaitForExit(child);
  ::SetConsoleCtrlHandler(KeepRunning, FALSE);
  EXPECT_EQ(code, 130u);
  const std::string text = Joined(console.Lines());
  std::smatch done;
  ASSERT_TRUE(std::regex_search(text, done,
                                std::regex("\nostconvert-cli: The run was interrupted\\. Rows done: 'urlsub'-=>'url' "
                                           "([0-9]+) rows?, 'url   '-=>'url' 0 rows\\. A new run goes on from "
                                           "there\\.\n$")))
      << text;
  const int converted = std::stoi(done[1]);
  EXPECT_GT(converted, 0);
  EXPECT_LT(converted, rows);
  const auto count = [&](const char* form) {
    return db.Single(std::string("select cast(count(*) as varchar(20)) from dbtable where xmldsc = ") + form);
  };
  EXPECT_EQ(count("'<url>' || id || '</url>'"), std::to_string(converted));
  EXPECT_EQ(count("'<urlsub>' || id || '</urlsub>'"), std::to_string(rows - converted));

  const TResult rest = RunCli({db.Name()});
  EXPECT_EQ(rest.ExitCode, 0u) << rest.Err;
  const std::string left = std::to_string(rows - converted);
  EXPECT_TRUE(Contains(rest.Err, "'urlsub'-=>'url'  " + left + " / " + left + "\r\n")) << rest.Err;
  EXPECT_EQ(count("'<url>' || id || '</url>'"), std::to_string(rows));
}

}  // namespace
}  // namespace ostconvert::win32::test
