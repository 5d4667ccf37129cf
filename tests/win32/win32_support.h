// What the Windows tests share: a scratch folder made under the system's temporary
// folder, and files made in it.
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

}  // namespace ostconvert::win32::test
