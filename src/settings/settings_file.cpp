#include "settings/settings_file.h"

#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "platform/errors.h"
#include "platform/os.h"

namespace ostconvert {

namespace {

struct TKnownKey {
  const char* Section;
  const char* Key;
};

constexpr TKnownKey kKnownKeys[] = {
    {"connection", "user_name"},     {"connection", "password"}, {"connection", "lc_ctype"},
    {"connection", "sql_role_name"}, {"client", "LibraryName"},  {"client", "SQLDialect"},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// The section's own spelling, or nullptr when it is no section of this file.
const char* KnownSection(const std::string& name) {
  for (const TKnownKey& k : kKnownKeys)
    if (SameName(name, k.Section)) return k.Section;
  return nullptr;
}

const char* KnownKey(const char* section, const std::string& key) {
  for (const TKnownKey& k : kKnownKeys)
    if (std::strcmp(k.Section, section) == 0 && SameName(key, k.Key)) return k.Key;
  return nullptr;
}

struct TValue {
  std::string Text;
  int Line = 0;
};

}  // namespace

TDeploymentSettings DeploymentSettingsFromText(const std::string& text, const std::string& fileName,
                                               const TCredentials& standIns, TCredentialSources* sources) {
  auto fail = [&](int line, const std::string& what) {
    return Exception("Settings file " + fileName + ": line " + std::to_string(line) + ": " + what);
  };

  std::map<std::pair<std::string, std::string>, TValue> values;
  const char* section = nullptr;
  size_t start = 0;
  // Notepad begins a UTF-8 file with a byte order mark; it is no part of the first line.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  for (int number = 1; start <= text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    start = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string line = Trimmed(raw);

    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') throw fail(number, "a section header must end with \"]\".");
      const std::string name = Trimmed(line.substr(1, line.size() - 2));
      section = KnownSection(name);
      if (section == nullptr) throw fail(number, "unknown section [" + name + "].");
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0)
      throw fail(number, "the line is neither a [section] header, nor key=value, nor a comment.");
    const std::string key = Trimmed(line.substr(0, equals));
    if (section == nullptr) throw fail(number, "the key " + key + " stands before any [section] header.");
    const char* known = KnownKey(section, key);
    if (known == nullptr) throw fail(number, "unknown key " + key + " in [" + section + "].");
    const std::string name = std::string(section) + "/" + known;

    std::string value = Trimmed(line.substr(equals + 1));
    if (!value.empty() && value[0] == '"') {
      if (value.size() < 2 || value.back() != '"')
        throw fail(number, "the value of " + name + " opens a double quote that the line does not close.");
      value = value.substr(1, value.size() - 2);
    }
    const auto [at, inserted] = values.emplace(std::make_pair(section, known), TValue{value, number});
    if (!inserted)
      throw fail(number, name + " is set a second time (first on line " + std::to_string(at->second.Line) + ").");
  }

  return DeploymentSettingsFromValues(
      [&](const std::string& s, const std::string& k) -> std::optional<std::string> {
        const auto found = values.find({s, k});
        if (found == values.end()) return std::nullopt;
        return found->second.Text;
      },
      fileName, standIns, sources);
}

TDeploymentSettings LoadDeploymentSettings(const std::string& path, const TCredentials& standIns,
                                           TCredentialSources* sources) {
  std::string text;
  switch (os::ReadWholeFile(path, &text)) {
    case os::TFileRead::Read:
      break;
    case os::TFileRead::Missing:
      throw Exception("Settings file " + path + " does not exist.");
    case os::TFileRead::NotAFile:
      throw Exception("Settings file " + path + " is not a file.");
    case os::TFileRead::Unreadable:
      throw Exception("Settings file " + path + " cannot be read.");
  }
  return DeploymentSettingsFromText(text, path, standIns, sources);
}

}  // namespace ostconvert
