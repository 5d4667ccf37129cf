/*
 * Supplies the file test, the folder test and the backslash separator that the file field passes
 * to its path rules.
 */
#include "win32/path_probe.h"

#include <windows.h>

#include "platform/os.h"

namespace ostconvert::win32 {

TPathProbe Win32PathProbe() {
  return {os::IsExistingFile,
          [](const std::string& path) {
            // A failed query returns a value with every bit set, so the directory bit alone would
            // accept a missing path.
            const DWORD a = ::GetFileAttributesA(path.c_str());
            return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
          },
          '\\'};
}

}  // namespace ostconvert::win32
