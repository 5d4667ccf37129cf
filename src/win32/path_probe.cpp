#include "win32/path_probe.h"

#include <windows.h>

#include "platform/os.h"

namespace ostconvert::win32 {

TPathProbe Win32PathProbe() {
  return {os::IsExistingFile,
          [](const std::string& path) {
            const DWORD a = ::GetFileAttributesA(path.c_str());
            return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
          },
          '\\'};
}

std::string Utf8To1251(const std::string& text) {
  if (text.empty()) return text;
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0);
  if (n <= 0) return text;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  const int m = ::WideCharToMultiByte(1251, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return text;
  std::string out(static_cast<size_t>(m), '\0');
  ::WideCharToMultiByte(1251, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
  return out;
}

}  // namespace ostconvert::win32
