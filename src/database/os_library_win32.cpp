/*
 * Windows side of the os functions: loading a library, finding its symbols, and the file and path
 * questions that go with them. The system calls used are the ANSI ones, so names are read in the
 * process's code page. Failures come back as a null pointer, false or ".", and FindSymbol alone
 * also fills in the system's error code and text.
 */
#include "database/os_library.h"

#include <windows.h>

// windows.h maps LoadLibrary to LoadLibraryA; ours is the namespace's function.
#undef LoadLibrary

#include <string>

namespace ostconvert::os {

void UseUtf8FileNames() {}

void* LoadLibrary(const std::string& name) { return reinterpret_cast<void*>(::LoadLibraryA(name.c_str())); }

void* FindSymbol(void* library, const char* name, TOsError* error) {
  FARPROC p = ::GetProcAddress(static_cast<HMODULE>(library), name);
  if (p == nullptr) {
    // Read at once, because a later system call may overwrite the thread's last error.
    const DWORD code = ::GetLastError();
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system stores a buffer of its own in text, which is why the
    // pointer's address is passed and LocalFree follows. IGNORE_INSERTS leaves marks such as %1
    // alone, as no arguments are given.
    const DWORD n = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<char*>(&text), 0, nullptr);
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

std::string ProgramDirectory() {
  char buf[MAX_PATH + 1];
  const DWORD n = ::GetModuleFileNameA(nullptr, buf, sizeof buf);
  // A path too long for the buffer is cut and reported as the full buffer size, so that counts as
  // failure too.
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
  // "lib\a.dll" passes, while a bare "a.dll" does not.
  return name.find_first_of("\\/") != std::string::npos;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string rest = name;
  while (rest.size() >= 2 && rest[0] == '.' && IsSeparator(rest[1])) rest.erase(0, 2);
  if (!folder.empty() && IsSeparator(folder.back())) return folder + rest;
  return folder + "\\" + rest;
}

}  // namespace ostconvert::os
