/*
 * Makes a uniquely named folder under the system's temporary path, puts small files and subfolders
 * in it on request, and deletes the whole tree when the object goes. A folder or file that cannot
 * be created throws, so a test stops there. Two free functions turn wide text into bytes of a code
 * page and fetch the system's message for an error code.
 */
#include "win32_support.h"

#include <shellapi.h>

#include <stdexcept>

namespace ostconvert::win32::test {

TScratchFolder::TScratchFolder() {
  char temp[MAX_PATH + 1];
  ::GetTempPathA(sizeof temp, temp);
  // The tick count only picks the first number; a name already taken moves on to the next, and any
  // other error throws, since counting on would not cure it.
  for (unsigned n = ::GetTickCount() & 0xFFFF;; ++n) {
    path_ = std::string(temp) + "ostconvert-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(n);
    if (::CreateDirectoryA(path_.c_str(), nullptr)) return;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot make " + path_);
  }
}

TScratchFolder::~TScratchFolder() {
  std::string from = path_;
  from.push_back('\0');  // the shell wants a double-terminated list
  SHFILEOPSTRUCTA op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NO_UI;
  ::SHFileOperationA(&op);
}

std::string TScratchFolder::File(const std::string& name) const {
  const std::string path = path_ + "\\" + name;
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make " + path);
  DWORD written = 0;
  ::WriteFile(h, "not a database", 14, &written, nullptr);
  ::CloseHandle(h);
  return path;
}

std::string InCodePage(const std::wstring& text, UINT codePage) {
  if (text.empty()) return std::string();
  // WideCharToMultiByte fails for CP_UTF8 when given this flag or a default character, so both go
  // only to other code pages.
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* unknown = codePage == CP_UTF8 ? nullptr : "?";
  const int n =
      ::WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, unknown, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), bytes.data(), n, unknown, nullptr);
  return bytes;
}

std::wstring SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) ::LocalFree(text);
  // With nothing but line ends and spaces, npos + 1 wraps to 0 and the whole text is erased.
  message.erase(message.find_last_not_of(L"\r\n ") + 1);
  return message;
}

std::string TScratchFolder::Folder(const std::string& name) const {
  const std::string path = path_ + "\\" + name;
  if (!::CreateDirectoryA(path.c_str(), nullptr)) throw std::runtime_error("cannot make " + path);
  return path;
}

}  // namespace ostconvert::win32::test
