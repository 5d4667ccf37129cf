/*
 * Implements the platform functions over POSIX calls and the dynamic loader, handing paths to the
 * system as the bytes they are. Loading a library settles the process's character encoding first.
 * The library and file-reading functions report failure through their result and a text from the
 * loader or errno, while AbsolutePath throws. Folder and file names are put together by JoinPath,
 * for absolute names and settings places alike.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/translation.h"

namespace ostconvert::os {

namespace {
bool Utf8Encoding() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }
}  // namespace

// The environment's own locale is tried first, and C.UTF-8 only when that is not UTF-8 either.
// LC_CTYPE alone changes, so number formats stay as they were, but it changes for the whole
// process.
void UseUtf8FileNames() {
  // Under the "C" locale a path with any letter outside ASCII would fail at attach.
  if (!Utf8Encoding() && (std::setlocale(LC_CTYPE, "") == nullptr || !Utf8Encoding()))
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

void* LoadLibrary(const std::string& name, TOsError* error) {
  UseUtf8FileNames();
  // Clears an error left by an earlier call, so that the text read below belongs to this dlopen.
  dlerror();
  // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
  // keeps the library's symbols from resolving those of libraries loaded later.
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror names the file and the loader's reason ("...: cannot open shared
    // object file: No such file or directory", "...: invalid ELF header").
    const char* text = dlerror();
    *error = {ENOENT, text != nullptr ? text : name + ": cannot be loaded"};
  }
  return library;
}

// stat follows links, so a link to a regular file counts as one; any failure of stat reads as
// false.
bool IsExistingFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

void* FindSymbol(void* library, const char* name, TOsError* error) {
  dlerror();
  void* p = dlsym(library, name);
  if (p == nullptr) {
    const char* text = dlerror();
    // dlsym reports no number; ENOENT says what happened: the name is not there.
    *error = {ENOENT, text != nullptr ? text : std::string("undefined symbol: ") + name};
  }
  return p;
}

std::string ProgramPath() {
  char buf[PATH_MAX];
  // readlink writes no terminator, so the string's length must come from n.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string ProgramDirectory() {
  const std::string path = ProgramPath();
  if (path.empty()) return ".";
  auto slash = path.rfind('/');
  // "/opt/x/prog" gives "/opt/x"; for "/prog" the slash is at 0 and the root itself must be
  // returned, not an empty text.
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsRelativeWithFolder(const std::string& name) {
  return !name.empty() && name[0] != '/' && name.find('/') != std::string::npos;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Leading "./" parts go, so "/a" and "././b.so" give "/a/b.so"; a "../" stays.
  std::string rest = name;
  while (rest.rfind("./", 0) == 0) rest.erase(0, 2);
  if (!folder.empty() && folder.back() == '/') return folder + rest;
  return folder + "/" + rest;
}

std::string AbsolutePath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  std::string folder(PATH_MAX, '\0');
  // ERANGE means only that the buffer is too small, so it doubles and tries again.
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE)
      throw Exception(Subst(_("The current folder cannot be found ({1}); start the program from a folder that exists."),
                            {std::strerror(errno)}));
    folder.resize(folder.size() * 2);
  }
  // Cuts the unused zero bytes, which JoinPath would otherwise leave in the middle of the path.
  folder.resize(std::strlen(folder.c_str()));
  return JoinPath(folder, name);
}

TFileRead ReadWholeFile(const std::string& path, std::string* contents, std::string* reason) {
  auto unreadable = [&] {
    if (reason != nullptr) *reason = std::strerror(errno);
    return TFileRead::Unreadable;
  };
  struct stat info;
  // ENOTDIR, a file standing where the path needs a folder, counts as missing too.
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? TFileRead::Missing : unreadable();
  if (!S_ISREG(info.st_mode)) return TFileRead::NotAFile;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return unreadable();
  // Up to here the caller's contents are untouched; a read that fails later leaves the part read
  // so far.
  contents->clear();
  char buf[8192];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // The reason is taken before close, which may overwrite errno.
      const TFileRead result = unreadable();
      close(fd);
      return result;
    }
    contents->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return TFileRead::Read;
}

namespace {
int DescriptorOf(TStandardStream stream) { return stream == TStandardStream::Output ? STDOUT_FILENO : STDERR_FILENO; }
}  // namespace

bool IsTerminal(TStandardStream stream) { return isatty(DescriptorOf(stream)) != 0; }

bool TerminalHasEscapes() { return true; }

void WriteText(TStandardStream stream, const std::string& utf8) {
  const int fd = DescriptorOf(stream);
  // write may take only part of the text, so the loop goes on from what was accepted.
  for (size_t done = 0; done < utf8.size();) {
    const ssize_t n = write(fd, utf8.data() + done, utf8.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to say it
    done += static_cast<size_t>(n);
  }
}

std::vector<std::string> SettingsFileLocations(const std::string& fileName, const std::string& programDirectory,
                                               const std::string& systemFolder) {
  // An unset variable is null and an empty one starts with its terminator, so neither counts as
  // absolute.
  auto absolute = [](const char* value) { return value != nullptr && value[0] == '/'; };
  std::vector<std::string> places;
  // The XDG base directories: a relative value is no value.
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (absolute(configHome))
    places.push_back(JoinPath(JoinPath(configHome, "ostconvert"), fileName));
  else if (absolute(home))
    places.push_back(JoinPath(JoinPath(home, ".config/ostconvert"), fileName));
  if (!systemFolder.empty()) places.push_back(JoinPath(systemFolder, fileName));
  places.push_back(JoinPath(programDirectory, fileName));
  return places;
}

std::string SystemSettingsFolder() { return OSTCONVERT_SYSTEM_SETTINGS_DIR; }

}  // namespace ostconvert::os
