/*
 * Creates a uniquely named folder under the system's temporary path, fills it on request, and
 * deletes the whole tree through the shell in the destructor.
 */
#include "win32_support.h"

#include <shellapi.h>

#include <stdexcept>

namespace ostconvert::win32::test {

TScratchFolder::TScratchFolder() {
  char temp[MAX_PATH + 1];
  ::GetTempPathA(sizeof temp, temp);
  // The tick count only picks a starting number. A name already taken moves on to the next one,
  // while another error throws, so the loop cannot spin on a folder that cannot be made.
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

// name may include a subfolder, which must already exist. A file already there is overwritten.
std::string TScratchFolder::File(const std::string& name) const {
  const std::string path = path_ + "\\" + name;
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make " + path);
  DWORD written = 0;
  ::WriteFile(h, "not a database", 14, &written, nullptr);
  ::CloseHandle(h);
  return path;
}

std::string TScratchFolder::Folder(const std::string& name) const {
  const std::string path = path_ + "\\" + name;
  if (!::CreateDirectoryA(path.c_str(), nullptr)) throw std::runtime_error("cannot make " + path);
  return path;
}

}  // namespace ostconvert::win32::test
