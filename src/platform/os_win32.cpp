#include <windows.h>

#include "platform/os.h"

// windows.h maps LoadLibrary to LoadLibraryA; ours is the namespace's function.
#undef LoadLibrary

#include <algorithm>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/translation.h"

namespace ostconvert::os {

void UseUtf8FileNames() {}

namespace {

// Text of a code page in UTF-16, and back. A sequence that is not of the code
// page becomes U+FFFD.
std::wstring WideOf(const std::string& text, UINT codePage) {
  if (text.empty()) return std::wstring();
  const int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string BytesOf(const std::wstring& wide, UINT codePage) {
  const int n =
      ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// The system's text for an error code, without its closing line end (and, when
// asked, its full stop), in the code page given.
std::string SystemText(DWORD code, UINT codePage, bool withoutStop) {
  wchar_t* text = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) ::LocalFree(text);
  // The system ends its texts with a line break; the message has its own layout.
  while (!wide.empty() &&
         (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' || (withoutStop && wide.back() == L'.')))
    wide.pop_back();
  return BytesOf(wide, codePage);
}

// On one line, in the program's code page, as the client's texts are.
std::string SystemText(DWORD code) { return SystemText(code, CP_ACP, false); }

// What the file's header says it is, for a file the loader refused as no
// image of this process's kind: the 64-bit client is the usual mistake.
std::string ImageKind(const std::string& path) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return _("it cannot be read");
  unsigned char head[4096] = {};
  DWORD n = 0;
  const BOOL read = ::ReadFile(file, head, sizeof head, &n, nullptr);
  ::CloseHandle(file);
  if (!read || n < 64 || head[0] != 'M' || head[1] != 'Z') return _("it is not a DLL");
  const DWORD pe = head[0x3C] | head[0x3D] << 8 | head[0x3E] << 16 | static_cast<DWORD>(head[0x3F]) << 24;
  if (pe > n - 6 || head[pe] != 'P' || head[pe + 1] != 'E' || head[pe + 2] != 0 || head[pe + 3] != 0)
    return _("it is not a DLL");
  const unsigned machine = head[pe + 4] | head[pe + 5] << 8;
  if (machine == IMAGE_FILE_MACHINE_AMD64 || machine == IMAGE_FILE_MACHINE_IA64)
    return _("it is a 64-bit DLL; the programs are 32-bit and need the 32-bit fbclient.dll");
  if (machine != IMAGE_FILE_MACHINE_I386) return _("it is a DLL for another processor");
  return _("it is not a valid 32-bit DLL");
}

}  // namespace

void* LoadLibrary(const std::string& name, TOsError* error) {
  HMODULE library = ::LoadLibraryA(name.c_str());
  if (library != nullptr) return reinterpret_cast<void*>(library);
  const DWORD code = ::GetLastError();

  // A bare name goes through the system's search: name the file it would take.
  std::string path = name;
  const bool bare = name.find_first_of("\\/:") == std::string::npos;
  if (bare) {
    char found[MAX_PATH + 1];
    const DWORD n = ::SearchPathA(nullptr, name.c_str(), nullptr, sizeof found, found, nullptr);
    if (n > 0 && n < sizeof found) path.assign(found, n);
  }
  std::string why;
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  const bool isFile = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (!isFile && bare)
    why = _("not found in the program's folder, the system's folders or PATH");
  else if (!isFile)
    why = _("no such file");
  else if (code == ERROR_MOD_NOT_FOUND)
    why = _("a DLL that it needs is missing (msvcr*.dll, msvcp*.dll beside it?)");
  else if (code == ERROR_BAD_EXE_FORMAT)
    why = ImageKind(path);
  else
    why = _("it cannot be loaded");
  // One line in one encoding, UTF-8, as our words are: the path taken from the
  // program's code page, the system's text fetched in UTF-8. Some of those texts
  // hold the file as "%1" ("%1 is not a valid Win32 application.").
  const std::string shownPath = BytesOf(WideOf(path, CP_ACP), CP_UTF8);
  std::string text = SystemText(code, CP_UTF8, false);
  const std::string file = shownPath.substr(shownPath.find_last_of("\\/:") + 1);
  for (size_t at; (at = text.find("%1")) != std::string::npos;) text.replace(at, 2, file);
  // TRANSLATORS: {1} is the DLL's path, {2} why it cannot be loaded, {3} and {4}
  // the system's error code and its own text for it.
  const char* line = _("{1}: {2} (system error {3}: {4})");
  *error = {static_cast<long>(code), Subst(line, {shownPath, why, std::to_string(code), text})};
  return nullptr;
}

void* FindSymbol(void* library, const char* name, TOsError* error) {
  FARPROC p = ::GetProcAddress(static_cast<HMODULE>(library), name);
  if (p == nullptr) {
    const DWORD code = ::GetLastError();
    *error = {static_cast<long>(code), SystemText(code)};
    return nullptr;
  }
  return reinterpret_cast<void*>(p);
}

bool IsExistingFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool PathExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ProgramPath() {
  char buf[MAX_PATH + 1];
  const DWORD n = ::GetModuleFileNameA(nullptr, buf, sizeof buf);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

std::string ProgramDirectory() {
  const std::string path = ProgramPath();
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

bool IsRelativeWithFolder(const std::string& name) {
  if (name.empty() || IsSeparator(name[0])) return false;  // rooted or a share
  if (name.size() >= 2 && name[1] == ':') return false;    // a drive
  return name.find_first_of("\\/") != std::string::npos;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string rest = name;
  while (rest.size() >= 2 && rest[0] == '.' && IsSeparator(rest[1])) rest.erase(0, 2);
  if (!folder.empty() && IsSeparator(folder.back())) return folder + rest;
  return folder + "\\" + rest;
}

std::string AbsolutePath(const std::string& name) {
  // A drive with its root, or a share: absolute. "C:x" and "\\x" still depend on
  // the current folder of a drive.
  if (name.size() >= 3 && name[1] == ':' && IsSeparator(name[2])) return name;
  if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) return name;
  std::string full(MAX_PATH + 1, '\0');
  for (;;) {
    const DWORD n = ::GetFullPathNameA(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0)
      throw Exception(Subst(_("The current folder cannot be found (system error {1}); start the program from a folder "
                              "that exists."),
                            {std::to_string(::GetLastError())}));
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n);  // n counts the terminator when the buffer was too small
  }
}

namespace {

// The system's text for an error code in UTF-8, without its closing full stop
// and line end; the code alone when the system has none.
std::string SystemErrorText(DWORD code) {
  const std::string text = SystemText(code, CP_UTF8, true);
  return text.empty() ? Subst(_("system error {1}"), {std::to_string(code)}) : text;
}

}  // namespace

TFileRead ReadWholeFile(const std::string& path, std::string* contents, std::string* reason) {
  auto unreadable = [&](DWORD code) {
    if (reason != nullptr) *reason = SystemErrorText(code);
    return TFileRead::Unreadable;
  };
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? TFileRead::Missing : unreadable(code);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TFileRead::NotAFile;
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return unreadable(::GetLastError());
  contents->clear();
  char buf[8192];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, buf, sizeof buf, &n, nullptr)) {
      const DWORD code = ::GetLastError();
      ::CloseHandle(file);
      return unreadable(code);
    }
    if (n == 0) break;
    contents->append(buf, n);
  }
  ::CloseHandle(file);
  return TFileRead::Read;
}

