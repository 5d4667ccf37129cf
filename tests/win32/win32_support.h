// What the Windows tests share: a scratch folder made under the system's temporary
// folder, and files made in it; texts in a code page, and the system's own text
// for an error code.
#pragma once

#include <windows.h>

#include <string>

namespace ostconvert::win32::test {

// A fresh folder for one test, removed with what it holds at the end.
class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder();
  const std::string& Path() const { return path_; }
  // Makes a file (with a few bytes) or a folder under this folder; returns its path.
  std::string File(const std::string& name) const;
  std::string Folder(const std::string& name) const;

 private:
  std::string path_;
};

// The text in that code page (CP_UTF8, or 1251 with "?" for what it lacks, as
// the programs write it).
std::string InCodePage(const std::wstring& text, UINT codePage);

// The system's text for an error code, as it gives it to this process (in the
// user's UI language), without its closing line end.
std::wstring SystemMessage(DWORD code);

}  // namespace ostconvert::win32::test
