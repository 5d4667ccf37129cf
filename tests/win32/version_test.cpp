// The version resources of both programs, read back from the built .exe files
// as Windows shows them under Properties, Details: the file and product version
// are the project's, and each program says what it is.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/os.h"

namespace ostconvert::win32::test {
namespace {

struct TVersionResource {
  DWORD FileMS = 0, FileLS = 0, ProductMS = 0, ProductLS = 0;
  std::wstring FileVersion, ProductVersion, Description, OriginalName;
};

// The resource of the file at path; a failure of the test when it has none.
TVersionResource ReadVersionResource(const std::string& path) {
  TVersionResource r;
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &handle);
  EXPECT_GT(size, 0u) << path << " has no version resource (error " << ::GetLastError() << ")";
  if (size == 0) return r;
  std::vector<char> data(size);
  if (!::GetFileVersionInfoA(path.c_str(), 0, size, data.data())) {
    ADD_FAILURE() << "GetFileVersionInfoA " << path;
    return r;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed != nullptr) {
    r.FileMS = fixed->dwFileVersionMS;
    r.FileLS = fixed->dwFileVersionLS;
    r.ProductMS = fixed->dwProductVersionMS;
    r.ProductLS = fixed->dwProductVersionLS;
  }
  // The texts in the language and code page the resource names.
  struct TTranslation {
    WORD Language, CodePage;
  }* translation = nullptr;
  if (!::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(TTranslation)) {
    ADD_FAILURE() << path << " names no translation";
    return r;
  }
  wchar_t block[32];
  swprintf(block, 32, L"\\StringFileInfo\\%04x%04x\\", translation->Language, translation->CodePage);
  auto text = [&](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT n = 0;
    const std::wstring key = std::wstring(block) + name;
    if (!::VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &n) || value == nullptr)
      return std::wstring();
    return std::wstring(value);
  };
  r.FileVersion = text(L"FileVersion");
  r.ProductVersion = text(L"ProductVersion");
  r.Description = text(L"FileDescription");
  r.OriginalName = text(L"OriginalFilename");
  return r;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

TEST(VersionResource, BothProgramsCarryTheProjectsVersion) {
  // The build puts the programs two folders up from the tests.
  const std::string build = os::ProgramDirectory() + "\\..\\..";
  const std::wstring version = Wide(OSTCONVERT_VERSION);
  unsigned words[4] = {};
  sscanf(OSTCONVERT_VERSION, "%u.%u.%u.%u", &words[0], &words[1], &words[2], &words[3]);
  const DWORD ms = MAKELONG(words[1], words[0]), ls = MAKELONG(words[3], words[2]);
  const struct {
    const char* Name;
    const wchar_t* Description;
  } programs[] = {
      {"ostconvert.exe", L"Конвертер баз Ostrello 4.8,4.9->4.7"},
      {"ostconvert-cli.exe", L"Конвертер баз Ostrello 4.8,4.9->4.7: командная строка"},
  };
  for (const auto& p : programs) {
    SCOPED_TRACE(p.Name);
    const TVersionResource r = ReadVersionResource(build + "\\" + p.Name);
    EXPECT_EQ(r.FileMS, ms);
    EXPECT_EQ(r.FileLS, ls);
    EXPECT_EQ(r.ProductMS, ms);
    EXPECT_EQ(r.ProductLS, ls);
    EXPECT_EQ(r.FileVersion, version);
    EXPECT_EQ(r.ProductVersion, version);
    EXPECT_EQ(r.Description, p.Description);
    EXPECT_EQ(r.OriginalName, Wide(p.Name));
  }
}

}  // namespace
}  // namespace ostconvert::win32::test