namespace {

HANDLE HandleOf(TStandardStream stream) {
  return ::GetStdHandle(stream == TStandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

constexpr UINT kRedirectedCodePage = 1251;

std::string RedirectedBytesOf(const std::wstring& text) {
  std::wstring crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) crlf += L'\r';
    crlf += text[i];
  }
  if (crlf.empty()) return std::string();
  // No best fit: a character the code page lacks is "?", as the window's texts have it.
  const int n = ::WideCharToMultiByte(kRedirectedCodePage, WC_NO_BEST_FIT_CHARS, crlf.data(),
                                      static_cast<int>(crlf.size()), nullptr, 0, "?", nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(kRedirectedCodePage, WC_NO_BEST_FIT_CHARS, crlf.data(), static_cast<int>(crlf.size()),
                        bytes.data(), n, "?", nullptr);
  return bytes;
}

}  // namespace

bool IsTerminal(TStandardStream stream) { return IsConsole(HandleOf(stream)); }

bool TerminalHasEscapes() { return false; }

void WriteText(TStandardStream stream, const std::string& utf8) {
  const HANDLE handle = HandleOf(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  const std::wstring wide = WideOf(utf8, CP_UTF8);
  if (IsConsole(handle)) {
    // A console takes a bounded amount per call.
    constexpr size_t kChunk = 8192;
    for (size_t done = 0; done < wide.size();) {
      DWORD written = 0;
      const DWORD n = static_cast<DWORD>(std::min(kChunk, wide.size() - done));
      if (!::WriteConsoleW(handle, wide.data() + done, n, &written, nullptr) || written == 0) return;
      done += written;
    }
    return;
  }
  const std::string bytes = RedirectedBytesOf(wide);
  for (size_t done = 0; done < bytes.size();) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
        written == 0)
      return;
    done += written;
  }
}
std::vector<std::string> SettingsFileLocations(const std::string& fileName, const std::string& programDirectory,
                                               const std::string&) {
  // The program's folder is the one place a Windows administrator puts it.
  return {JoinPath(programDirectory, fileName)};
}

std::string SystemSettingsFolder() { return std::string(); }

}  // namespace ostconvert::os
