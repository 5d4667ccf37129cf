#include <windows.h>

#include "platform/os.h"

// windows.h maps LoadLibrary to LoadLibraryA; ours is the namespace's function.
#undef LoadLibrary

#include <string>
#include <vector>

#include "platform/errors.h"

namespace ostconvert::os {

void UseUtf8FileNames() {}

void* LoadLibrary(const std::string& name) { return reinterpret_cast<void*>(::LoadLibraryA(name.c_str())); }

void* FindSymbol(void* library, const char* name, TOsError* error) {
  FARPROC p = ::GetProcAddress(static_cast<HMODULE>(library), name);
  if (p == nullptr) {
    const DWORD code = ::GetLastError();
    char* text = nullptr;
    const DWORD n =
        ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n > 0 && text != nullptr ? std::string(text, n) : std::string();
    if (text != nullptr) ::LocalFree(text);
    // The system ends its texts with a line break; the message has its own layout.
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
      message.pop_back();
    *error = {static_cast<long>(code), message};
    return nullptr;
  }
  return reinterpret_cast<void*>(p);
}

bool IsExistingFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool PathExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ProgramDirectory() {
  char buf[MAX_PATH + 1];
  const DWORD n = ::GetModuleFileNameA(nullptr, buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return ".";
  std::string path(buf, n);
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
    if (n == 0) throw Exception("The current folder cannot be found: system error " + std::to_string(::GetLastError()));
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n);  // n counts the terminator when the buffer was too small
  }
}

TFileRead ReadWholeFile(const std::string& path, std::string* contents) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? TFileRead::Missing : TFileRead::Unreadable;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TFileRead::NotAFile;
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return TFileRead::Unreadable;
  contents->clear();
  char buf[8192];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, buf, sizeof buf, &n, nullptr)) {
      ::CloseHandle(file);
      return TFileRead::Unreadable;
    }
    if (n == 0) break;
    contents->append(buf, n);
  }
  ::CloseHandle(file);
  return TFileRead::Read;
}

std::vector<std::string> SettingsFileLocations(const std::string& fileName, const std::string& programDirectory,
                                               const std::string&) {
  // The program's folder is the one place a Windows administrator puts it.
  return {JoinPath(programDirectory, fileName)};
}

std::string SystemSettingsFolder() { return std::string(); }

}  // namespace ostconvert::os
